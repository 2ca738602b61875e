# The C++ CDR type support of an interface package (Fast-CDR), and the
# stand-in for ROS 2's rosidl_typesupport_fastrtps_cpp library: its
# identifier and the headers with the callbacks records and the handle
# getter templates.

set(TALVOREN_FASTRTPS_CPP_RUNTIME_DIR ${PROJECT_SOURCE_DIR}/runtime)

# talvoren_standin_rosidl_typesupport_fastrtps_cpp()
# librosidl_typesupport_fastrtps_cpp.so, which exports the implementation
# identifier rosidl_typesupport_fastrtps_cpp::typesupport_identifier; its
# headers are those of rosidl_typesupport_fastrtps_cpp_headers.
function(talvoren_standin_rosidl_typesupport_fastrtps_cpp)
  set(dir ${PROJECT_SOURCE_DIR}/standins/rosidl_typesupport_fastrtps_cpp)
  add_library(rosidl_typesupport_fastrtps_cpp SHARED ${dir}/src/identifier.cpp)
  target_link_libraries(rosidl_typesupport_fastrtps_cpp PUBLIC rosidl_typesupport_fastrtps_cpp_headers)
  talvoren_library_options(rosidl_typesupport_fastrtps_cpp ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# talvoren_typesupport_fastrtps_cpp_library(PACKAGE p OUTPUT_DIR d DEPENDS pkgs...)
# Library <p>__rosidl_typesupport_fastrtps_cpp: the CDR functions of every
# C++ message class (compiled in from the header-only <p>__cpp_classes),
# their callbacks records, handles and getters. It calls the C++ CDR
# functions of the nested packages' libraries. Only the package's CDR
# functions and getters are exported (the version script keeps inline code of
# Fast-CDR, the classes and the standard library out of the dynamic symbol
# table); they keep default visibility, so every call between them goes
# through that table.
function(talvoren_typesupport_fastrtps_cpp_library)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "DEPENDS" ${ARGN})
  set(pkg ${ARG_PACKAGE})
  talvoren_family_library(PACKAGE ${pkg} FAMILY typesupport_fastrtps_cpp
    LIBRARY rosidl_typesupport_fastrtps_cpp OUTPUT_DIR ${ARG_OUTPUT_DIR} SOURCES_VAR sources)
  set(target ${pkg}__rosidl_typesupport_fastrtps_cpp)
  target_sources(${target} PRIVATE ${TALVOREN_FASTRTPS_CPP_RUNTIME_DIR}/typesupport_fastrtps_cpp/cdr_members.cpp)
  target_include_directories(${target} PRIVATE ${TALVOREN_FASTRTPS_CPP_RUNTIME_DIR})
  target_link_libraries(${target} PUBLIC
    ${pkg}__cpp_classes rosidl_typesupport_fastrtps_cpp fastcdr rosidl_runtime_c)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(${target} PUBLIC ${dep}__rosidl_typesupport_fastrtps_cpp)
  endforeach()

  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(WRITE ${version_script}
    "{\n  global:\n"
    "    extern \"C++\" {\n"
    "      ${pkg}::*::typesupport_fastrtps_cpp::*;\n"
    "      *rosidl_typesupport_fastrtps_cpp::get_message_type_support_handle*;\n"
    "      *rosidl_typesupport_fastrtps_cpp::get_service_type_support_handle*;\n"
    "    };\n"
    "    rosidl_typesupport_fastrtps_cpp__get_message_type_support_handle__${pkg}__*;\n"
    "    rosidl_typesupport_fastrtps_cpp__get_service_type_support_handle__${pkg}__*;\n"
    "  local:\n    *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${version_script} -Wl,--as-needed)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})

  # what the fuzzer configuration compiles into one instrumented program
  set_property(GLOBAL PROPERTY TALVOREN_FASTRTPS_CPP_SOURCES_${pkg}
    ${sources} ${TALVOREN_FASTRTPS_CPP_RUNTIME_DIR}/typesupport_fastrtps_cpp/cdr_members.cpp)
endfunction()
