# Windows tests under Wine.
#
#   qvx_add_wine_test(NAME <name> COMMAND <target-or-exe> [<arg>...] [ARGS <arg>...]
#                     [TIMEOUT <seconds>] [ENVIRONMENT <NAME=value>...] [FRESH_AFTER])
#
# Adds a ctest test that runs the program under Wine through winebed.sh. Every such test of a
# ctest run shares one prepared Wine prefix, X display and persistent wineserver (the fixture
# qvx_wine: set up once before the first of them, torn down after the last), and they run one at
# a time, since they share the tray, the keyboard and the foreground. Each gets these environment
# variables (Unix paths; the test bed's PathFromEnvironment turns them into Windows paths):
#   QVX_PROGRAM_EXE       QuorvexV3_SysTray.exe
#   QVX_SUBSTITUTE_EXE    QuorvexSubstitute.exe (registered in the prefix by the fixture)
#   QVX_CLIENT_PROBE_EXE  QuorvexClientProbe.exe
#   QVX_DRIVER_EXE        qvx_driver.exe
#   QVX_MENUHOOK_DLL      qvx_menuhook.dll
# The program's deadline is TIMEOUT (default 120 s); ctest's own is a minute longer, so that the
# program's output is printed before anything is cut off. FRESH_AFTER restarts the prefix's
# wineserver and processes after the test, for a test that leaves Wine's own state spoilt.

# Global, so that the function works from any directory.
set(QVX_WINEBED ${CMAKE_CURRENT_LIST_DIR}/winebed.sh CACHE INTERNAL "the Wine test bed script")
set(QVX_WINEBED_STATE ${CMAKE_BINARY_DIR}/winebed CACHE INTERNAL "the Wine test bed's state directory")

function(_qvx_target_path_env out name target)
  if(TARGET ${target})
    set(${out} "${name}=$<TARGET_FILE:${target}>" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Defined once, here; tests in any directory require the fixture by its (global) name.
function(_qvx_add_wine_fixture)
  set(register)
  if(TARGET QuorvexSubstitute)
    set(register --register $<TARGET_FILE:QuorvexSubstitute>)
  endif()
  add_test(NAME qvx_wine_setup
           COMMAND bash ${QVX_WINEBED} --state ${QVX_WINEBED_STATE} setup ${register})
  add_test(NAME qvx_wine_cleanup
           COMMAND bash ${QVX_WINEBED} --state ${QVX_WINEBED_STATE} cleanup)
  # A cold template prefix takes about 20 s to create; later runs reuse it.
  set_tests_properties(qvx_wine_setup PROPERTIES FIXTURES_SETUP qvx_wine RUN_SERIAL TRUE TIMEOUT 600 LABELS wine)
  set_tests_properties(qvx_wine_cleanup PROPERTIES FIXTURES_CLEANUP qvx_wine RUN_SERIAL TRUE TIMEOUT 120 LABELS wine)
endfunction()

function(qvx_add_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "FRESH_AFTER" "NAME;TIMEOUT" "COMMAND;ARGS;ENVIRONMENT")
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "qvx_add_wine_test: NAME and COMMAND are required")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  list(POP_FRONT arg_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()

  _qvx_target_path_env(program_env QVX_PROGRAM_EXE QuorvexV3_SysTray)
  _qvx_target_path_env(substitute_env QVX_SUBSTITUTE_EXE QuorvexSubstitute)
  _qvx_target_path_env(probe_env QVX_CLIENT_PROBE_EXE QuorvexClientProbe)
  _qvx_target_path_env(driver_env QVX_DRIVER_EXE qvx_driver)
  _qvx_target_path_env(hook_env QVX_MENUHOOK_DLL qvx_menuhook)

  set(environment ${program_env} ${substitute_env} ${probe_env} ${driver_env} ${hook_env} ${arg_ENVIRONMENT})
  set(fresh)
  if(arg_FRESH_AFTER)
    set(fresh --fresh-after)
  endif()
  add_test(NAME ${arg_NAME}
           COMMAND bash ${QVX_WINEBED} --state ${QVX_WINEBED_STATE} run --timeout ${arg_TIMEOUT}
                   --name ${arg_NAME} ${fresh} -- ${program} ${arg_COMMAND} ${arg_ARGS})
  math(EXPR ctest_timeout "${arg_TIMEOUT} + 60")
  set_tests_properties(${arg_NAME} PROPERTIES
    FIXTURES_REQUIRED qvx_wine
    RUN_SERIAL TRUE
    TIMEOUT ${ctest_timeout}
    LABELS wine
    ENVIRONMENT "${environment}")
endfunction()

_qvx_add_wine_fixture()
