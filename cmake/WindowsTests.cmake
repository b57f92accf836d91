# windows_test(NAME name PROGRAM target [PATHS path...] [TIMEOUT seconds])
# Registers a Windows test program run under the project's Wine prefix by
# tests/run-windows-test.sh: its first argument is a scratch folder of its
# own, made empty before each run, and then PATHS, all in Windows form; on
# every Wine (add_wine_test).
function(windows_test)
  cmake_parse_arguments(T "" "NAME;PROGRAM;TIMEOUT" "PATHS" ${ARGN})
  add_wine_test(NAME ${T_NAME}
                COMMAND ${CMAKE_SOURCE_DIR}/tests/run-windows-test.sh $<TARGET_FILE:${T_PROGRAM}>
                        <scratch>/${T_PROGRAM} ${T_PATHS})
  if(T_TIMEOUT)
    set_tests_properties(${WINE_TEST_NAMES} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()
