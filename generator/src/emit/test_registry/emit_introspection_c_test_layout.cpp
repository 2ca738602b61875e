// Emits, for the introspection tests, a table of every member of every
// structure of a package as the C compiler lays it out: offset, size and
// alignment, and the field-type code that the member's C type implies
// (chosen by _Generic in the test header, so it does not come from the
// introspection emitter), with the sequence flag and the getter of the
// nested type from the definition.
#include "emit/common/c_names.hpp"
#include "emit/common/printer.hpp"
#include "emit/emitters.hpp"
#include "emit/typesupport_introspection_c/introspection_c_names.hpp"

namespace codegen {

void emit_introspection_c_test_layout(const Universe& universe, const Package& package, OutputSet& out) {
  (void)universe;
  std::vector<std::string> includes, rows;
  for (const auto& f : package.files) includes.push_back("#include \"" + c_umbrella_header(f) + "\"");
  for (const auto* s : package.structures()) {
    for (const auto& f : s->fields) {
      // the name of the nested type's getter, as a string, or NULL
      const std::string getter =
          f.type.is_nested
              ? "\"" + introspection_c_message_getter(f.type.package, f.type.kind, f.type.name) + "\""
              : "NULL";
      rows.push_back(render(R"(
        {"$t$", "$name$", offsetof($t$, $name$), sizeof($m$), __alignof__($m$),
          TEST_LAYOUT_TYPE_CODE($m$), $sequence$, $getter$},)",
                            {{"t", s->c_name()},
                             {"name", f.name},
                             {"m", "((" + s->c_name() + " *)0)->" + f.name},
                             {"sequence", f.cardinality == Cardinality::Sequence ? "true" : "false"},
                             {"getter", getter}}));
    }
  }
  Printer p(out.file("introspection_c_test/" + package.name + "__introspection_c_layout.c"));
  p.emit(R"(
    // Generated: the C layout of every member of $package$, for tests.
    #include <stddef.h>

    #include "typesupport_introspection_c/layout_table.h"
    $includes$

    const test_member_layout $package$__member_layout[] = {
      $rows$
    };

    const size_t $package$__member_layout_size =
      sizeof($package$__member_layout) / sizeof($package$__member_layout[0]);
  )", {{"package", package.name}, {"includes", join(includes, "\n")}, {"rows", join(rows, "\n")}});
}

}  // namespace codegen
