; The installer of one architecture, for the user alone (default) or everyone on the computer.
; makensis gets from CMake (packaging/CMakeLists.txt): ARCH (win32|win64), ARCH_TEXT, VERSION,
; VERSION_QUAD, PRODUCT, PUBLISHER, COPYRIGHT, STAGE (the folder to install), ICON, SIGN (the
; signing script), OUTFILE.
Unicode true
!if "${ARCH}" == "win64"
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
; No prompt for the user alone; an install for everyone asks when it is chosen (elevate.nsh).
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

; One name for the folder, the uninstall entry (the package manager's product code) and the Run value.
!define PROGRAM_ID "QuorvexV3_SysTray"
!define EXE "${PROGRAM_ID}.exe"
!define MAIN_TITLE "FormQuorvCaller"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PROGRAM_ID}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; Set by ChooseScope: the installed copy's folder or the scope's default.
InstallDir "$LOCALAPPDATA\Programs\${PROGRAM_ID}"

; The uninstaller that the installer carries is signed as it is made, when a certificate is given.
!uninstfinalize 'bash "${SIGN}" "%1"' = 0

VIProductVersion ${VERSION_QUAD}
VIFileVersion ${VERSION_QUAD}
VIAddVersionKey /LANG=0 ProductName "${PRODUCT}"
VIAddVersionKey /LANG=0 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 FileVersion "${VERSION}"
VIAddVersionKey /LANG=0 FileDescription "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=0 LegalCopyright "${COPYRIGHT}"

Var WasRunning

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include scope.nsh
!include elevate.nsh
!include close_running_copy.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_WELCOMEPAGE_TITLE "${PRODUCT} ${VERSION} (${ARCH_TEXT})"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} keeps an icon showing today's date in the notification area \
  of the task bar. A click on it, or Ctrl+Shift+C, brings up the Quorvex calendar.$\r$\n$\r$\n\
  Setup installs the program for you alone or for everyone on this computer, adds it to the \
  Start menu and, if you wish, starts it at logon. If ${PRODUCT} is running, Setup closes it \
  and can start the new version at the end. The calendar's own settings stay as they are.$\r$\n$\r$\n\
  Click Next to continue."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartRequested

!insertmacro MUI_PAGE_WELCOME
Page custom ScopePage ScopePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!insertmacro QVX_CLOSE_RUNNING_COPY ""
!insertmacro QVX_CLOSE_RUNNING_COPY "un."

Function .onInit
  Call ChooseScope
  ; Silently there is no page to choose on: elevate now.
  ${If} ${Silent}
  ${AndIf} $Scope == "AllUsers"
    Call ElevateForAllUsers
  ${EndIf}
FunctionEnd

Var OnlyMeButton
Var EveryoneButton

; "Install for": shown when neither the command line nor an installed copy has decided.
Function ScopePage
  ${If} $ScopeFixed = 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Install for" "Choose who can use ${PRODUCT} on this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 0 100% 12u "Only &me"
  Pop $OnlyMeButton
  ${NSD_CreateLabel} 12u 14u -12u 24u "In your own folder ($LOCALAPPDATA\Programs). No administrator rights needed."
  Pop $0
  ${NSD_CreateRadioButton} 0 44u 100% 12u "&Everyone on this computer"
  Pop $EveryoneButton
  ${NSD_CreateLabel} 12u 58u -12u 24u "In Program Files, starting at every user's logon. Windows asks for an administrator's permission."
  Pop $0
  ${If} $Scope == "AllUsers"
    ${NSD_Check} $EveryoneButton
  ${Else}
    ${NSD_Check} $OnlyMeButton
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ScopePageLeave
  ${NSD_GetState} $EveryoneButton $0
  ${If} $0 = ${BST_CHECKED}
    StrCpy $Scope "AllUsers"
  ${Else}
    StrCpy $Scope "CurrentUser"
  ${EndIf}
  Call SetScopeFolder
  ${If} $Scope == "AllUsers"
    Call ElevateForAllUsers
  ${EndIf}
FunctionEnd

; /q: quiet should a copy already run.
Function StartProgram
  Exec '"$INSTDIR\${EXE}" /q'
FunctionEnd

; The elevated copy leaves the start to the unelevated one that started it (elevate.nsh).
Function StartRequested
  Call StartedElevated
  Pop $0
  ${If} $0 = 1
    SetErrorLevel ${EXIT_START_PROGRAM}
  ${Else}
    Call StartProgram
  ${EndIf}
FunctionEnd

; Silently, the program starts again only when a copy ran before; with pages, the finish page asks.
Function .onInstSuccess
  ${If} ${Silent}
  ${AndIf} $WasRunning = 1
    Call StartRequested
  ${EndIf}
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  Call CloseRunningCopy
  SetOutPath "$INSTDIR"
  File "${STAGE}\${EXE}"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  ; The program looks for its day icons here.
  SetOutPath "$INSTDIR\icons"
  File "${STAGE}\icons\quorvex*.ico"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "${PRODUCT}"

  ; The Apps list: HKCU for the user alone, HKLM for everyone (SHCTX follows the scope).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; What the folder holds, uninstaller included, in KB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Written again below when the option is chosen; unticking it on an upgrade removes it.
  DeleteRegValue SHCTX "${RUN_KEY}" "${PROGRAM_ID}"
SectionEnd

; /c: the calendar's "show in system tray" option decides at every logon whether it stays.
Section "Start at logon" SecAutostart
  WriteRegStr SHCTX "${RUN_KEY}" "${PROGRAM_ID}" '"$INSTDIR\${EXE}" /c /q'
SectionEnd

Function un.onInit
  Call un.ChooseScope
  ${If} $Scope == "AllUsers"
    Call un.ElevateForAllUsers
  ${EndIf}
FunctionEnd

; Removes only what the installer wrote, in its own scope; the calendar application's settings stay.
Section "Uninstall"
  Call un.CloseRunningCopy
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\icons\quorvex*.ico"
  RMDir "$INSTDIR\icons"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegValue SHCTX "${RUN_KEY}" "${PROGRAM_ID}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
