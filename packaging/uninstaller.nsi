; The remover: what uninstall.exe (uninstaller/handover.h) runs from a folder of its own in the
; temporary folder, with the installation's folder as /D=, and waits for. It removes the
; installation and ends with the outcome: 0 removed, 1 cancelled, 2 the program could not be
; closed (nothing removed). An NSIS uninstaller of the usual kind cannot be that program: started
; without "_?=", it hands over to a copy of itself and ends at once with 0, and an NSIS program
; keeps its own file open, so that, running from the folder, it could not remove it.
; makensis gets from CMake what product.nsh lists.
!include product.nsh
!define QVX_UNINSTALLER
!define ELEVATED_TASK "Removing ${PRODUCT} for everyone on this computer"

Caption "${PRODUCT} ${VERSION} Uninstall"
; The installation's folder comes as /D=.
InstallDir "$LOCALAPPDATA\Programs\${PROGRAM_ID}"
InstallButtonText "&Uninstall"
!insertmacro QVX_VERSION_RESOURCE "${PRODUCT} ${VERSION} Uninstall"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include scope.nsh
!include elevate.nsh
!include close_running_copy.nsh

!define MUI_ICON "${ICON}"
!define MUI_PAGE_HEADER_TEXT "Removing ${PRODUCT}"
!define MUI_PAGE_HEADER_SUBTEXT "Please wait while ${PRODUCT} is removed."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Removed"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "${PRODUCT} has been removed from your computer."
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Not removed"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "${PRODUCT} is still installed."

Page custom ConfirmPage
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  Call UninstallScope
  ${If} $Scope == "AllUsers"
    Call ElevateForAllUsers
  ${EndIf}
FunctionEnd

Function ConfirmPage
  !insertmacro MUI_HEADER_TEXT "Uninstall ${PRODUCT}" "Remove ${PRODUCT} from your computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "${PRODUCT} will be removed from the folder below, with its \
    Start-menu shortcut and its start at logon. The calendar's own settings stay as they are. \
    Click Uninstall to continue."
  Pop $0
  ${NSD_CreateLabel} 0 44u 100% 10u "Uninstalling from:"
  Pop $0
  ${NSD_CreateText} 0 56u 100% 12u "$INSTDIR"
  Pop $0
  SendMessage $0 ${EM_SETREADONLY} 1 0
  nsDialogs::Show
FunctionEnd

; uninstall.exe runs while the folder is removed: Windows deletes neither a running program's file
; nor its folder, but renames the file within its volume. So it goes next to this program, in
; the temporary folder, where uninstall.exe has Windows delete it at the next restart. Should the
; temporary folder lie on another volume, it and the folder go at the next restart instead.
Function MoveOutOfFolder
  ClearErrors
  Rename "$INSTDIR\${UNINSTALLER_EXE}" "$EXEDIR\${UNINSTALLER_EXE}"
  ${If} ${Errors}
    DetailPrint "$INSTDIR\${UNINSTALLER_EXE} is removed at the next restart."
  ${EndIf}
FunctionEnd

; Removes only what the installer wrote, in its own scope; the calendar application's settings stay.
Section "-Remove"
  Call CloseRunningCopy
  ; Not the folder: a process's working folder cannot be removed.
  SetOutPath "$TEMP"
  Call MoveOutOfFolder
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\icons\quorvex*.ico"
  RMDir "$INSTDIR\icons"
  Delete /REBOOTOK "$INSTDIR\${UNINSTALLER_EXE}"
  RMDir /REBOOTOK "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegValue SHCTX "${RUN_KEY}" "${PROGRAM_ID}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${If} $Scope == "AllUsers"
    DeleteRegKey HKLM "${ACTIVE_SETUP_KEY}"
  ${EndIf}
SectionEnd
