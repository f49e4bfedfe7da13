; Who an installation is for: "CurrentUser" (the default; the user's own folder, HKCU, the user's
; Start menu) or "AllUsers" (Program Files, HKLM, the common Start menu). SetShellVarContext
; points $SMPROGRAMS and the SHCTX root at the one or the other.
;
; An installed copy fixes the scope: an upgrade stays where it is, and a request for the other
; scope (/AllUsers over a per-user installation, /CurrentUser over one for everyone) is refused,
; so that no computer ends up with two copies starting at every logon.

!include FileFunc.nsh
!include LogicLib.nsh
!include x64.nsh

; Exit codes beside NSIS's own 0 (done), 1 (cancelled by the user) and 2 (stopped by the script).
!define EXIT_OTHER_SCOPE_INSTALLED 3

Var Scope

Function ApplyScope
  ${If} $Scope == "AllUsers"
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

!ifdef QVX_INSTALLER
Var ScopeFixed
Var FolderAsked


; The scope an installed copy has ("" when none): its uninstall entry is in HKCU or HKLM.
Function InstalledScope
  Push $0
  ClearErrors
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${IfNot} ${Errors}
    StrCpy $0 "CurrentUser"
  ${Else}
    ClearErrors
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} ${Errors}
      StrCpy $0 ""
    ${Else}
      StrCpy $0 "AllUsers"
    ${EndIf}
  ${EndIf}
  Exch $0
FunctionEnd

; Quits with exit code 3 when the Windows Installer package is installed (a product of its
; UpgradeCode, either architecture's): that installation is for everyone and its administrators
; upgrade and remove it with msiexec; a setup-program installation beside it would be a second
; copy starting at logon, and this program's upgrade would break the package's registration.
Function RefuseBesideWindowsInstaller
  System::Call 'msi::MsiEnumRelatedProductsW(w "${UPGRADE_CODE}", i 0, i 0, w .r1) i .r0'
  ${If} $0 = 0
    DetailPrint "${PRODUCT} is installed for everyone by its Windows Installer package ($1)."
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is installed on this computer for everyone by its Windows \
      Installer package (product code $1), which your administrator manages. Upgrade or remove it \
      with that package (msiexec), not with this setup program." /SD IDOK
    SetErrorLevel ${EXIT_OTHER_SCOPE_INSTALLED}
    Quit
  ${EndIf}
FunctionEnd

; Quits with exit code 3 when the other architecture's setup program installed for everyone: its
; entry is in the other registry view of 64-bit Windows, its folder in the other Program Files,
; so this one would make a second folder, Apps entry and logon start.
Function RefuseBesideOtherArchitecture
  ${IfNot} ${RunningX64}
    Return
  ${EndIf}
  !if "${ARCH}" == "win64"
    SetRegView 32
    StrCpy $1 "32-bit"
  !else
    SetRegView 64
    StrCpy $1 "64-bit"
  !endif
  ClearErrors
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  SetRegView default
  ${IfNot} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is already installed for everyone on this computer by its \
      $1 setup program, in $0. Uninstall it first (Settings > Apps)." /SD IDOK
    SetErrorLevel ${EXIT_OTHER_SCOPE_INSTALLED}
    Quit
  ${EndIf}
FunctionEnd

; Sets $Scope and $ScopeFixed from the command line and an installed copy, and $INSTDIR to the
; installed copy's folder or the scope's default. Quits when the two disagree, or when the
; Windows Installer package or the other architecture's installation for everyone is installed.
Function ChooseScope
  Call RefuseBesideWindowsInstaller
  Call RefuseBesideOtherArchitecture
  ; /D=, which NSIS has put into $INSTDIR already, names the folder of a new installation.
  StrCpy $FolderAsked ""
  ${If} $INSTDIR != "$LOCALAPPDATA\Programs\${PROGRAM_ID}"
    StrCpy $FolderAsked $INSTDIR
  ${EndIf}
  ${GetParameters} $R0
  StrCpy $Scope ""
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $Scope "CurrentUser"
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $Scope "AllUsers"
  ${EndIf}
  StrCpy $ScopeFixed 0
  ${If} $Scope != ""
    StrCpy $ScopeFixed 1
  ${EndIf}

  Call InstalledScope
  Pop $R2
  ${If} $R2 != ""
    ${If} $Scope != ""
    ${AndIf} $Scope != $R2
      ${If} $R2 == "AllUsers"
        StrCpy $R3 "everyone on this computer"
      ${Else}
        StrCpy $R3 "you alone"
      ${EndIf}
      MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is already installed for $R3. Uninstall it first \
        (Settings > Apps), or install again for $R3 (/$R2)." /SD IDOK
      SetErrorLevel ${EXIT_OTHER_SCOPE_INSTALLED}
      Quit
    ${EndIf}
    StrCpy $Scope $R2
    StrCpy $ScopeFixed 1
  ${ElseIf} $Scope == ""
    StrCpy $Scope "CurrentUser"
  ${EndIf}
  Call SetScopeFolder
FunctionEnd

; $INSTDIR: an installed copy's folder, else the one /D= asked for, else the scope's default.
Function SetScopeFolder
  Call ApplyScope
  ${If} $Scope == "AllUsers"
    ; The 32-bit installer's $PROGRAMFILES is Program Files (x86) on 64-bit Windows.
    !if "${ARCH}" == "win64"
      StrCpy $INSTDIR "$PROGRAMFILES64\${PROGRAM_ID}"
    !else
      StrCpy $INSTDIR "$PROGRAMFILES\${PROGRAM_ID}"
    !endif
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PROGRAM_ID}"
  ${EndIf}
  ${If} $FolderAsked != ""
    StrCpy $INSTDIR $FolderAsked
  ${EndIf}
  ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
    StrCpy $INSTDIR $R0
  ${EndIf}
FunctionEnd

!else
; The uninstaller's scope is that of the entry that names its folder.
Function UninstallScope
  StrCpy $Scope "CurrentUser"
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == $INSTDIR
  ${AndIf} $R1 != $INSTDIR
    StrCpy $Scope "AllUsers"
  ${EndIf}
  Call ApplyScope
FunctionEnd
!endif
