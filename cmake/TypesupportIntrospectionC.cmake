# The C introspection support of an interface package, and the stand-in for
# ROS 2's rosidl_typesupport_introspection_c library that it links against.

set(TALVOREN_INTROSPECTION_DEPS_DIR ${PROJECT_SOURCE_DIR}/.deps/rosidl_typesupport_introspection)

# talvoren_standin_rosidl_typesupport_introspection_c()
# librosidl_typesupport_introspection_c.so: Debian's static archive (taken
# from the .deb by scripts/setup.sh) linked in whole into one shared library,
# so that every process holds one definition of the identifier however many
# introspection libraries it loads; the extracted headers come with it.
function(talvoren_standin_rosidl_typesupport_introspection_c)
  set(archive ${TALVOREN_INTROSPECTION_DEPS_DIR}/lib/librosidl_typesupport_introspection_c.a)
  if(NOT EXISTS ${archive})
    message(FATAL_ERROR "${archive} is missing: run scripts/setup.sh")
  endif()
  add_library(rosidl_typesupport_introspection_c__archive STATIC IMPORTED)
  set_target_properties(rosidl_typesupport_introspection_c__archive PROPERTIES IMPORTED_LOCATION ${archive})

  set(target rosidl_typesupport_introspection_c)
  add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/standins/rosidl_typesupport_introspection_c/library.c)
  target_link_libraries(${target}
    PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,rosidl_typesupport_introspection_c__archive>"
    PUBLIC rosidl_runtime_c)
  target_include_directories(${target} PUBLIC
    ${TALVOREN_INTROSPECTION_DEPS_DIR}/include/rosidl_typesupport_introspection_c)
  talvoren_library_options(${target} ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# talvoren_typesupport_introspection_c_library(PACKAGE p OUTPUT_DIR d DEPENDS pkgs...)
# Library <p>__rosidl_typesupport_introspection_c: member tables, init and
# fini entries, sequence accessors and handle getters of every structure.
# It calls the package's C functions and the handle getters of the nested
# packages' introspection libraries.
function(talvoren_typesupport_introspection_c_library)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "DEPENDS" ${ARGN})
  talvoren_family_library(PACKAGE ${ARG_PACKAGE} FAMILY typesupport_introspection_c
    LIBRARY rosidl_typesupport_introspection_c OUTPUT_DIR ${ARG_OUTPUT_DIR})
  set(target ${ARG_PACKAGE}__rosidl_typesupport_introspection_c)
  target_link_libraries(${target} PUBLIC
    ${ARG_PACKAGE}__rosidl_generator_c rosidl_typesupport_introspection_c rosidl_runtime_c)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(${target} PUBLIC ${dep}__rosidl_typesupport_introspection_c ${dep}__rosidl_generator_c)
  endforeach()
endfunction()
