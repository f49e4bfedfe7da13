; The installer of one architecture, for the user alone (default) or everyone on the computer.
; makensis gets from CMake (packaging/CMakeLists.txt) what product.nsh lists, and ARCH_TEXT, STAGE
; (the folder to install), UNINSTALLER (uninstaller.nsi's program, signed), WELCOME_BITMAP (the
; welcome and finish pages' picture) and INSTALLED_SIZE (installed_size.cmake's INSTALLED_KB).
!include product.nsh
!include "${INSTALLED_SIZE}"
!define QVX_INSTALLER

Caption "${PRODUCT} ${VERSION} Setup"
; Set by ChooseScope: the installed copy's folder or the scope's default.
InstallDir "$LOCALAPPDATA\Programs\${PROGRAM_ID}"
!insertmacro QVX_VERSION_RESOURCE "${PRODUCT} ${VERSION} Setup"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include scope.nsh
!include elevate.nsh
!include close_running_copy.nsh

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_WELCOMEPAGE_TITLE "${PRODUCT} ${VERSION} (${ARCH_TEXT})"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WELCOME_BITMAP}"
; The shortcut begins its paragraph: a line that starts with it holds it whole, where a line break
; in the middle of a sentence could fall at one of its "+".
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} keeps an icon showing today's date in the notification area \
  of the task bar.$\r$\n$\r$\n\
  Ctrl+Shift+C, or a click on the icon, brings up the Quorvex calendar.$\r$\n$\r$\n\
  Setup installs the program for you alone or for everyone on this computer, adds it to the \
  Start menu and, if you wish, starts it at logon. If ${PRODUCT} is running, Setup closes it \
  and can start the new version at the end. The calendar's own settings stay as they are.$\r$\n$\r$\n\
  Click Next to continue."
; Set by FinishPagePre.
Var CalendarNote
!define MUI_FINISHPAGE_TEXT "${PRODUCT} has been installed on your computer.$CalendarNote$\r$\n$\r$\n\
  Click Finish to close Setup."
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartRequested

!insertmacro MUI_PAGE_WELCOME
Page custom ScopePage ScopePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE FinishPagePre
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  Call SetSectionSizes
  Call ChooseScope
  ; Silently there is no page to choose on: elevate now.
  ${If} ${Silent}
  ${AndIf} $Scope == "AllUsers"
    Call ElevateForAllUsers
  ${EndIf}
FunctionEnd

!define CALENDAR_MISSING "${PRODUCT} needs the Quorvex calendar application, which is not \
  installed on this computer. It will work once the calendar is installed."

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
  ${NSD_CreateLabel} 12u 58u -12u 24u "In Program Files, for every user of this computer. Windows asks for an administrator's permission."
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
  ; Built here, not staged with the release's time: without its build time the installer stays
  ; the same bytes from build to build.
  SetDateSave off
  File "/oname=${UNINSTALLER_EXE}" "${UNINSTALLER}"
  SetDateSave on
  CreateShortCut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "${PRODUCT}"

  ; The Apps list: HKCU for the user alone, HKLM for everyone (SHCTX follows the scope).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_EXE}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_EXE}" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_KB}

  Call CalendarRegistered
  Pop $0
  ${If} $0 = 0
    DetailPrint "${CALENDAR_MISSING}"
  ${EndIf}

  ; For everyone: at each user's next logon, that user's own installation goes (it would start
  ; beside this one); Windows runs the step again for every user when Version rises.
  ${If} $Scope == "AllUsers"
    WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "" "${PRODUCT}"
    WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "StubPath" '"$INSTDIR\${UNINSTALLER_EXE}" /RetireUser'
    WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "Version" "${VERSION_COMMAS}"
    WriteRegDWORD HKLM "${ACTIVE_SETUP_KEY}" "IsInstalled" 1
  ${EndIf}

  ; Written again below when the option is chosen; unticking it on an upgrade removes it.
  DeleteRegValue SHCTX "${RUN_KEY}" "${PROGRAM_ID}"
SectionEnd

; /c: the calendar's "show in system tray" option decides at every logon whether it stays.
Section "Start at logon" SecAutostart
  WriteRegStr SHCTX "${RUN_KEY}" "${PROGRAM_ID}" '"$INSTDIR\${EXE}" /c /q'
SectionEnd

; The size makensis counts rounds every file up to a whole KB and knows nothing of the
; uninstaller: the folder's true size instead, as the Apps list shows it too.
Function SetSectionSizes
  SectionSetSize ${SecProgram} ${INSTALLED_KB}
  SectionSetSize ${SecAutostart} 0
FunctionEnd

; 1 when the calendar application is registered: its ProgID names a class.
Function CalendarRegistered
  ClearErrors
  ReadRegStr $0 HKCR "QuorvexV3.Quorvex\CLSID" ""
  ${If} ${Errors}
  ${OrIf} $0 == ""
    Push 0
  ${Else}
    Push 1
  ${EndIf}
FunctionEnd

Function FinishPagePre
  StrCpy $CalendarNote ""
  Call CalendarRegistered
  Pop $0
  ${If} $0 = 0
    StrCpy $CalendarNote "$\r$\n$\r$\n${CALENDAR_MISSING}"
  ${EndIf}
FunctionEnd
