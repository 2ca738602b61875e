# The Python conversion library of an interface package
# (lib<package>__rosidl_generator_py) and the stand-in Python message
# classes it converts.
#
# Python: the headers of the interpreter found here (Debian's
# /usr/bin/python3 unless Python3_EXECUTABLE says otherwise; another
# interpreter may come first on PATH). Nothing links libpython: the
# interpreter that loads a library supplies the C API, so the libraries are
# linked with the interpreter's symbols left undefined.

if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Python interpreter whose headers the build uses")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module)
message(STATUS "Python converters: ${Python3_EXECUTABLE} (${Python3_VERSION}), headers ${Python3_INCLUDE_DIRS}")

set(TALVOREN_GENERATOR_PY_RUNTIME_DIR ${PROJECT_SOURCE_DIR}/runtime)

# Directories to put on sys.path to import every package's Python classes.
set_property(GLOBAL PROPERTY TALVOREN_PYTHON_PATH "")

# talvoren_generator_py_library(PACKAGE p OUTPUT_DIR d DEPENDS pkgs...)
# Library <p>__rosidl_generator_py: the two converters of every structure
# (sources under d/rosidl_generator_py/<p>/<kind>/), linked against the
# package's C message library and the nested packages' C message and Python
# conversion libraries. Only the converters are exported (the version script
# keeps the helpers local); they keep default visibility, so every call
# between converters goes through the dynamic symbol table. The Python
# classes are generated beside the sources, under d/rosidl_generator_py/<p>/.
function(talvoren_generator_py_library)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "DEPENDS" ${ARGN})
  talvoren_family_library(PACKAGE ${ARG_PACKAGE} FAMILY rosidl_generator_py LIBRARY rosidl_generator_py
    OUTPUT_DIR ${ARG_OUTPUT_DIR})
  set(target ${ARG_PACKAGE}__rosidl_generator_py)
  target_sources(${target} PRIVATE ${TALVOREN_GENERATOR_PY_RUNTIME_DIR}/rosidl_generator_py/py_members.c)
  target_include_directories(${target} PRIVATE ${TALVOREN_GENERATOR_PY_RUNTIME_DIR} ${Python3_INCLUDE_DIRS})
  target_link_libraries(${target} PUBLIC ${ARG_PACKAGE}__rosidl_generator_c rosidl_runtime_c)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(${target} PUBLIC ${dep}__rosidl_generator_py ${dep}__rosidl_generator_c)
  endforeach()

  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(WRITE ${version_script}
    "{\n  global:\n"
    "    ${ARG_PACKAGE}__*__convert_from_py;\n"
    "    ${ARG_PACKAGE}__*__convert_to_py;\n"
    "  local:\n    *;\n};\n")
  # -z undefs (after the shared --no-undefined) leaves the Python C API to
  # the loading interpreter.
  target_link_options(${target} PRIVATE -Wl,--version-script=${version_script} -Wl,-z,undefs)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})

  talvoren_generate(PACKAGE ${ARG_PACKAGE} FAMILY python_classes OUTPUT_DIR ${ARG_OUTPUT_DIR} OUT_VAR classes)
  add_custom_target(${ARG_PACKAGE}__python_classes ALL DEPENDS ${classes})
  add_dependencies(${target} ${ARG_PACKAGE}__python_classes)
  set_property(GLOBAL APPEND PROPERTY TALVOREN_PYTHON_PATH ${ARG_OUTPUT_DIR}/rosidl_generator_py)
endfunction()
