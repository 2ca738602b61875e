# The C CDR type support of an interface package (Fast-CDR), and the
# stand-ins for ROS 2's rosidl_typesupport_fastrtps_c identifier library and
# rosidl_typesupport_fastrtps_cpp callbacks records that it builds on.

find_package(fastcdr REQUIRED)

option(TALVOREN_FUZZ "Build the libFuzzer target of the C CDR deserializers (needs clang)" OFF)

set(TALVOREN_FASTRTPS_C_RUNTIME_DIR ${PROJECT_SOURCE_DIR}/runtime)

# The load-time initializer walks the interface files in the order the
# package lists them: regenerate when that list changes.
set_property(GLOBAL APPEND PROPERTY TALVOREN_DEFINITION_FILES ${PROJECT_SOURCE_DIR}/interface_files.txt)

# talvoren_standin_rosidl_typesupport_fastrtps_c()
# librosidl_typesupport_fastrtps_c.so, which exports the implementation
# identifier, and the header-only target with the layouts of the CDR
# callbacks records (rosidl_typesupport_fastrtps_cpp/*_type_support.h).
function(talvoren_standin_rosidl_typesupport_fastrtps_c)
  set(dir ${PROJECT_SOURCE_DIR}/standins)
  add_library(rosidl_typesupport_fastrtps_c SHARED ${dir}/rosidl_typesupport_fastrtps_c/src/identifier.c)
  target_include_directories(rosidl_typesupport_fastrtps_c PUBLIC ${dir}/rosidl_typesupport_fastrtps_c/include)
  talvoren_library_options(rosidl_typesupport_fastrtps_c ${CMAKE_CURRENT_BINARY_DIR})

  add_library(rosidl_typesupport_fastrtps_cpp_headers INTERFACE)
  target_include_directories(rosidl_typesupport_fastrtps_cpp_headers INTERFACE
    ${dir}/rosidl_typesupport_fastrtps_cpp/include)
  target_link_libraries(rosidl_typesupport_fastrtps_cpp_headers INTERFACE rosidl_runtime_c fastcdr)
endfunction()

# talvoren_typesupport_fastrtps_c_library(PACKAGE p OUTPUT_DIR d DEPENDS pkgs...)
# Library <p>__rosidl_typesupport_fastrtps_c: CDR serializers, sizes,
# callbacks records and handle getters of every structure. It calls the
# package's C sequence functions and the getters and size functions of the
# nested packages' C CDR libraries. Only the getters and the size functions
# are exported (the version script keeps inline code of Fast-CDR and the
# standard library out of the dynamic symbol table); they keep default
# visibility, so every call between them goes through that table.
function(talvoren_typesupport_fastrtps_c_library)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "DEPENDS" ${ARGN})
  talvoren_family_library(PACKAGE ${ARG_PACKAGE} FAMILY typesupport_fastrtps_c
    LIBRARY rosidl_typesupport_fastrtps_c OUTPUT_DIR ${ARG_OUTPUT_DIR} SOURCES_VAR sources)
  set(target ${ARG_PACKAGE}__rosidl_typesupport_fastrtps_c)
  target_sources(${target} PRIVATE ${TALVOREN_FASTRTPS_C_RUNTIME_DIR}/typesupport_fastrtps_c/cdr_members.cpp)
  target_include_directories(${target} PRIVATE ${TALVOREN_FASTRTPS_C_RUNTIME_DIR})
  target_link_libraries(${target} PUBLIC
    ${ARG_PACKAGE}__rosidl_generator_c rosidl_typesupport_fastrtps_c rosidl_typesupport_fastrtps_cpp_headers
    fastcdr rosidl_runtime_c)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(${target} PUBLIC ${dep}__rosidl_typesupport_fastrtps_c ${dep}__rosidl_generator_c)
  endforeach()

  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(WRITE ${version_script}
    "{\n  global:\n"
    "    rosidl_typesupport_fastrtps_c__get_message_type_support_handle__${ARG_PACKAGE}__*;\n"
    "    rosidl_typesupport_fastrtps_c__get_service_type_support_handle__${ARG_PACKAGE}__*;\n"
    "    get_serialized_size_${ARG_PACKAGE}__*;\n"
    "    max_serialized_size_${ARG_PACKAGE}__*;\n"
    "  local:\n    *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${version_script} -Wl,--as-needed)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})

  # what the fuzzer configuration compiles into one instrumented program
  set_property(GLOBAL APPEND PROPERTY TALVOREN_FASTRTPS_C_PACKAGES ${ARG_PACKAGE})
  set_property(GLOBAL PROPERTY TALVOREN_FASTRTPS_C_SOURCES_${ARG_PACKAGE}
    ${sources} ${TALVOREN_FASTRTPS_C_RUNTIME_DIR}/typesupport_fastrtps_c/cdr_members.cpp)
  set_property(GLOBAL PROPERTY TALVOREN_FASTRTPS_C_INCLUDE_${ARG_PACKAGE} ${ARG_OUTPUT_DIR}/typesupport_fastrtps_c)
endfunction()
