# The C type support dispatch of an interface package, and the stand-in for
# ROS 2's rosidl_typesupport_c library that resolves its handles.

# talvoren_standin_rosidl_typesupport_c(LIBRARY_DIRS dirs...)
# librosidl_typesupport_c.so: the dispatch identifier and the message and
# service dispatch functions, which load lib<package>__<implementation>.so
# with the dynamic loader. The loader searches LD_LIBRARY_PATH, then the
# library's own RUNPATH, which in the build tree lists LIBRARY_DIRS (where
# the implementation libraries are built), then the system directories.
function(talvoren_standin_rosidl_typesupport_c)
  cmake_parse_arguments(ARG "" "" "LIBRARY_DIRS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/standins/rosidl_typesupport_c)
  set(target rosidl_typesupport_c)
  add_library(${target} SHARED ${dir}/src/type_support_dispatch.c)
  target_include_directories(${target} PUBLIC ${dir}/include)
  target_link_libraries(${target} PUBLIC rosidl_runtime_c PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${ARG_LIBRARY_DIRS}")
  talvoren_library_options(${target} ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# talvoren_typesupport_c_library(PACKAGE p OUTPUT_DIR d)
# Library <p>__rosidl_typesupport_c: the dispatch handles of every message
# structure and service type with their type support maps, and the action
# type support records. It links against no implementation library; a
# package with actions links against the dispatch library of action_msgs.
function(talvoren_typesupport_c_library)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "" ${ARGN})
  talvoren_family_library(PACKAGE ${ARG_PACKAGE} FAMILY typesupport_c LIBRARY rosidl_typesupport_c
    OUTPUT_DIR ${ARG_OUTPUT_DIR} SOURCES_VAR sources)
  set(target ${ARG_PACKAGE}__rosidl_typesupport_c)
  target_link_libraries(${target} PUBLIC rosidl_typesupport_c rosidl_runtime_c)
  set(actions ${sources})
  list(FILTER actions INCLUDE REGEX "/typesupport_c/${ARG_PACKAGE}/action/")
  if(actions)
    target_link_libraries(${target} PUBLIC action_msgs__rosidl_typesupport_c)
  endif()
endfunction()
