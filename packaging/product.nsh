; What the installer and the uninstaller share: the target, the names, the version resource.
; makensis gets from CMake (packaging/CMakeLists.txt): ARCH (win32|win64), VERSION, VERSION_QUAD,
; PRODUCT, PUBLISHER, COPYRIGHT, ICON, OUTFILE, UPGRADE_CODE (the Windows Installer package's),
; VERSION_COMMAS (VERSION with commas, as Active Setup writes a version).
Unicode true
!if "${ARCH}" == "win64"
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
; No prompt for the user alone; work for everyone asks when it is chosen (elevate.nsh).
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

; One name for the folder, the uninstall entry (the package manager's product code) and the Run value.
!define PROGRAM_ID "QuorvexV3_SysTray"
!define EXE "${PROGRAM_ID}.exe"
!define UNINSTALLER_EXE "uninstall.exe"
!define MAIN_TITLE "FormQuorvCaller"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PROGRAM_ID}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; An installation for everyone: its per-user step at each user's first logon after an install
; or upgrade (uninstaller/retire.h).
!define ACTIVE_SETUP_KEY "Software\Microsoft\Active Setup\Installed Components\${PROGRAM_ID}"

Name "${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"

!macro QVX_VERSION_RESOURCE description
  VIProductVersion ${VERSION_QUAD}
  VIFileVersion ${VERSION_QUAD}
  VIAddVersionKey /LANG=0 ProductName "${PRODUCT}"
  VIAddVersionKey /LANG=0 ProductVersion "${VERSION}"
  VIAddVersionKey /LANG=0 FileVersion "${VERSION}"
  VIAddVersionKey /LANG=0 FileDescription "${description}"
  VIAddVersionKey /LANG=0 CompanyName "${PUBLISHER}"
  VIAddVersionKey /LANG=0 LegalCopyright "${COPYRIGHT}"
!macroend
