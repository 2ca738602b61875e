# The ROS 2 runtime libraries that Debian packages, as imported targets.
# (Their own CMake package files expect an ament workspace, so they are
# located directly.)

function(_talvoren_import_library target header_dir library)
  find_path(${target}_INCLUDE_DIR NAMES ${header_dir} PATHS /usr/include PATH_SUFFIXES ${ARGN} REQUIRED)
  find_library(${target}_LIBRARY NAMES ${library} REQUIRED)
  add_library(${target} SHARED IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${${target}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${${target}_INCLUDE_DIR})
endfunction()

_talvoren_import_library(rcutils rcutils/allocator.h rcutils rcutils)
_talvoren_import_library(rosidl_runtime_c rosidl_runtime_c/string.h rosidl_runtime_c rosidl_runtime_c)
find_path(rosidl_typesupport_interface_INCLUDE_DIR
  NAMES rosidl_typesupport_interface/macros.h
  PATH_SUFFIXES rosidl_typesupport_interface REQUIRED)
set_property(TARGET rosidl_runtime_c APPEND PROPERTY
  INTERFACE_INCLUDE_DIRECTORIES ${rosidl_typesupport_interface_INCLUDE_DIR})
set_property(TARGET rosidl_runtime_c APPEND PROPERTY INTERFACE_LINK_LIBRARIES rcutils)
