// One emitter per deliverable family. Each writes, for one package, every
// generated source file of its family into the output set, at the path the
// build expects (relative to the output root).
#pragma once

#include <string>
#include <vector>

#include "emit/output_set.hpp"
#include "model/model.hpp"

namespace codegen {

using Emitter = void (*)(const Universe& universe, const Package& package, OutputSet& out);

struct EmitterEntry {
  const char* name;
  Emitter emit;
};

// The C message structures and their functions (rosidl_generator_c/).
void emit_generator_c(const Universe& universe, const Package& package, OutputSet& out);
// A table of every structure, for the test suites (test_registry/).
void emit_test_registry(const Universe& universe, const Package& package, OutputSet& out);
// The C introspection support (typesupport_introspection_c/).
void emit_typesupport_introspection_c(const Universe& universe, const Package& package, OutputSet& out);
// The C layout of every member, for the introspection tests (introspection_c_test/).
void emit_introspection_c_test_layout(const Universe& universe, const Package& package, OutputSet& out);
// The C type support dispatch (typesupport_c/).
void emit_typesupport_c(const Universe& universe, const Package& package, OutputSet& out);
// The C CDR type support (typesupport_fastrtps_c/).
void emit_typesupport_fastrtps_c(const Universe& universe, const Package& package, OutputSet& out);
// The Python extension module and its version script (rosidl_generator_py/<package>/).
void emit_python_module(const Universe& universe, const Package& package, OutputSet& out);

// The C++ message classes (typesupport_introspection_cpp/, headers only).
void emit_message_classes_cpp(const Universe& universe, const Package& package, OutputSet& out);
// The Python converters (rosidl_generator_py/<pkg>/<kind>/_<iface>_s.c).
void emit_rosidl_generator_py(const Universe& universe, const Package& package, OutputSet& out);
// The stand-in Python message classes (rosidl_generator_py/<pkg>/<kind>/_<iface>.py).
void emit_python_classes(const Universe& universe, const Package& package, OutputSet& out);
// The table of every structure, for the Python converter tests (test_registry/).
void emit_python_test_registry(const Universe& universe, const Package& package, OutputSet& out);
// The C++ CDR type support (typesupport_fastrtps_cpp/).
void emit_typesupport_fastrtps_cpp(const Universe& universe, const Package& package, OutputSet& out);

// The C++ introspection support (typesupport_introspection_cpp/).
void emit_typesupport_introspection_cpp(const Universe& universe, const Package& package, OutputSet& out);

// The C++ layout of every class, for the C++ introspection tests (introspection_cpp_test/).
void emit_introspection_cpp_test_layout(const Universe& universe, const Package& package, OutputSet& out);
// Copies from the C structures into the C++ classes, for the C++ tests (cpp_test_table/).
void emit_cpp_test_table(const Universe& universe, const Package& package, OutputSet& out);

const std::vector<EmitterEntry>& all_emitters();

}  // namespace codegen
