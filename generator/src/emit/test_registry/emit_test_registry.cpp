// Emits, for the test suites, one table of every structure of a package
// (its name, size and twelve functions) and two fill functions per structure
// that set every member to non-trivial content derived from a seed, so
// that tests can sweep all structures from one table: `test_fill_with__`
// takes the pass's choice of sequence lengths (empty ones included), and
// `test_fill__` fills with one to three elements per sequence.
#include <sstream>

#include "emit/common/c_header.hpp"
#include "emit/common/c_names.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

std::string fill_name(const std::string& c_name) { return "test_fill__" + c_name; }
std::string fill_with_name(const std::string& c_name) { return "test_fill_with__" + c_name; }

// Statement(s) that fill one element at `lvalue`, with seed expression `seed`.
void fill_element(const TypeRef& type, const std::string& lvalue, const std::string& seed,
                  std::ostream& o, const std::string& indent) {
  if (type.is_nested) {
    o << indent << "if (!" << fill_with_name(c_element_type(type)) << "(&" << lvalue << ", " << seed
      << ", lengths)) {\n" << indent << "  return false;\n" << indent << "}\n";
    return;
  }
  switch (type.primitive) {
    case Primitive::Bool:
      o << indent << lvalue << " = test_fill_bool(" << seed << ", lengths);\n";
      break;
    case Primitive::Float32:
      o << indent << lvalue << " = (float)(" << seed << " % 1000u) * 0.5f - 17.25f;\n";
      break;
    case Primitive::Float64:
      o << indent << lvalue << " = (double)(" << seed << ") * 0.125 - 1000.5;\n";
      break;
    case Primitive::String:
      o << indent << "if (!test_fill_string(&" << lvalue << ", " << seed << ")) {\n"
        << indent << "  return false;\n" << indent << "}\n";
      break;
    default:
      o << indent << lvalue << " = (" << primitive_c_type(type.primitive) << ")(" << seed
        << " * 2654435761u + 1u);\n";
      break;
  }
}

void emit_fill(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "bool " << fill_with_name(t) << "(" << t << " * msg, uint32_t seed, test_fill_lengths lengths)\n{\n";
  int index = 0;
  for (const auto& f : s.fields) {
    ++index;
    const std::string seed = "(seed + " + std::to_string(index * 7919) + "u)";
    const std::string m = "msg->" + f.name;
    if (f.cardinality == Cardinality::Single) {
      fill_element(f.type, m, seed, o, "  ");
    } else if (f.cardinality == Cardinality::Array) {
      o << "  for (uint32_t i = 0; i < " << f.array_size << "; ++i) {\n";
      fill_element(f.type, m + "[i]", seed + " * 3u + i", o, "    ");
      o << "  }\n";
    } else {
      // as many elements as the pass asks for, varying with the seed
      o << "  {\n    const size_t n = test_fill_length(" << seed << ", lengths);\n"
        << "    " << c_sequence_type(f.type) << "__fini(&" << m << ");\n"
        << "    if (!" << c_sequence_type(f.type) << "__init(&" << m << ", n)) {\n      return false;\n    }\n"
        << "    for (uint32_t i = 0; i < n; ++i) {\n";
      fill_element(f.type, m + ".data[i]", seed + " * 3u + i", o, "      ");
      o << "    }\n  }\n";
    }
  }
  o << "  (void)seed;\n  (void)lengths;\n  return true;\n}\n\n"
    << "bool " << fill_name(t) << "(" << t << " * msg, uint32_t seed)\n{\n"
    << "  return " << fill_with_name(t) << "(msg, seed, TEST_FILL_ONE_TO_THREE);\n}\n\n";
}

}  // namespace

void emit_test_registry(const Universe& universe, const Package& package, OutputSet& out) {
  {
    const std::string header = package.name + "__test_fill.h";
    std::vector<std::string> includes = {"<stdbool.h>", "<stdint.h>", "\"test_support/registry.h\""};
    for (const auto& f : package.files) includes.push_back("\"" + c_umbrella_header(f) + "\"");
    std::ostringstream& h = open_c_header(
        out, "test_registry", header,
        "Generated: fill functions of every structure of " + package.name + ", for tests.", includes);
    for (const auto* s : package.structures())
      h << "bool " << fill_name(s->c_name()) << "(" << s->c_name() << " * msg, uint32_t seed);\n"
        << "bool " << fill_with_name(s->c_name()) << "(" << s->c_name()
        << " * msg, uint32_t seed, test_fill_lengths lengths);\n";
    close_c_header(h, header);
  }
  std::ostringstream& o = out.file("test_registry/" + package.name + "__test_registry.c");
  o << "// Generated: the table of every structure of " << package.name << ", for tests.\n"
    << "#include \"" << package.name << "__test_fill.h\"\n";
  for (const auto& dep : package.dependencies) o << "#include \"" << dep << "__test_fill.h\"\n";
  o << "#include \"test_support/registry.h\"\n"
    << "#include \"rosidl_runtime_c/string_functions.h\"\n"
    << "#include \"rosidl_runtime_c/primitives_sequence_functions.h\"\n\n";
  for (const auto* s : package.structures()) emit_fill(*s, o);

  o << "const test_structure_entry " << package.name << "__test_registry[] = {\n";
  for (const auto* s : package.structures()) {
    const std::string t = s->c_name();
    bool all_primitive = true;
    for (const auto& f : s->fields)
      if (field_has_functions(f)) all_primitive = false;
    o << "  {\n    \"" << t << "\", \"" << s->kind << "\", \"" << s->name << "\", \"" << s->file->snake_name()
      << "\", sizeof(" << t << "), " << (all_primitive ? "true" : "false") << ", "
      << (s->has_placeholder ? "true" : "false") << ",\n"
      << "    (test_init_fn)" << t << "__init, (test_fini_fn)" << t << "__fini,\n"
      << "    (test_create_fn)" << t << "__create, (test_fini_fn)" << t << "__destroy,\n"
      << "    (test_are_equal_fn)" << t << "__are_equal, (test_copy_fn)" << t << "__copy,\n"
      << "    (test_seq_init_fn)" << t << "__Sequence__init, (test_fini_fn)" << t << "__Sequence__fini,\n"
      << "    (test_seq_create_fn)" << t << "__Sequence__create, (test_fini_fn)" << t
      << "__Sequence__destroy,\n"
      << "    (test_are_equal_fn)" << t << "__Sequence__are_equal, (test_copy_fn)" << t
      << "__Sequence__copy,\n"
      << "    (test_fill_fn)" << fill_name(t) << ",\n"
      << "    (test_fill_with_fn)" << fill_with_name(t) << ",\n  },\n";
  }
  o << "};\n\nconst size_t " << package.name << "__test_registry_size =\n  sizeof(" << package.name
    << "__test_registry) / sizeof(" << package.name << "__test_registry[0]);\n";
  (void)universe;
}

}  // namespace codegen
