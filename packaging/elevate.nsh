; The installer and the uninstaller start without elevation (RequestExecutionLevel user), so that
; work for the user alone never asks for it. For everyone they must write to Program Files and
; HKLM: then they start themselves again with the "runas" verb, which brings up the UAC prompt,
; wait for that copy and end with its exit code. An account that already holds administrator
; rights (elevated, or no UAC) goes on as it is.
;
; The elevated copy runs as the administrator who approved it, who may be another account: the
; installer's does not start the program itself but ends with EXIT_START_PROGRAM, and the
; unelevated copy starts it for the user who ran the installer (QVX_INSTALLER defined).

!include LogicLib.nsh
!include WinMessages.nsh

!define /ifndef SEE_MASK_NOCLOSEPROCESS 0x40
!define /ifndef INFINITE -1
!define /ifndef ERROR_CANCELLED 1223
; Between the two copies only; never the installer's own exit code.
!define EXIT_START_PROGRAM 10
; What the elevated copy does, for its messages.
!define /ifndef ELEVATED_TASK "An install for everyone on this computer"
; Tells the elevated copy that it was started by this function.
!define ELEVATED_SWITCH "/Elevated"

Var Elevated

; Whether this process is the elevated copy that ElevateForAllUsers started.
Function StartedElevated
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "${ELEVATED_SWITCH}" $1
  ${If} ${Errors}
    Push 0
  ${Else}
    Push 1
  ${EndIf}
FunctionEnd

; Sets $Elevated: 1 when this process may write for every user.
Function CheckElevated
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $Elevated 1
  ${Else}
    StrCpy $Elevated 0
  ${EndIf}
FunctionEnd

; Returns only when this process may write for every user; otherwise quits with the exit code of
; the elevated copy (1 when the prompt was declined).
Function ElevateForAllUsers
  Call CheckElevated
  ${If} $Elevated = 1
    Return
  ${EndIf}
  ; Approved, yet without the rights (an account that is no administrator): no second round.
  Call StartedElevated
  Pop $0
  ${If} $0 = 1
    MessageBox MB_OK|MB_ICONSTOP "${ELEVATED_TASK} needs an administrator's account." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; Ours first: /D= must come last.
  ${GetParameters} $R0
  ; NSIS keeps /D= out of the parameters: the folder is passed on again.
  StrCpy $R0 "/AllUsers ${ELEVATED_SWITCH} $R0 /D=$INSTDIR"
  System::Call '*(&l4, i ${SEE_MASK_NOCLOSEPROCESS}, p $HWNDPARENT, w "runas", w "$EXEPATH", \
    w R0, p 0, i ${SW_SHOWNORMAL}, p, p, p, p, i, p, p) p .r1'
  System::Call 'shell32::ShellExecuteExW(p r1) i .r2 ?e'
  Pop $3
  System::Call '*$1(i, i, p, p, p, p, p, i, p, p, p, p, i, p, p .r4)'
  System::Free $1
  ${If} $2 = 0
  ${OrIf} $4 = 0
    ${If} $3 = ${ERROR_CANCELLED}
      SetErrorLevel 1
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP "${ELEVATED_TASK} needs an administrator's permission." /SD IDOK
      SetErrorLevel 2
    ${EndIf}
    Quit
  ${EndIf}
  HideWindow
  System::Call 'kernel32::WaitForSingleObject(p r4, i ${INFINITE})'
  System::Call 'kernel32::GetExitCodeProcess(p r4, *i .r5)'
  System::Call 'kernel32::CloseHandle(p r4)'
  !ifdef QVX_INSTALLER
    ${If} $5 = ${EXIT_START_PROGRAM}
      Call StartProgram
      StrCpy $5 0
    ${EndIf}
  !endif
  SetErrorLevel $5
  Quit
FunctionEnd

