# The C++ message classes of an interface package: generated headers only,
# offered as the INTERFACE target <package>__cpp_classes that the C++
# libraries compile them from.

find_path(rosidl_runtime_cpp_INCLUDE_DIR
  NAMES rosidl_runtime_cpp/message_initialization.hpp
  PATH_SUFFIXES rosidl_runtime_cpp REQUIRED)
add_library(rosidl_runtime_cpp INTERFACE)
target_include_directories(rosidl_runtime_cpp INTERFACE ${rosidl_runtime_cpp_INCLUDE_DIR})
target_link_libraries(rosidl_runtime_cpp INTERFACE rosidl_runtime_c)

# talvoren_cpp_classes(PACKAGE p OUTPUT_DIR d DEPENDS pkgs...)
# Generates the class headers of package p below d/typesupport_introspection_cpp
# (<p>/<kind>/<iface>.hpp and <p>/<kind>/detail/<iface>__struct.hpp) and
# adds <p>__cpp_classes: that include directory, the generation step, and
# the classes of the packages whose types p nests (action_msgs as well when
# p has actions, whose action types name its cancel service and status
# message). The generated headers are listed in the global property
# TALVOREN_CPP_CLASS_HEADERS_<p>.
function(talvoren_cpp_classes)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "DEPENDS" ${ARGN})
  talvoren_generate(PACKAGE ${ARG_PACKAGE} FAMILY message_classes_cpp OUTPUT_DIR ${ARG_OUTPUT_DIR} OUT_VAR files)
  set(target ${ARG_PACKAGE}__cpp_classes)
  add_custom_target(${target}__generated DEPENDS ${files})
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}__generated)
  target_include_directories(${target} INTERFACE ${ARG_OUTPUT_DIR}/typesupport_introspection_cpp)
  target_compile_features(${target} INTERFACE cxx_std_17)
  target_link_libraries(${target} INTERFACE rosidl_runtime_cpp)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(${target} INTERFACE ${dep}__cpp_classes)
  endforeach()
  set(actions ${files})
  list(FILTER actions INCLUDE REGEX "/typesupport_introspection_cpp/${ARG_PACKAGE}/action/")
  if(actions AND NOT "action_msgs" IN_LIST ARG_DEPENDS)
    target_link_libraries(${target} INTERFACE action_msgs__cpp_classes)
  endif()
  set_property(GLOBAL PROPERTY TALVOREN_CPP_CLASS_HEADERS_${ARG_PACKAGE} ${files})
endfunction()
