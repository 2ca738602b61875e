# The Python extension module of an interface package, which Python client
# libraries import to reach the package's C side through capsules.

# Python3_EXECUTABLE and Python3::Module: see GeneratorPy.cmake.

# The file name ends in the extension suffix of the interpreter the build
# uses (".cpython-311-x86_64-linux-gnu.so" with Debian's Python 3.11), asked
# of that interpreter rather than written down.
function(_talvoren_python_extension_suffix out_var)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -c "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX'))"
    OUTPUT_VARIABLE suffix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR suffix STREQUAL "")
    message(FATAL_ERROR "${Python3_EXECUTABLE} does not report its extension suffix")
  endif()
  set(${out_var} ${suffix} PARENT_SCOPE)
endfunction()

# talvoren_python_module(PACKAGE p OUTPUT_DIR d)
# Module <p>_s__rosidl_typesupport_introspection_c, generated and built into
# d/rosidl_generator_py/<p>/, beside the package's Python message packages,
# so that it imports as <p>.<p>_s__rosidl_typesupport_introspection_c. It
# links against the package's Python conversion, C message and dispatch
# libraries and not against libpython (the importing interpreter supplies
# the C API); its version script exports the initialization function and
# the registrations only.
function(talvoren_python_module)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTPUT_DIR" "" ${ARGN})
  set(pkg ${ARG_PACKAGE})
  talvoren_generate(PACKAGE ${pkg} FAMILY python_module OUTPUT_DIR ${ARG_OUTPUT_DIR} OUT_VAR files)
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.c$")
  set(version_script ${files})
  list(FILTER version_script INCLUDE REGEX "\\.map$")
  _talvoren_python_extension_suffix(suffix)

  set(target ${pkg}_s__rosidl_typesupport_introspection_c)
  add_library(${target} MODULE ${sources})
  add_custom_target(${target}__generated DEPENDS ${files})
  add_dependencies(${target} ${target}__generated
    ${pkg}__rosidl_generator_c__generated ${pkg}__rosidl_typesupport_c__generated)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ${suffix}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}/rosidl_generator_py/${pkg}
    POSITION_INDEPENDENT_CODE ON
    C_STANDARD 11
    C_STANDARD_REQUIRED ON
    LINK_DEPENDS ${version_script})
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wno-unused-parameter
    "-fmacro-prefix-map=${ARG_OUTPUT_DIR}/="
    "-fmacro-prefix-map=${CMAKE_BINARY_DIR}/=")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${version_script}")
  # Python3::Module gives the headers only: the symbols of the C API stay
  # undefined until the interpreter loads the module.
  target_link_libraries(${target} PRIVATE Python3::Module
    ${pkg}__rosidl_generator_py ${pkg}__rosidl_generator_c ${pkg}__rosidl_typesupport_c)
endfunction()

# talvoren_python_setup_script(OUTPUT file)
# A shell script to source, as a ROS 2 workspace's setup script is sourced,
# that puts the Python packages of the build tree (this package with its
# extension module, and the stand-in packages) on PYTHONPATH. The libraries
# need no search path: the module's run path finds them in the build tree.
function(talvoren_python_setup_script)
  cmake_parse_arguments(ARG "" "OUTPUT" "" ${ARGN})
  get_property(python_path GLOBAL PROPERTY TALVOREN_PYTHON_PATH)
  string(REPLACE ";" ":" python_path "${python_path}")
  file(CONFIGURE OUTPUT ${ARG_OUTPUT} @ONLY CONTENT
"# Generated: puts the Python packages of this build tree on PYTHONPATH.
#   . @ARG_OUTPUT@
export PYTHONPATH=\"@python_path@\${PYTHONPATH:+:\$PYTHONPATH}\"
")
endfunction()
