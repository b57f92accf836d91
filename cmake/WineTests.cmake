# Every Windows test runs on each Wine of VELMORA_TEST_WINES, registered once
# per Wine as NAME@wineN with WINE_VERSION=N in its environment. A lock per
# Wine lets one test of a Wine run at a time, so `ctest -j 2` runs the two
# Wines side by side, each one test after another as on its own. A command
# word holding "<scratch>" gets the scratch folder of that Wine there: two
# Wines running the same test never share a folder.
set(VELMORA_TEST_WINES 8 10 CACHE STRING "The Wines every Windows test runs on")

# add_wine_test(NAME name COMMAND command... [ENVIRONMENT var=value...])
# Sets WINE_TEST_NAMES, in the caller, to the names it registered.
function(add_wine_test)
  cmake_parse_arguments(T "" "NAME" "COMMAND;ENVIRONMENT" ${ARGN})
  set(names)
  foreach(version ${VELMORA_TEST_WINES})
    set(name ${T_NAME}@wine${version})
    string(REPLACE "<scratch>" "${CMAKE_BINARY_DIR}/scratch/wine${version}" command "${T_COMMAND}")
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "WINE_VERSION=${version};${T_ENVIRONMENT}"
                                            RESOURCE_LOCK wine${version})
    list(APPEND names ${name})
  endforeach()
  set(WINE_TEST_NAMES ${names} PARENT_SCOPE)
endfunction()
