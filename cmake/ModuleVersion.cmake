# module_version(TARGET DESCRIPTION): gives a module DLL its version resource
# (common/module_version.rc.in), with the release's version, the description
# and the copyright line of LICENSE. The description is kept as the target's
# MODULE_DESCRIPTION, for the test that reads the resource back.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE MODULE_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" MODULE_AUTHORS "${MODULE_COPYRIGHT}")
string(REPLACE "." "," MODULE_VERSION_COMMAS "${VELMORA_VERSION}.0")

function(module_version target description)
  set(MODULE_NAME ${target})
  set(MODULE_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/common/module_version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_target_properties(${target} PROPERTIES MODULE_DESCRIPTION "${description}")
endfunction()
