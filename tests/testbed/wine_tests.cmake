# Windows tests under Wine.
#
#   qvx_add_wine_test(NAME <name> COMMAND <target> [TIMEOUT <seconds>] [ENVIRONMENT <NAME=value>...]
#                     [BED <bed>] [OWN_CLOCK] [CASES <case>...] [QUICK] [QUICK_CASES <case>...]
#                     [FIXTURES_SETUP <fixture>])
#
# Adds a test program of the test bed's own framework (QVX_TEST) as one ctest entry per case,
# <name>.<case>, or per share of a case declared with shares, <name>.<case>.<k>of<n>, each run
# under Wine through winebed.sh run: in a Wine prefix, X display and persistent wineserver of its
# own (a copy of the bed's prepared prefix, made by the fixture <bed>_setup once per ctest run),
# so that entries run side by side (ctest -j): the tray, the keyboard and the foreground belong
# to one entry alone. The cases are read from the program each time it is built (check.h leaves
# each one's name in it), so a new case needs nothing here. CASES takes only the cases named
# (each its own entry, as they are); a name that is no case fails its entry. Each gets these
# environment variables (Unix paths; the test bed's PathFromEnvironment turns them into Windows
# paths):
#   QVX_PROGRAM_EXE       QuorvexV3_SysTray.exe
#   QVX_SUBSTITUTE_EXE    QuorvexSubstitute.exe (registered in the bed's prepared prefix)
#   QVX_MENUHOOK_DLL      qvx_menuhook.dll
# The program's deadline is TIMEOUT (default 120 s); ctest's own is a minute longer, so that the
# program's output is printed before anything is cut off. OWN_CLOCK runs the program with
# libfaketime: it moves its own clock (and that of everything it starts) by writing an offset to
# the file QVX_CLOCK_FILE names (winebed.sh run --own-clock). QUICK puts every entry in the quick
# tier too (label quick: tools/test.sh --quick), QUICK_CASES only the entries of those cases.
# FIXTURES_SETUP makes every entry a setup of <fixture>, for tests that check what it left behind.
#
#   qvx_add_wine_bed(NAME <bed> SUBSTITUTE <target-or-exe>)
#
# Another prepared prefix (fixture <bed>) in which SUBSTITUTE is the registered calendar
# application; BED <bed> runs a test in a copy of it, with QVX_SUBSTITUTE_EXE naming that server.
# Every bed of a build copies one template prefix (state in <build>/winebed).
#
# The 32-bit build's tests run under the 32-bit Wine in QVX_WINE32_ROOT (tools/setup_wine32.sh),
# in a 64-bit prefix, as on 64-bit Windows; the 64-bit build's under the machine's own Wine, or,
# when the environment names a root in QVX_WINE_ROOT (the test preset win64-wine10), under that
# root's 64-bit Wine (tools/setup_wine10.sh): the same build's tests under a second Wine.

# Global, so that the function works from any directory.
set(QVX_WINEBED ${CMAKE_CURRENT_LIST_DIR}/winebed.sh CACHE INTERNAL "the Wine test bed script")
set(QVX_WINEBED_STATE ${CMAKE_BINARY_DIR}/winebed CACHE INTERNAL "the Wine test bed's state directory")
set(QVX_LIST_CASES ${CMAKE_CURRENT_LIST_DIR}/list_cases.cmake CACHE INTERNAL "reads a test program's cases")
set(QVX_WINE32_ROOT /var/cache/quorvex-wine32/root CACHE PATH "the Debian root holding the 32-bit Wine")

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QVX_WINEBED_OPTIONS --root ${QVX_WINE32_ROOT} --bind ${PROJECT_SOURCE_DIR} --bind ${CMAKE_BINARY_DIR}
      CACHE INTERNAL "winebed.sh options of this build")
else()
  # The folders the tests' files are in, should QVX_WINE_ROOT put them in a root.
  set(QVX_WINEBED_OPTIONS --bind ${PROJECT_SOURCE_DIR} --bind ${CMAKE_BINARY_DIR}
      CACHE INTERNAL "winebed.sh options of this build")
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

# $out: the arguments, each quoted as a CMake bracket argument, joined by spaces.
function(_qvx_quoted out)
  set(text)
  foreach(arg IN LISTS ARGN)
    set(level "=")
    while(arg MATCHES "]${level}]")
      string(APPEND level "=")
    endwhile()
    string(APPEND text " [${level}[${arg}]${level}]")
  endforeach()
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Once the program is built, its cases are read from it (list_cases.cmake) into <name>.cases,
# or, with CASES, only those named are written there; ctest makes an entry of each line, through
# a script in this directory's TEST_INCLUDE_FILES. Until the program is built, one entry
# <name>_NOT_BUILT fails saying so. `before` and `after` are the command's arguments before
# --name and after --, `properties` the entries' properties but their labels and environment.
function(_qvx_add_case_entries name program before after properties environment labels quick_cases cases)
  set(cases_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.cases)
  if(cases)
    list(JOIN cases "\n" cases_text)
    file(GENERATE OUTPUT ${cases_file}.chosen CONTENT "${cases_text}\n")
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${cases_file}.chosen ${cases_file}
      VERBATIM)
  else()
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DOUT=${cases_file} -P ${QVX_LIST_CASES}
      VERBATIM)
  endif()
  _qvx_quoted(before_text ${before})
  _qvx_quoted(after_text ${after})
  _qvx_quoted(properties_text ${properties})
  # One argument, its semicolons kept: the list of NAME=value.
  set(environment_text "[==[${environment}]==]")
  string(CONFIGURE [==[
if(NOT EXISTS "@cases_file@")
  add_test(@name@_NOT_BUILT "@CMAKE_COMMAND@" -E false)
  set_tests_properties(@name@_NOT_BUILT PROPERTIES LABELS wine)
  return()
endif()
file(STRINGS "@cases_file@" _qvx_cases)
if(NOT _qvx_cases)
  add_test(@name@_NO_CASES "@CMAKE_COMMAND@" -E false)
endif()
foreach(_qvx_case IN LISTS _qvx_cases)
  # "case:2/4" becomes the entry @name@.case.2of4
  string(REGEX REPLACE ":([0-9]+)/([0-9]+)$" ".\\1of\\2" _qvx_entry "@name@.${_qvx_case}")
  string(REGEX REPLACE ":.*" "" _qvx_name "${_qvx_case}")
  set(_qvx_labels "@labels@")
  list(FIND _qvx_quick "${_qvx_name}" _qvx_at)  # ctest reads this without the policies of 3.3 on
  if(NOT _qvx_at EQUAL -1)
    list(APPEND _qvx_labels quick)
  endif()
  add_test("${_qvx_entry}" @before_text@ --name "${_qvx_entry}" -- @after_text@ "${_qvx_case}")
  set_tests_properties("${_qvx_entry}" PROPERTIES @properties_text@ LABELS "${_qvx_labels}"
                       ENVIRONMENT @environment_text@)
endforeach()
]==] content @ONLY)
  set(quick_text "set(_qvx_quick \"${quick_cases}\")\n")
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.cmake CONTENT "${quick_text}${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.cmake)
endfunction()

function(qvx_add_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "OWN_CLOCK;QUICK" "NAME;TIMEOUT;BED;FIXTURES_SETUP"
                        "COMMAND;ENVIRONMENT;CASES;QUICK_CASES")
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "qvx_add_wine_test: NAME and COMMAND are required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qvx_add_wine_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS} "
                        "(every test is one entry per case; CASES names some of them)")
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
  if(arg_COMMAND)
    message(FATAL_ERROR "qvx_add_wine_test(${arg_NAME}): COMMAND takes the program alone, not ${arg_COMMAND} "
                        "(every test is one entry per case, so there is no EACH_CASE or ARGS; CASES names some cases)")
  endif()
  if(NOT TARGET ${program})
    message(FATAL_ERROR "qvx_add_wine_test: COMMAND must be a target of this build, not ${program}")
  endif()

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
  math(EXPR ctest_timeout "${arg_TIMEOUT} + 60")
  set(before bash ${QVX_WINEBED} --state ${QVX_WINEBED_STATE} --bed ${arg_BED} ${QVX_WINEBED_OPTIONS}
             run --timeout ${arg_TIMEOUT} ${run_options})
  set(properties FIXTURES_REQUIRED ${arg_BED} TIMEOUT ${ctest_timeout})
  if(arg_FIXTURES_SETUP)
    list(APPEND properties FIXTURES_SETUP ${arg_FIXTURES_SETUP})
  endif()
  _qvx_add_case_entries(${arg_NAME} ${program} "${before}" "$<TARGET_FILE:${program}>"
                        "${properties}" "${environment}" "${labels}" "${arg_QUICK_CASES}" "${arg_CASES}")
endfunction()

if(TARGET QuorvexSubstitute)
  _qvx_add_wine_fixture(qvx_wine $<TARGET_FILE:QuorvexSubstitute>)
else()
  _qvx_add_wine_fixture(qvx_wine "")
endif()
