# Checks the shipped program's footprint: no larger than LIMIT bytes, and none of the C++
# exception runtime linked in (its throw and personality routines), which would mean a library
# call has found its way past runtime/fail_fast.cpp and brought the unwinder with it.
#   cmake -DEXE=<program.exe> -DLIMIT=<bytes> [-DMISSING=<what to do>] -P check_footprint.cmake
# The release program is stripped; the linker map written beside it (<program.exe>.map) tells
# what was linked. An EXE that does not exist fails the check, saying MISSING.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${EXE}")
  message(FATAL_ERROR "${EXE} does not exist: ${MISSING}")
endif()
set(map "${EXE}.map")
if(NOT EXISTS "${map}")
  message(FATAL_ERROR "${map} is missing: the program must be linked with -Wl,-Map")
endif()
if("${EXE}" IS_NEWER_THAN "${map}" AND NOT "${map}" IS_NEWER_THAN "${EXE}")
  message(FATAL_ERROR "${map} is older than ${EXE}: relink the program")
endif()

set(failures 0)
file(SIZE "${EXE}" size)
message("${EXE}: ${size} bytes, limit ${LIMIT}")
if(size GREATER LIMIT)
  message("the program is larger than ${LIMIT} bytes")
  math(EXPR failures "${failures} + 1")
endif()

# Only what the link kept: the memory map follows the lists of archive members and of
# sections dropped as unused.
file(READ "${map}" text)
string(FIND "${text}" "Linker script and memory map" start)
if(start LESS 0)
  message(FATAL_ERROR "${map}: no memory map in it")
endif()
string(SUBSTRING "${text}" 0 ${start} members)
string(SUBSTRING "${text}" ${start} -1 kept)
string(REGEX MATCHALL "[\n ](__cxa_throw|__gxx_personality[A-Za-z0-9_]*)[\r\n]" found "${kept}")
if(found)
  string(REGEX REPLACE "[\r\n ]" "" found "${found}")
  list(REMOVE_DUPLICATES found)
  message("the exception runtime is linked: ${found}")
  math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
  # Say what brought the runtime libraries in, to find the call that did it.
  string(REGEX MATCHALL "[^\n]*lib(stdc\\+\\+|gcc_eh|pthread|winpthread)\\.a\\([^)]*\\)\n[^\n]*" pulled "${members}")
  foreach(entry IN LISTS pulled)
    string(REGEX REPLACE "[^\n]*/" "" entry "${entry}")
    string(REGEX REPLACE "\n *" " <- " entry "${entry}")
    message("  ${entry}")
  endforeach()
  message(FATAL_ERROR "${EXE}: footprint check failed")
endif()
message("no exception runtime linked")
