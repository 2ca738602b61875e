// Emits the C message structures of one package: per interface file the
// structure header, the functions header, the umbrella header and the
// source with the twelve functions of every structure.
//
// Every function is written out in plain C per structure so that a reader
// can step through it; what each kind of member needs is decided here, once
// per family (primitive, string, nested message, array, sequence).
#include <set>
#include <sstream>

#include "emit/common/c_header.hpp"
#include "emit/common/c_names.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

std::string array_index_loop(const Field& f) {
  return "for (size_t i = 0; i < " + std::to_string(f.array_size) + "; ++i)";
}

// The headers a structure header needs for its members' types.
std::set<std::string> struct_header_includes(const Universe& u, const InterfaceFile& file) {
  std::set<std::string> out;
  for (const auto& s : file.structures) {
    for (const auto& f : s.fields) {
      if (f.type.is_nested) {
        const InterfaceFile* nf = u.nested(f.type).file;
        if (nf != &file) out.insert(c_struct_header(*nf));
      } else if (f.type.is_string()) {
        out.insert(f.cardinality == Cardinality::Sequence ? "rosidl_runtime_c/string.h"
                                                          : "rosidl_runtime_c/string.h");
      } else if (f.cardinality == Cardinality::Sequence) {
        out.insert("rosidl_runtime_c/primitives_sequence.h");
      }
    }
  }
  return out;
}

// The headers the source needs for its members' functions.
std::set<std::string> source_includes(const Universe& u, const InterfaceFile& file) {
  std::set<std::string> out;
  for (const auto& s : file.structures) {
    for (const auto& f : s.fields) {
      if (f.type.is_nested) {
        const InterfaceFile* nf = u.nested(f.type).file;
        if (nf != &file) out.insert(c_functions_header(*nf));
      } else if (f.type.is_string()) {
        out.insert("rosidl_runtime_c/string_functions.h");
      } else if (f.cardinality == Cardinality::Sequence) {
        out.insert("rosidl_runtime_c/primitives_sequence_functions.h");
      }
    }
  }
  return out;
}

std::string banner(const InterfaceFile& file, const std::string& what) {
  return "Generated from " + file.kind + "/" + file.name + "." + file.kind + ": " + what;
}

void emit_struct_header(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  const std::string path = c_struct_header(file);
  std::vector<std::string> includes = {"<stdbool.h>", "<stddef.h>", "<stdint.h>"};
  for (const auto& inc : struct_header_includes(u, file)) includes.push_back("\"" + inc + "\"");
  std::ostringstream& o = open_c_header(out, "rosidl_generator_c", path,
                                        banner(file, "the C structures of this interface."), includes);
  for (const auto& s : file.structures) {
    const std::string t = s.c_name();
    o << "typedef struct " << t << "\n{\n";
    for (const auto& f : s.fields) o << "  " << c_member_declaration(f) << "\n";
    o << "} " << t << ";\n\n"
      << "typedef struct " << t << "__Sequence\n{\n"
      << "  " << t << " * data;\n  size_t size;\n  size_t capacity;\n"
      << "} " << t << "__Sequence;\n\n";
  }
  close_c_header(o, path);
}

void emit_functions_header(const InterfaceFile& file, OutputSet& out) {
  const std::string path = c_functions_header(file);
  std::ostringstream& o =
      open_c_header(out, "rosidl_generator_c", path, banner(file, "the functions of its C structures."),
                    {"<stdbool.h>", "<stddef.h>", "\"" + c_struct_header(file) + "\""});
  for (const auto& s : file.structures) {
    const std::string t = s.c_name();
    o << "bool " << t << "__init(" << t << " * msg);\n"
      << "void " << t << "__fini(" << t << " * msg);\n"
      << t << " * " << t << "__create(void);\n"
      << "void " << t << "__destroy(" << t << " * msg);\n"
      << "bool " << t << "__are_equal(const " << t << " * lhs, const " << t << " * rhs);\n"
      << "bool " << t << "__copy(const " << t << " * input, " << t << " * output);\n"
      << "bool " << t << "__Sequence__init(" << t << "__Sequence * array, size_t size);\n"
      << "void " << t << "__Sequence__fini(" << t << "__Sequence * array);\n"
      << t << "__Sequence * " << t << "__Sequence__create(size_t size);\n"
      << "void " << t << "__Sequence__destroy(" << t << "__Sequence * array);\n"
      << "bool " << t << "__Sequence__are_equal(const " << t << "__Sequence * lhs, const " << t
      << "__Sequence * rhs);\n"
      << "bool " << t << "__Sequence__copy(const " << t << "__Sequence * input, " << t
      << "__Sequence * output);\n\n";
  }
  close_c_header(o, path);
}

void emit_umbrella_header(const InterfaceFile& file, OutputSet& out) {
  const std::string path = c_umbrella_header(file);
  std::ostringstream& o = out.file("rosidl_generator_c/" + path);
  const std::string guard = include_guard(path);
  o << "// " << banner(file, "its C structures and their functions.") << "\n"
    << "#ifndef " << guard << "\n#define " << guard << "\n\n"
    << "#include \"" << c_struct_header(file) << "\"\n"
    << "#include \"" << c_functions_header(file) << "\"\n\n"
    << "#endif  // " << guard << "\n";
}

// __init: owning members are initialized in declaration order; a failure
// finalizes, again in declaration order, exactly the members this call
// initialized and leaves the rest untouched. Primitive members are written
// only where the definition gives a default value.
void emit_init(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "bool " << t << "__init(" << t << " * msg)\n{\n  if (!msg) {\n    return false;\n  }\n";
  std::vector<const Field*> owning;
  for (const auto& f : s.fields)
    if (field_has_functions(f)) owning.push_back(&f);
  // With one owning member a failure has nothing to undo; with more, a
  // counter tells the failure path how many members to finalize again.
  const bool undo = owning.size() > 1;
  const std::string on_failure = undo ? "goto fail;" : "return false;";
  std::size_t done = 0;
  for (const auto& f : s.fields) {
    if (!field_has_functions(f)) {
      if (f.default_value) o << "  msg->" << f.name << " = " << *f.default_value << ";\n";
      continue;
    }
    if (undo && done == 0) o << "  int initialized = 0;  // owning members initialized so far\n";
    if (f.cardinality == Cardinality::Array) {
      const std::string p = c_element_function_prefix(f.type);
      o << "  " << array_index_loop(f) << " {\n"
        << "    if (!" << p << "__init(&msg->" << f.name << "[i])) {\n"
        << "      while (i-- > 0) {\n        " << p << "__fini(&msg->" << f.name << "[i]);\n      }\n"
        << "      " << on_failure << "\n    }\n  }\n";
    } else {
      const std::string p = c_member_function_prefix(f);
      const std::string size_arg = f.cardinality == Cardinality::Sequence ? ", 0" : "";
      o << "  if (!" << p << "__init(&msg->" << f.name << size_arg << ")) {\n    " << on_failure << "\n  }\n";
    }
    ++done;
    if (undo && done < owning.size()) o << "  initialized = " << done << ";\n";
  }
  o << "  return true;\n";
  if (undo) {
    // Finalize, in declaration order, the members this call initialized.
    // The last owning member never needs it: when it fails, it was not
    // initialized.
    o << "fail:\n";
    for (std::size_t i = 0; i + 1 < owning.size(); ++i) {
      const Field& f = *owning[i];
      o << "  if (initialized > " << i << ") {\n";
      if (f.cardinality == Cardinality::Array)
        o << "    " << array_index_loop(f) << " {\n      " << c_element_function_prefix(f.type)
          << "__fini(&msg->" << f.name << "[i]);\n    }\n";
      else
        o << "    " << c_member_function_prefix(f) << "__fini(&msg->" << f.name << ");\n";
      o << "  }\n";
    }
    o << "  return false;\n";
  }
  o << "}\n\n";
}

void emit_fini(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "void " << t << "__fini(" << t << " * msg)\n{\n  if (!msg) {\n    return;\n  }\n";
  for (const auto& f : s.fields) {
    if (!field_has_functions(f)) continue;
    if (f.cardinality == Cardinality::Array)
      o << "  " << array_index_loop(f) << " {\n    " << c_element_function_prefix(f.type)
        << "__fini(&msg->" << f.name << "[i]);\n  }\n";
    else
      o << "  " << c_member_function_prefix(f) << "__fini(&msg->" << f.name << ");\n";
  }
  o << "}\n\n";
}

void emit_create_destroy(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << t << " * " << t << "__create(void)\n{\n"
    << "  rcutils_allocator_t allocator = rcutils_get_default_allocator();\n"
    << "  " << t << " * msg = (" << t << " *)allocator.allocate(sizeof(" << t << "), allocator.state);\n"
    << "  if (!msg) {\n    return NULL;\n  }\n"
    << "  memset(msg, 0, sizeof(" << t << "));\n"
    << "  if (!" << t << "__init(msg)) {\n    allocator.deallocate(msg, allocator.state);\n    return NULL;\n  }\n"
    << "  return msg;\n}\n\n"
    << "void " << t << "__destroy(" << t << " * msg)\n{\n"
    << "  rcutils_allocator_t allocator = rcutils_get_default_allocator();\n"
    << "  if (msg) {\n    " << t << "__fini(msg);\n  }\n"
    << "  allocator.deallocate(msg, allocator.state);\n}\n\n";
}

// The value a primitive member is compared by: a boolean by its stored
// byte (a bool holding 2 differs from one holding 1, whatever the compiler
// assumes about bool values), every other kind by its value.
std::string compared_value(const Field& f, const std::string& lvalue) {
  if (f.type.primitive == Primitive::Bool) return "*(const uint8_t *)&" + lvalue;
  return lvalue;
}

// __are_equal: the first differing member ends the comparison. Floating
// point members use IEEE equality (NaN differs from itself, -0 equals +0).
void emit_are_equal(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "bool " << t << "__are_equal(const " << t << " * lhs, const " << t << " * rhs)\n{\n"
    << "  if (!lhs || !rhs) {\n    return false;\n  }\n";
  for (const auto& f : s.fields) {
    const std::string& n = f.name;
    if (f.cardinality == Cardinality::Array) {
      o << "  " << array_index_loop(f) << " {\n";
      if (field_has_functions(f))
        o << "    if (!" << c_element_function_prefix(f.type) << "__are_equal(&lhs->" << n << "[i], &rhs->"
          << n << "[i])) {\n      return false;\n    }\n";
      else
        o << "    if (" << compared_value(f, "lhs->" + n + "[i]") << " != " << compared_value(f, "rhs->" + n + "[i]")
          << ") {\n      return false;\n    }\n";
      o << "  }\n";
    } else if (field_has_functions(f)) {
      o << "  if (!" << c_member_function_prefix(f) << "__are_equal(&lhs->" << n << ", &rhs->" << n
        << ")) {\n    return false;\n  }\n";
    } else {
      o << "  if (" << compared_value(f, "lhs->" + n) << " != " << compared_value(f, "rhs->" + n)
        << ") {\n    return false;\n  }\n";
    }
  }
  o << "  return true;\n}\n\n";
}

// __copy: members in declaration order; the first failing copy returns
// false at once and nothing is rolled back. A structure copied onto itself
// is left untouched (a member copy would read what it has just released).
void emit_copy(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "bool " << t << "__copy(const " << t << " * input, " << t << " * output)\n{\n"
    << "  if (!input || !output) {\n    return false;\n  }\n"
    << "  if (input == output) {\n    // already a copy of itself\n    return true;\n  }\n";
  for (const auto& f : s.fields) {
    const std::string& n = f.name;
    if (f.cardinality == Cardinality::Array) {
      o << "  " << array_index_loop(f) << " {\n";
      if (field_has_functions(f))
        o << "    if (!" << c_element_function_prefix(f.type) << "__copy(&input->" << n << "[i], &output->"
          << n << "[i])) {\n      return false;\n    }\n";
      else
        o << "    output->" << n << "[i] = input->" << n << "[i];\n";
      o << "  }\n";
    } else if (field_has_functions(f)) {
      o << "  if (!" << c_member_function_prefix(f) << "__copy(&input->" << n << ", &output->" << n
        << ")) {\n    return false;\n  }\n";
    } else {
      o << "  output->" << n << " = input->" << n << ";\n";
    }
  }
  o << "  return true;\n}\n\n";
}

void emit_sequence_functions(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  const std::string q = t + "__Sequence";
  o << "bool " << q << "__init(" << q << " * array, size_t size)\n{\n"
    << "  if (!array) {\n    return false;\n  }\n"
    << "  rcutils_allocator_t allocator = rcutils_get_default_allocator();\n"
    << "  " << t << " * data = NULL;\n"
    << "  if (size) {\n"
    << "    data = (" << t << " *)allocator.zero_allocate(size, sizeof(" << t << "), allocator.state);\n"
    << "    if (!data) {\n      return false;\n    }\n"
    << "    for (size_t i = 0; i < size; ++i) {\n"
    << "      if (!" << t << "__init(&data[i])) {\n"
    << "        while (i-- > 0) {\n          " << t << "__fini(&data[i]);\n        }\n"
    << "        allocator.deallocate(data, allocator.state);\n        return false;\n      }\n"
    << "    }\n  }\n"
    << "  array->data = data;\n  array->size = size;\n  array->capacity = size;\n  return true;\n}\n\n";

  o << "void " << q << "__fini(" << q << " * array)\n{\n"
    << "  if (!array) {\n    return;\n  }\n"
    << "  rcutils_allocator_t allocator = rcutils_get_default_allocator();\n"
    << "  if (array->data) {\n"
    << "    // every allocated element is initialized, not only the first `size`\n"
    << "    assert(array->capacity > 0);\n"
    << "    for (size_t i = 0; i < array->capacity; ++i) {\n"
    << "      " << t << "__fini(&array->data[i]);\n    }\n"
    << "    allocator.deallocate(array->data, allocator.state);\n"
    << "    array->data = NULL;\n    array->size = 0;\n    array->capacity = 0;\n"
    << "  } else {\n"
    << "    // an empty record holds nothing\n"
    << "    assert(0 == array->size);\n    assert(0 == array->capacity);\n"
    << "  }\n}\n\n";

  o << q << " * " << q << "__create(size_t size)\n{\n"
    << "  rcutils_allocator_t allocator = rcutils_get_default_allocator();\n"
    << "  " << q << " * array = (" << q << " *)allocator.allocate(sizeof(" << q << "), allocator.state);\n"
    << "  if (!array) {\n    return NULL;\n  }\n"
    << "  if (!" << q << "__init(array, size)) {\n    allocator.deallocate(array, allocator.state);\n"
    << "    return NULL;\n  }\n  return array;\n}\n\n";

  o << "void " << q << "__destroy(" << q << " * array)\n{\n"
    << "  rcutils_allocator_t allocator = rcutils_get_default_allocator();\n"
    << "  if (array) {\n    " << q << "__fini(array);\n  }\n"
    << "  allocator.deallocate(array, allocator.state);\n}\n\n";

  o << "bool " << q << "__are_equal(const " << q << " * lhs, const " << q << " * rhs)\n{\n"
    << "  if (!lhs || !rhs) {\n    return false;\n  }\n"
    << "  if (lhs->size != rhs->size) {\n    return false;\n  }\n"
    << "  for (size_t i = 0; i < lhs->size; ++i) {\n"
    << "    if (!" << t << "__are_equal(&lhs->data[i], &rhs->data[i])) {\n      return false;\n    }\n"
    << "  }\n  return true;\n}\n\n";

  o << "bool " << q << "__copy(const " << q << " * input, " << q << " * output)\n{\n"
    << "  if (!input || !output) {\n    return false;\n  }\n"
    << "  if (input == output) {\n    // already a copy of itself\n    return true;\n  }\n"
    << "  if (output->capacity < input->size) {\n"
    << "    // grow to exactly the needed capacity; the array never shrinks\n"
    << "    rcutils_allocator_t allocator = rcutils_get_default_allocator();\n"
    << "    const size_t old_capacity = output->capacity;\n"
    << "    " << t << " * data = (" << t << " *)allocator.reallocate(\n"
    << "      output->data, input->size * sizeof(" << t << "), allocator.state);\n"
    << "    if (!data) {\n      return false;\n    }\n"
    << "    output->data = data;\n"
    << "    // clear the added elements, so that none holds garbage if a later copy fails\n"
    << "    memset(&data[old_capacity], 0, (input->size - old_capacity) * sizeof(" << t << "));\n"
    << "    for (size_t i = old_capacity; i < input->size; ++i) {\n"
    << "      if (!" << t << "__init(&data[i])) {\n"
    << "        while (i-- > old_capacity) {\n          " << t << "__fini(&data[i]);\n        }\n"
    << "        if (old_capacity == 0) {\n"
    << "          allocator.deallocate(data, allocator.state);\n          output->data = NULL;\n"
    << "        }\n        return false;\n      }\n    }\n"
    << "    output->capacity = input->size;\n  }\n"
    << "  output->size = input->size;\n"
    << "  for (size_t i = 0; i < input->size; ++i) {\n"
    << "    if (!" << t << "__copy(&input->data[i], &output->data[i])) {\n      return false;\n    }\n"
    << "  }\n  return true;\n}\n\n";
}

void emit_source(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  const std::string path = file.package + "/" + file.kind + "/detail/" + file.snake_name() + "__functions.c";
  std::ostringstream& o = out.file("rosidl_generator_c/" + path);
  o << "// Generated from " << file.kind << "/" << file.name << "." << file.kind
    << ": create, destroy, compare and copy its C structures, singly and as sequences.\n"
    << "#include \"" << c_functions_header(file) << "\"\n\n"
    << "#include <stdbool.h>\n#include <stdlib.h>\n#include <string.h>\n\n"
    << "#include \"rcutils/allocator.h\"\n";
  for (const auto& inc : source_includes(u, file)) o << "#include \"" << inc << "\"\n";
  o << "\n// The sequence invariants are checked in every build type.\n"
    << "#undef NDEBUG\n#include <assert.h>\n\n";
  for (const auto& s : file.structures) {
    o << "// " << s.c_name() << "\n\n";
    emit_init(s, o);
    emit_fini(s, o);
    emit_create_destroy(s, o);
    emit_are_equal(s, o);
    emit_copy(s, o);
    emit_sequence_functions(s, o);
  }
}

}  // namespace

void emit_generator_c(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) {
    emit_struct_header(universe, file, out);
    emit_functions_header(file, out);
    emit_umbrella_header(file, out);
    emit_source(universe, file, out);
  }
}

}  // namespace codegen
