# Every Lua test runs under a watchdog: a script that hangs fails after this
# many seconds, with a message that names what it was waiting for (see
# Host.Waiting in docs/development.md), well before CTest's own time-out.
set(LUA_TEST_WATCHDOG 180 CACHE STRING "Seconds a Lua test may run before the host's watchdog ends it")

# lua_test(NAME name SCRIPT file.lua [MODULE velmora|tarnic|path]
#          [RUNNER command...] [OPTIONS host-option...] [ARGS arg...]
#          [FIXTURES fixture...] [SKIP_REGULAR_EXPRESSION regex])
# Registers a Lua test script run in the stand-in host: the command is
#   scripts/run-lua OPTIONS MODULE SCRIPT ARGS
# or, with RUNNER (a script that prepares the run and then calls run-lua),
#   RUNNER OPTIONS [MODULE] SCRIPT ARGS
# FIXTURES names the test fixtures the run needs. It runs on every Wine
# (add_wine_test).
function(lua_test)
  cmake_parse_arguments(T "" "NAME;MODULE;SCRIPT;SKIP_REGULAR_EXPRESSION" "RUNNER;OPTIONS;ARGS;FIXTURES" ${ARGN})
  if(NOT T_RUNNER)
    set(T_RUNNER ${CMAKE_SOURCE_DIR}/scripts/run-lua)
    if(NOT T_MODULE)
      message(FATAL_ERROR "lua_test(${T_NAME}): MODULE is needed without a RUNNER")
    endif()
  endif()
  # The suite builds before it runs; each test only runs.
  add_wine_test(NAME ${T_NAME}
    COMMAND ${T_RUNNER} ${T_OPTIONS} ${T_MODULE} ${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT} ${T_ARGS}
    ENVIRONMENT RUN_LUA_NO_BUILD=1 RUN_LUA_WATCHDOG=${LUA_TEST_WATCHDOG})
  set_tests_properties(${WINE_TEST_NAMES} PROPERTIES TIMEOUT 600)
  if(T_FIXTURES)
    set_tests_properties(${WINE_TEST_NAMES} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  if(T_SKIP_REGULAR_EXPRESSION)
    set_tests_properties(${WINE_TEST_NAMES} PROPERTIES SKIP_REGULAR_EXPRESSION "${T_SKIP_REGULAR_EXPRESSION}")
  endif()
endfunction()
