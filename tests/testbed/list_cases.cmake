# cmake -DPROGRAM=<exe> -DOUT=<file> -P list_cases.cmake
#
# Writes the QVX_TEST cases of a built test program to OUT, one a line: "name" for a case, or
# "name:1/n" to "name:n/n" for a case declared with n shares. Each case leaves the text
# "qvx-test-case:<name>:<shares>" in the program (check.h), so they are read from the program as
# built, without starting it under Wine.
file(STRINGS ${PROGRAM} markers REGEX "qvx-test-case:[A-Za-z0-9_]+:[0-9]+$")
set(cases)
foreach(marker IN LISTS markers)
  string(REGEX MATCH "qvx-test-case:([A-Za-z0-9_]+):([0-9]+)$" marker "${marker}")
  if(CMAKE_MATCH_2 EQUAL 1)
    list(APPEND cases ${CMAKE_MATCH_1})
  else()
    foreach(share RANGE 1 ${CMAKE_MATCH_2})
      list(APPEND cases ${CMAKE_MATCH_1}:${share}/${CMAKE_MATCH_2})
    endforeach()
  endif()
endforeach()
list(REMOVE_DUPLICATES cases)
list(JOIN cases "\n" text)
file(WRITE ${OUT}.new "${text}\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
