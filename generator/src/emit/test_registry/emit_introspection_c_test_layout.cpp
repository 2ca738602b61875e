// Emits, for the introspection tests, a table of every member of every
// structure of a package as the C compiler lays it out: offset, size and
// alignment, and the field-type code that the member's C type implies
// (chosen by _Generic in the test header, so it does not come from the
// introspection emitter), with the sequence flag and the getter of the
// nested type from the definition.
#include <sstream>

#include "emit/common/c_names.hpp"
#include "emit/emitters.hpp"
#include "emit/typesupport_introspection_c/introspection_c_names.hpp"

namespace codegen {

void emit_introspection_c_test_layout(const Universe& universe, const Package& package, OutputSet& out) {
  (void)universe;
  std::ostringstream& o = out.file("introspection_c_test/" + package.name + "__introspection_c_layout.c");
  o << "// Generated: the C layout of every member of " << package.name << ", for tests.\n"
    << "#include <stddef.h>\n\n"
    << "#include \"typesupport_introspection_c/layout_table.h\"\n";
  for (const auto& f : package.files) o << "#include \"" << c_umbrella_header(f) << "\"\n";
  o << "\nconst test_member_layout " << package.name << "__member_layout[] = {\n";
  for (const auto* s : package.structures()) {
    const std::string t = s->c_name();
    for (const auto& f : s->fields) {
      const std::string m = "((" + t + " *)0)->" + f.name;
      o << "  {\"" << t << "\", \"" << f.name << "\", offsetof(" << t << ", " << f.name << "), sizeof(" << m
        << "), __alignof__(" << m << "),\n    TEST_LAYOUT_TYPE_CODE(" << m << "), "
        << (f.cardinality == Cardinality::Sequence ? "true" : "false") << ", ";
      if (f.type.is_nested)
        o << "\"" << introspection_c_message_getter(f.type.package, f.type.kind, f.type.name) << "\"";
      else
        o << "NULL";
      o << "},\n";
    }
  }
  o << "};\n\nconst size_t " << package.name << "__member_layout_size =\n  sizeof(" << package.name
    << "__member_layout) / sizeof(" << package.name << "__member_layout[0]);\n";
}

}  // namespace codegen
