# The C++ introspection support of an interface package, and the stand-in
# for ROS 2's rosidl_typesupport_introspection_cpp library that it links
# against.

# talvoren_standin_rosidl_typesupport_introspection_cpp()
# librosidl_typesupport_introspection_cpp.so: Debian's static archive (taken
# from the .deb by scripts/setup.sh) linked in whole into one shared
# library, so that every process holds one definition of the identifier;
# the extracted headers come with it (they include the C introspection
# headers and rosidl_runtime_cpp's).
function(talvoren_standin_rosidl_typesupport_introspection_cpp)
  set(archive ${TALVOREN_INTROSPECTION_DEPS_DIR}/lib/librosidl_typesupport_introspection_cpp.a)
  if(NOT EXISTS ${archive})
    message(FATAL_ERROR "${archive} is missing: run scripts/setup.sh")
  endif()
  add_library(rosidl_typesupport_introspection_cpp__archive STATIC IMPORTED)
  set_target_properties(rosidl_typesupport_introspection_cpp__archive PROPERTIES IMPORTED_LOCATION ${archive})

  set(target rosidl_typesupport_introspection_cpp)
  add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/standins/rosidl_typesupport_introspection_cpp/library.cpp)
  target_link_libraries(${target}
    PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,rosidl_typesupport_introspection_cpp__archive>"
    PUBLIC rosidl_runtime_cpp rosidl_runtime_c)
  target_include_directories(${target} PUBLIC
    ${TALVOREN_INTROSPECTION_DEPS_DIR}/include/rosidl_typesupport_introspection_cpp
    ${TALVOREN_INTROSPECTION_DEPS_DIR}/include/rosidl_typesupport_introspection_c)
  talvoren_library_options(${target} ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# talvoren_typesupport_introspection_cpp_library(PACKAGE p OUTPUT_DIR d DEPENDS pkgs...)
# Library <p>__rosidl_typesupport_introspection_cpp: member tables, init and
# fini entries, vector accessors and handle getters of every C++ class,
# compiled from the package's class headers; it calls the template handle
# getters of the nested packages' C++ introspection libraries and links
# against no other library of the package. The version script exports the
# package's entries and getters only (not the inline code of the standard
# library); they keep default visibility, so every call between them goes
# through the dynamic symbol table.
function(talvoren_typesupport_introspection_cpp_library)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "DEPENDS" ${ARGN})
  talvoren_family_library(PACKAGE ${ARG_PACKAGE} FAMILY typesupport_introspection_cpp
    LIBRARY rosidl_typesupport_introspection_cpp OUTPUT_DIR ${ARG_OUTPUT_DIR})
  set(target ${ARG_PACKAGE}__rosidl_typesupport_introspection_cpp)
  target_link_libraries(${target} PUBLIC
    ${ARG_PACKAGE}__cpp_classes rosidl_typesupport_introspection_cpp rosidl_runtime_c)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(${target} PUBLIC ${dep}__rosidl_typesupport_introspection_cpp)
  endforeach()

  # Patterns on the mangled names: <length><package> is how the package's
  # namespace is encoded, 36rosidl_typesupport_introspection_cpp the
  # implementation's namespace, and the template getters are the two
  # function templates specialized on a type of the package.
  string(LENGTH ${ARG_PACKAGE} length)
  set(ns ${length}${ARG_PACKAGE})
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(WRITE ${version_script}
    "{\n  global:\n"
    "    _ZN${ns}*36rosidl_typesupport_introspection_cpp*;\n"
    "    _ZN36rosidl_typesupport_introspection_cpp31get_message_type_support_handleIN${ns}*;\n"
    "    _ZN36rosidl_typesupport_introspection_cpp31get_service_type_support_handleIN${ns}*;\n"
    "    rosidl_typesupport_introspection_cpp__get_message_type_support_handle__${ARG_PACKAGE}__*;\n"
    "    rosidl_typesupport_introspection_cpp__get_service_type_support_handle__${ARG_PACKAGE}__*;\n"
    "  local:\n    *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${version_script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})
endfunction()
