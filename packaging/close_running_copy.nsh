; Closes a running copy of this installation's program as its own /c switch does: WM_CLOSE to the
; window titled FormQuorvCaller, then a wait for its process to end. Only a copy whose process
; runs "$INSTDIR\QuorvexV3_SysTray.exe" counts: a copy of another installation, or a portable
; one, keeps running. Sets $WasRunning to 1 when one ran. After three tries it asks to close it
; by hand (silently: gives up) and aborts: exit code 2.

!include LogicLib.nsh
!include WinMessages.nsh

!define /ifndef SYNCHRONIZE 0x00100000
!define /ifndef PROCESS_QUERY_LIMITED_INFORMATION 0x1000
!define /ifndef WAIT_OBJECT_0 0

Var WasRunning

; $R0 in: a path; out: its long form (itself when it names no file).
Function LongPath
  System::Call 'kernel32::GetLongPathNameW(w R0, w .R1, i ${NSIS_MAX_STRLEN}) i .R2'
  ${If} $R2 <> 0
  ${AndIf} $R2 < ${NSIS_MAX_STRLEN}
    StrCpy $R0 $R1
  ${EndIf}
FunctionEnd

; $0: the main window of a copy running $R5 (a long path), 0 when none; $1 its process id. A
; window whose process cannot be asked its image (another account's) is not ours to close.
Function FindOwnCopy
  StrCpy $0 0
  ${Do}
    FindWindow $0 "" "${MAIN_TITLE}" 0 $0
    ${If} $0 = 0
      ${ExitDo}
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i 0 r1) i'
    System::Call 'kernel32::OpenProcess(i ${PROCESS_QUERY_LIMITED_INFORMATION}, i 0, i r1) p .r2'
    ${If} $2 P<> 0
      System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .R0, *i ${NSIS_MAX_STRLEN}) i .r3'
      System::Call 'kernel32::CloseHandle(p r2)'
      ${If} $3 <> 0
        Call LongPath
        ; StrCmp ignores case, as Windows does in paths.
        ${If} $R0 == $R5
          ${ExitDo}
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${Loop}
FunctionEnd

Function CloseRunningCopy
  StrCpy $WasRunning 0
  StrCpy $R0 "$INSTDIR\${EXE}"
  Call LongPath
  StrCpy $R5 $R0
  StrCpy $R4 0
  ${Do}
    Call FindOwnCopy
    ${If} $0 = 0
      ${ExitDo}
    ${EndIf}
    StrCpy $WasRunning 1
    ${If} $R4 >= 3
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT} is still running. Close it (right-click its icon, Close Quorvex), then choose Retry." \
        /SD IDCANCEL IDRETRY +2
      Abort "${PRODUCT} is still running."
      StrCpy $R4 0
    ${EndIf}
    IntOp $R4 $R4 + 1
    DetailPrint "Closing the running ${PRODUCT}"
    System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2'
    System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0) i'
    ${If} $2 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r2, i 10000) i .r3'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${Else}
      Sleep 1000
    ${EndIf}
  ${Loop}
FunctionEnd
