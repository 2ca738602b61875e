# The libraries of one interface package, built the same way for this
# package and for the stand-ins of the ROS 2 packages it nests.

# Compile options every deliverable shares: position-independent code,
# default visibility (every exported call goes through the dynamic symbol
# table), IEEE floating point, and the build directory mapped out of
# __FILE__ so that messages show the generated file's own path.
function(talvoren_library_options target output_dir)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_STANDARD 11
    C_STANDARD_REQUIRED ON
    CXX_STANDARD 17
    CXX_STANDARD_REQUIRED ON)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wno-unused-parameter
    "-fmacro-prefix-map=${output_dir}/="
    "-fmacro-prefix-map=${CMAKE_BINARY_DIR}/=")
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# talvoren_family_library(PACKAGE p FAMILY f LIBRARY l OUTPUT_DIR d SOURCES_VAR v)
# Generates family f of package p below d and builds its sources (the .c
# and .cpp files among them) into the shared library <p>__<l>, whose
# public include directory is d/<f dir>; sets v to the generated sources.
# The library's own links are left to the caller.
function(talvoren_family_library)
  cmake_parse_arguments(ARG "" "PACKAGE;FAMILY;LIBRARY;OUTPUT_DIR;SOURCES_VAR" "" ${ARGN})
  talvoren_generate(PACKAGE ${ARG_PACKAGE} FAMILY ${ARG_FAMILY} OUTPUT_DIR ${ARG_OUTPUT_DIR} OUT_VAR files)
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.(c|cpp)$")
  set(target ${ARG_PACKAGE}__${ARG_LIBRARY})
  add_library(${target} SHARED ${sources})
  # headers that other targets include are generated with the sources
  add_custom_target(${target}__generated DEPENDS ${files})
  add_dependencies(${target} ${target}__generated)
  target_include_directories(${target} PUBLIC ${ARG_OUTPUT_DIR}/${ARG_FAMILY})
  talvoren_library_options(${target} ${ARG_OUTPUT_DIR})
  if(ARG_SOURCES_VAR)
    set(${ARG_SOURCES_VAR} ${sources} PARENT_SCOPE)
  endif()
endfunction()

# talvoren_generator_c_library(PACKAGE p OUTPUT_DIR d DEPENDS pkgs...)
# Library <p>__rosidl_generator_c with the C structures and functions.
function(talvoren_generator_c_library)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "DEPENDS" ${ARGN})
  talvoren_family_library(PACKAGE ${ARG_PACKAGE} FAMILY rosidl_generator_c LIBRARY rosidl_generator_c
    OUTPUT_DIR ${ARG_OUTPUT_DIR})
  set(target ${ARG_PACKAGE}__rosidl_generator_c)
  target_link_libraries(${target} PUBLIC rosidl_runtime_c rcutils)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(${target} PUBLIC ${dep}__rosidl_generator_c)
  endforeach()
endfunction()

# talvoren_test_registry_library(PACKAGE p OUTPUT_DIR d DEPENDS pkgs...)
# Static library with the test table and fill functions of the package.
function(talvoren_test_registry_library)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "DEPENDS" ${ARGN})
  talvoren_generate(PACKAGE ${ARG_PACKAGE} FAMILY test_registry OUTPUT_DIR ${ARG_OUTPUT_DIR} OUT_VAR files)
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.c$")
  set(target ${ARG_PACKAGE}__test_registry)
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 11)
  target_include_directories(${target} PUBLIC ${ARG_OUTPUT_DIR}/test_registry)
  target_link_libraries(${target} PUBLIC ${ARG_PACKAGE}__rosidl_generator_c test_support)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(${target} PUBLIC ${dep}__test_registry)
  endforeach()
endfunction()
