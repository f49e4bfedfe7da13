# Checks that every Windows executable and DLL under DIR imports only system DLLs: the runtime
# is linked statically, so no libstdc++, libgcc or libwinpthread DLL may be needed at run time.
#   cmake -DOBJDUMP=<objdump> -DDIR=<build dir> [-DMISSING=<what to do>] -P check_system_imports.cmake
# A DIR that does not exist fails the check, saying MISSING.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${DIR}")
  message(FATAL_ERROR "${DIR} does not exist: ${MISSING}")
endif()

set(system_dlls
  kernel32 user32 gdi32 shell32 ole32 oleaut32 advapi32 comctl32 comdlg32 shlwapi uxtheme
  msvcrt ucrtbase rpcrt4 version winmm imm32 ntdll bcrypt ws2_32 userenv dwmapi msi)

file(GLOB_RECURSE binaries LIST_DIRECTORIES false "${DIR}/*.exe" "${DIR}/*.dll")
# Not ours: CMake's probes, and the Wine prefixes the tests run in.
list(FILTER binaries EXCLUDE REGEX "/(CMakeFiles|winebed|drive_c)/")
if(NOT binaries)
  message(FATAL_ERROR "no Windows executables under ${DIR}: ${MISSING}")
endif()

set(failures 0)
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("${binary}: objdump failed: ${err}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
  set(imports)
  foreach(entry IN LISTS names)
    string(REGEX REPLACE "DLL Name: *" "" dll "${entry}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.dll$" "" base "${lower}")
    list(APPEND imports ${dll})
    if(base IN_LIST system_dlls OR base MATCHES "^api-ms-win-")
      continue()
    endif()
    message("${binary}: imports ${dll}, which is not a system DLL")
    math(EXPR failures "${failures} + 1")
  endforeach()
  file(RELATIVE_PATH shown "${DIR}" "${binary}")
  list(JOIN imports " " joined)
  message("${shown}: ${joined}")
endforeach()

list(LENGTH binaries count)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} non-system imports in ${count} binaries")
endif()
message("${count} binaries import only system DLLs")
