# Windows tests under Wine.
#
#   qvx_add_wine_test(NAME <name> COMMAND <target-or-exe> [<arg>...] [ARGS <arg>...]
#                     [TIMEOUT <seconds>] [ENVIRONMENT <NAME=value>...] [BED <bed>] [OWN_CLOCK]
#                     [EACH_CASE] [QUICK] [FIXTURES_SETUP <fixture>])
#
# Adds a ctest test that runs the program under Wine through winebed.sh run: in a Wine prefix,
# X display and persistent wineserver of its own (a copy of the bed's prepared prefix, made by
# the fixture <bed>_setup once per ctest run), so that tests run side by side (ctest -j): the
# tray, the keyboard and the foreground belong to one test alone. With EACH_CASE, a test program
# of the test bed's own framework (QVX_TEST) becomes one entry per case, <name>.<case>, or per
# share of a case declared with shares, <name>.<case>.<k>of<n>, its cases read from the target's
# sources, so that the long cases of one program run side by side too (each entry pays a few
# seconds of CPU for its own Wine, so short programs stay whole); the program then fails when it
# holds a case that has no entry. Each gets these environment
# variables (Unix paths; the test bed's PathFromEnvironment turns them into Windows paths):
#   QVX_PROGRAM_EXE       QuorvexV3_SysTray.exe
#   QVX_SUBSTITUTE_EXE    QuorvexSubstitute.exe (registered in the bed's prepared prefix)
#   QVX_MENUHOOK_DLL      qvx_menuhook.dll
# The program's deadline is TIMEOUT (default 120 s); ctest's own is a minute longer, so that the
# program's output is printed before anything is cut off. OWN_CLOCK runs the program with
# libfaketime: it moves its own clock (and that of everything it starts) by writing an offset to
# the file QVX_CLOCK_FILE names (winebed.sh run --own-clock). QUICK puts the test in the quick
# tier too (label quick: tools/test.sh --quick). FIXTURES_SETUP makes every entry of the test a
# setup of <fixture>, for tests that check what it left behind.
#
#   qvx_add_wine_bed(NAME <bed> SUBSTITUTE <target-or-exe>)
#
# Another prepared prefix (fixture <bed>) in which SUBSTITUTE is the registered calendar
# application; BED <bed> runs a test in a copy of it, with QVX_SUBSTITUTE_EXE naming that server.
# Every bed of a build copies one template prefix (state in <build>/winebed).
#
# The 32-bit build's tests run under the 32-bit Wine in QVX_WINE32_ROOT (tools/setup_wine32.sh),
# in a 64-bit prefix, as on 64-bit Windows; the 64-bit build's under the machine's own Wine.

# Global, so that the function works from any directory.
set(QVX_WINEBED ${CMAKE_CURRENT_LIST_DIR}/winebed.sh CACHE INTERNAL "the Wine test bed script")
set(QVX_WINEBED_STATE ${CMAKE_BINARY_DIR}/winebed CACHE INTERNAL "the Wine test bed's state directory")
set(QVX_WINE32_ROOT /var/cache/quorvex-wine32/root CACHE PATH "the Debian root holding the 32-bit Wine")

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QVX_WINEBED_OPTIONS --root ${QVX_WINE32_ROOT} --bind ${PROJECT_SOURCE_DIR} --bind ${CMAKE_BINARY_DIR}
      CACHE INTERNAL "winebed.sh options of this build")
else()
  set(QVX_WINEBED_OPTIONS "" CACHE INTERNAL "winebed.sh options of this build")
endif()

function(_qvx_target_path out target)
  if(TARGET ${target})
    set(${out} $<TARGET_FILE:${target}> PARENT_SCOPE)
  else()
    set(${out} ${target} PARENT_SCOPE)
  endif()
endfunction()

function(_qvx_target_path_env out name target)
  if(TARGET ${target})
    set(${out} "${name}=$<TARGET_FILE:${target}>" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# One fixture per bed; tests in any directory require it by its (global) name.
function(_qvx_add_wine_fixture bed substitute)
  set(register)
  if(substitute)
    set(register --register ${substitute})
  endif()
  add_test(NAME ${bed}_setup
           COMMAND bash ${QVX_WINEBED} --state ${QVX_WINEBED_STATE} --bed ${bed} ${QVX_WINEBED_OPTIONS}
                   prepare ${register})
  # A cold template prefix takes about 20 s to create (under emulation longer); later runs reuse it.
  set_tests_properties(${bed}_setup PROPERTIES FIXTURES_SETUP ${bed} TIMEOUT 600 LABELS wine)
  set_property(GLOBAL PROPERTY QVX_WINEBED_SUBSTITUTE_${bed} ${substitute})
  set_property(GLOBAL PROPERTY QVX_WINEBED_BED_${bed} TRUE)
endfunction()

function(qvx_add_wine_bed)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SUBSTITUTE" "")
  if(NOT arg_NAME OR NOT arg_SUBSTITUTE)
    message(FATAL_ERROR "qvx_add_wine_bed: NAME and SUBSTITUTE are required")
  endif()
  _qvx_target_path(substitute ${arg_SUBSTITUTE})
  _qvx_add_wine_fixture(${arg_NAME} ${substitute})
endfunction()

# The QVX_TEST cases in the sources of target $target, each as "name" or, for a case declared
# with shares (QVX_TEST(name, n)), "name:1/n" to "name:n/n". A change of the sources configures
# again.
function(_qvx_test_cases out target)
  set(cases)
  if(TARGET ${target})
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
      file(STRINGS ${source} lines REGEX "^QVX_TEST\\([A-Za-z0-9_]+(, *[0-9]+)?\\)")
      foreach(line IN LISTS lines)
        string(REGEX MATCH "^QVX_TEST\\(([A-Za-z0-9_]+)(, *([0-9]+))?\\)" match "${line}")
        if(CMAKE_MATCH_3)
          foreach(share RANGE 1 ${CMAKE_MATCH_3})
            list(APPEND cases ${CMAKE_MATCH_1}:${share}/${CMAKE_MATCH_3})
          endforeach()
        else()
          list(APPEND cases ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endforeach()
  endif()
  set(${out} ${cases} PARENT_SCOPE)
endfunction()

function(qvx_add_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "OWN_CLOCK;EACH_CASE;QUICK" "NAME;TIMEOUT;BED;FIXTURES_SETUP" "COMMAND;ARGS;ENVIRONMENT")
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "qvx_add_wine_test: NAME and COMMAND are required")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  if(NOT arg_BED)
    set(arg_BED qvx_wine)
  endif()
  get_property(known GLOBAL PROPERTY QVX_WINEBED_BED_${arg_BED})
  get_property(substitute GLOBAL PROPERTY QVX_WINEBED_SUBSTITUTE_${arg_BED})
  if(NOT known)
    message(FATAL_ERROR "qvx_add_wine_test: no test bed ${arg_BED}")
  endif()
  list(POP_FRONT arg_COMMAND program)

  _qvx_target_path_env(program_env QVX_PROGRAM_EXE QuorvexV3_SysTray)
  set(substitute_env)
  if(substitute)
    set(substitute_env QVX_SUBSTITUTE_EXE=${substitute})
  endif()
  _qvx_target_path_env(hook_env QVX_MENUHOOK_DLL qvx_menuhook)

  set(environment ${program_env} ${substitute_env} ${hook_env} ${arg_ENVIRONMENT})
  set(run_options)
  if(arg_OWN_CLOCK)
    list(APPEND run_options --own-clock)
  endif()
  set(labels wine)
  if(arg_QUICK)
    list(APPEND labels quick)
  endif()
  set(cases)
  if(arg_EACH_CASE)
    if(arg_ARGS)
      message(FATAL_ERROR "qvx_add_wine_test: EACH_CASE takes no ARGS")
    endif()
    _qvx_test_cases(cases ${program})
    if(NOT cases)
      message(FATAL_ERROR "qvx_add_wine_test: EACH_CASE, but no QVX_TEST case in the sources of ${program}")
    endif()
  endif()
  _qvx_target_path(program ${program})
  math(EXPR ctest_timeout "${arg_TIMEOUT} + 60")
  if(cases)
    # The names alone, for the program's check that every case has an entry.
    list(TRANSFORM cases REPLACE ":.*" "" OUTPUT_VARIABLE names)
    list(REMOVE_DUPLICATES names)
    list(JOIN names "," all_cases)
    list(APPEND environment QVX_CASES=${all_cases})
    set(entries)
    foreach(case IN LISTS cases)
      # "name:2/4" becomes the entry <NAME>.name.2of4
      string(REGEX REPLACE ":([0-9]+)/([0-9]+)$" ".\\1of\\2" entry ${arg_NAME}.${case})
      list(APPEND entries ${entry})
      add_test(NAME ${entry}
               COMMAND bash ${QVX_WINEBED} --state ${QVX_WINEBED_STATE} --bed ${arg_BED} ${QVX_WINEBED_OPTIONS}
                       run --timeout ${arg_TIMEOUT} --name ${entry} ${run_options} -- ${program} ${arg_COMMAND} ${case})
    endforeach()
  else()
    set(entries ${arg_NAME})
    add_test(NAME ${arg_NAME}
             COMMAND bash ${QVX_WINEBED} --state ${QVX_WINEBED_STATE} --bed ${arg_BED} ${QVX_WINEBED_OPTIONS}
                     run --timeout ${arg_TIMEOUT} --name ${arg_NAME} ${run_options} -- ${program} ${arg_COMMAND} ${arg_ARGS})
  endif()
  set_tests_properties(${entries} PROPERTIES
    FIXTURES_REQUIRED ${arg_BED}
    TIMEOUT ${ctest_timeout}
    LABELS "${labels}"
    ENVIRONMENT "${environment}")
  if(arg_FIXTURES_SETUP)
    set_tests_properties(${entries} PROPERTIES FIXTURES_SETUP ${arg_FIXTURES_SETUP})
  endif()
endfunction()

if(TARGET QuorvexSubstitute)
  _qvx_add_wine_fixture(qvx_wine $<TARGET_FILE:QuorvexSubstitute>)
else()
  _qvx_add_wine_fixture(qvx_wine "")
endif()
