; Closes a running copy of the program as its own /c switch does: WM_CLOSE to the window titled
; FormQuorvCaller, then a wait for its process to end. Sets $WasRunning to 1 when one ran. After
; three tries it asks to close it by hand (silently: gives up) and aborts: exit code 2.

!include LogicLib.nsh
!include WinMessages.nsh

!define /ifndef SYNCHRONIZE 0x00100000
!define /ifndef WAIT_OBJECT_0 0

Var WasRunning

Function CloseRunningCopy
  StrCpy $WasRunning 0
  StrCpy $R0 0
  ${Do}
    FindWindow $0 "" "${MAIN_TITLE}"
    ${If} $0 = 0
      ${ExitDo}
    ${EndIf}
    StrCpy $WasRunning 1
    ${If} $R0 >= 3
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT} is still running. Close it (right-click its icon, Close Quorvex), then choose Retry." \
        /SD IDCANCEL IDRETRY +2
      Abort "${PRODUCT} is still running."
      StrCpy $R0 0
    ${EndIf}
    IntOp $R0 $R0 + 1
    DetailPrint "Closing the running ${PRODUCT}"
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i 0 r1) i'
    System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2'
    System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0) i'
    ${If} $2 != 0
      System::Call 'kernel32::WaitForSingleObject(p r2, i 10000) i .r3'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${Else}
      Sleep 1000
    ${EndIf}
  ${Loop}
FunctionEnd
