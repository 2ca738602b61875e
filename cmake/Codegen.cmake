# Builds the generator while configuring (its outputs must be known before
# the build starts) and offers talvoren_generate(), which runs it for one
# package and one family of sources.

set(CODEGEN_SOURCE_DIR ${PROJECT_SOURCE_DIR}/generator)
set(CODEGEN_BINARY_DIR ${CMAKE_BINARY_DIR}/codegen)
set(CODEGEN ${CODEGEN_BINARY_DIR}/rosidl_codegen)

file(GLOB_RECURSE _codegen_sources CONFIGURE_DEPENDS
  ${CODEGEN_SOURCE_DIR}/src/*.cpp ${CODEGEN_SOURCE_DIR}/src/*.hpp ${CODEGEN_SOURCE_DIR}/CMakeLists.txt)
# An edit to the generator re-runs the configuration, which rebuilds it.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_codegen_sources})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CODEGEN_SOURCE_DIR} -B ${CODEGEN_BINARY_DIR} -G Ninja
          -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release
  OUTPUT_QUIET RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "configuring the generator failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${CODEGEN_BINARY_DIR} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "building the generator failed")
endif()

# Every interface package the generator knows: NAME=DIR arguments, filled
# by talvoren_register_package().
set_property(GLOBAL PROPERTY TALVOREN_PACKAGE_ARGS "")
set_property(GLOBAL PROPERTY TALVOREN_DEFINITION_FILES "")

function(talvoren_register_package name dir)
  file(GLOB _defs CONFIGURE_DEPENDS ${dir}/msg/*.msg ${dir}/srv/*.srv ${dir}/action/*.action)
  set_property(GLOBAL APPEND PROPERTY TALVOREN_PACKAGE_ARGS --package ${name}=${dir})
  set_property(GLOBAL APPEND PROPERTY TALVOREN_DEFINITION_FILES ${_defs})
endfunction()

# talvoren_generate(PACKAGE p FAMILY f OUTPUT_DIR d OUT_VAR v)
# Sets v to the list of files the family writes for the package below d,
# and adds the command that writes them.
function(talvoren_generate)
  cmake_parse_arguments(ARG "" "PACKAGE;FAMILY;OUTPUT_DIR;OUT_VAR" "" ${ARGN})
  get_property(_pkgs GLOBAL PROPERTY TALVOREN_PACKAGE_ARGS)
  get_property(_defs GLOBAL PROPERTY TALVOREN_DEFINITION_FILES)
  set(_cmd ${CODEGEN} ${_pkgs} --generate ${ARG_PACKAGE} --emit ${ARG_FAMILY})
  execute_process(COMMAND ${_cmd} --list
    OUTPUT_VARIABLE _list ERROR_VARIABLE _err RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${_err}")
  endif()
  string(REPLACE "\n" ";" _list "${_list}")
  list(FILTER _list EXCLUDE REGEX "^$")
  list(TRANSFORM _list PREPEND ${ARG_OUTPUT_DIR}/)
  add_custom_command(
    OUTPUT ${_list}
    COMMAND ${_cmd} --output ${ARG_OUTPUT_DIR}
    DEPENDS ${CODEGEN} ${_defs}
    COMMENT "Generating ${ARG_FAMILY} sources of ${ARG_PACKAGE}"
    VERBATIM)
  set(${ARG_OUT_VAR} ${_list} PARENT_SCOPE)
endfunction()
