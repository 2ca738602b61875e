// Emits the stand-in Python message classes of one package (ROS 2 generates
// the real ones; this machine has none): per interface file a module
// `rosidl_generator_py/<pkg>/<kind>/_<iface>.py` with one class per
// structure, the `__init__.py` of each kind that imports them, and the
// package's `__init__.py`.
//
// A class holds what the converters need and little else: a constructor
// without arguments, one attribute per member (numbers and bool at the
// definition's default value or zero, str, a nested object; numeric sequences and fixed-size arrays as a fresh array.array of
// the element's typecode; bool, string and message sequences as lists),
// equality by members and a readable repr.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "emit/common/default_literal.hpp"
#include "emit/common/file_names.hpp"
#include "emit/common/member_error.hpp"
#include "emit/common/printer.hpp"
#include "emit/common/py_names.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

const char* typecode(const Field& f) {
  switch (f.type.primitive) {
    case Primitive::Int8: return "b";
    case Primitive::Uint8: return "B";
    case Primitive::Uint16: return "H";
    case Primitive::Int32: return "i";
    case Primitive::Uint32: return "I";
    case Primitive::Int64: return "q";
    case Primitive::Float32: return "f";
    case Primitive::Float64: return "d";
    default:
      refuse_member(f, std::string("the Python classes have no array for ") +
                           primitive_idl_name(f.type.primitive) + " ('" + f.name + "')");
  }
}

// The expression a new object's attribute starts with: the definition's
// default value where it gives one, else the member kind's zero.
std::string default_value(const Universe& u, const InterfaceFile& file, const Field& f) {
  if (f.default_value) return python_default_literal(f);
  if (f.cardinality == Cardinality::Sequence) {
    if (f.type.is_nested || f.type.is_string() || f.type.primitive == Primitive::Bool) return "[]";
    return render("array.array('$code$')", {{"code", typecode(f)}});
  }
  if (f.cardinality == Cardinality::Array) {
    const std::string n = std::to_string(f.array_size);
    if (f.type.is_nested || f.type.is_string())
      refuse_member(f, "the Python classes have no fixed-size arrays of strings or messages ('" + f.name + "')");
    if (f.type.primitive == Primitive::Bool) return "[False] * " + n;
    return render("array.array('$code$', bytes($bytes$))",
                  {{"code", typecode(f)}, {"bytes", std::to_string(f.array_size * primitive_size(f.type.primitive))}});
  }
  if (f.type.is_nested) {
    const Structure& n = u.nested(f.type);
    // a class of the same module is named directly; others through their module
    return n.file == &file ? n.name + "()" : py_module(n) + "." + n.name + "()";
  }
  switch (f.type.primitive) {
    case Primitive::Bool: return "False";
    case Primitive::String: return "''";
    case Primitive::Float32:
    case Primitive::Float64: return "0.0";
    default: return "0";
  }
}

void emit_class(const Universe& u, const InterfaceFile& file, const Structure& s, Printer& p) {
  std::vector<std::string> names, inits;
  if (!s.has_placeholder) {
    for (const auto& f : s.fields) {
      names.push_back("'" + f.name + "'");
      inits.push_back(render("self.$name$ = $value$", {{"name", f.name}, {"value", default_value(u, file, f)}}));
    }
  }
  std::string slots = join(names, ", ");
  if (names.size() == 1) slots += ",";  // a one-element tuple
  if (inits.empty()) inits.push_back("pass");
  p.emit(R"(

    class $class$:
        """Message $package$/$kind$/$class$."""

        __slots__ = ($slots$)

        def __init__(self):
            $inits$

        def __eq__(self, other):
            return type(other) is type(self) and all(
                getattr(self, name) == getattr(other, name) for name in self.__slots__)

        def __repr__(self):
            members = ', '.join(f'{name}={getattr(self, name)!r}' for name in self.__slots__)
            return f'{type(self).__module__}.{type(self).__name__}({members})'
  )", {{"class", s.name}, {"package", s.package}, {"kind", s.kind}, {"slots", slots}, {"inits", join(inits, "\n")}});
}

void emit_module(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  std::set<std::string> imports = {"array"};
  for (const auto& s : file.structures)
    for (const auto& f : s.fields)
      if (f.type.is_nested && u.nested(f.type).file != &file) imports.insert(py_module(u.nested(f.type)));
  std::vector<std::string> import_lines;
  for (const auto& m : imports) import_lines.push_back("import " + m);

  std::ostream& o = out.file(py_file_stem(file) + ".py");
  Printer p(o);
  p.emit(R"(
    # $generated_from$: the Python message classes of its
    # structures (a stand-in for the classes ROS 2 generates).
    $imports$

  )", {{"generated_from", generated_from(file)}, {"imports", join(import_lines, "\n")}});
  for (const auto& s : file.structures) emit_class(u, file, s, p);
}

}  // namespace

void emit_python_classes(const Universe& universe, const Package& package, OutputSet& out) {
  std::map<std::string, std::vector<std::string>> kind_imports;  // kind -> import lines
  for (const auto& file : package.files) {
    emit_module(universe, file, out);
    for (const auto& s : file.structures)
      kind_imports[file.kind].push_back(
          render("from $module$ import $class$  # noqa: F401", {{"module", py_module(s)}, {"class", s.name}}));
  }
  for (const auto& [kind, lines] : kind_imports) {
    Printer p(out.file("rosidl_generator_py/" + package.name + "/" + kind + "/__init__.py"));
    p.emit(R"(
      # Generated: the $kind$ classes of $package$.
      $lines$

    )", {{"kind", kind}, {"package", package.name}, {"lines", join(lines, "\n")}});
  }
  Printer p(out.file("rosidl_generator_py/" + package.name + "/__init__.py"));
  p.emit(R"(
    # Generated: the Python package of $package$'s interfaces.
  )", {{"package", package.name}});
}

}  // namespace codegen
