// Emits, for the Python converter tests, the table of every structure of a
// package as a Python module `test_registry/<pkg>_py_structures.py`: per
// structure its kind, module, class, C type, converter prefix and members
// (name and type, written as in the definitions: "float64",
// "sequence<uint32>", "std_msgs/msg/Header", "float64[36]").
#include <string>

#include "emit/common/printer.hpp"
#include "emit/common/py_names.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

std::string type_text(const Universe& u, const Field& f) {
  std::string element;
  if (f.type.is_nested) {
    const Structure& n = u.nested(f.type);
    element = n.package + "/" + n.kind + "/" + n.name;
  } else {
    element = primitive_idl_name(f.type.primitive);
  }
  switch (f.cardinality) {
    case Cardinality::Sequence: return "sequence<" + element + ">";
    case Cardinality::Array: return element + "[" + std::to_string(f.array_size) + "]";
    default: return element;
  }
}

}  // namespace

void emit_python_test_registry(const Universe& universe, const Package& package, OutputSet& out) {
  std::string rows;
  for (const auto* s : package.structures()) {
    std::string members;
    if (!s->has_placeholder)
      for (const auto& f : s->fields)
        members += render("('$name$', '$type$'),\n", {{"name", f.name}, {"type", type_text(universe, f)}});
    rows += render(R"(
      Structure(
          '$package$', '$kind$', '$module$', '$class$', '$c_type$', '$prefix$', (
              $members$)),
    )", {{"package", s->package},
         {"kind", s->kind},
         {"module", py_module(*s)},
         {"class", s->name},
         {"c_type", s->c_name()},
         {"prefix", py_converter_prefix(*s)},
         {"members", members}});
  }
  Printer p(out.file("test_registry/" + package.name + "_py_structures.py"));
  p.emit(R"(
    # Generated: every structure of $package$, for the Python converter tests.
    import collections

    Structure = collections.namedtuple(
        'Structure', 'package kind module class_name c_type converter_prefix members')

    STRUCTURES = (
        $rows$)
  )", {{"package", package.name}, {"rows", rows}});
}

}  // namespace codegen
