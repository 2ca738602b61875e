// Emits the Python converters of one package: per interface file one C
// source `rosidl_generator_py/<pkg>/<kind>/_<iface>_s.c` with, for every
// structure, `<pkg>__<kind>__<snake>__convert_from_py` and
// `<pkg>__<kind>__<snake>__convert_to_py`.
//
// Each converter is its member list: one call per member, in declaration
// order, to the helper of the member's kind (runtime/rosidl_generator_py/).
// The kind decides the call, once here for every structure. Nested types'
// converters are called by their exported names, so each call goes through
// the dynamic symbol table.
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "emit/common/c_names.hpp"
#include "emit/common/file_names.hpp"
#include "emit/common/member_error.hpp"
#include "emit/common/printer.hpp"
#include "emit/common/py_names.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

std::string from_py(const Structure& s) { return py_converter_prefix(s) + "__convert_from_py"; }
std::string to_py(const Structure& s) { return py_converter_prefix(s) + "__convert_to_py"; }

// The helpers' name of a primitive kind.
std::string kind_constant(const Field& f) {
  switch (f.type.primitive) {
    case Primitive::Bool: return "PYCONV_BOOLEAN";
    case Primitive::Int8: return "PYCONV_INT8";
    case Primitive::Uint8: return "PYCONV_UINT8";
    case Primitive::Uint16: return "PYCONV_UINT16";
    case Primitive::Int32: return "PYCONV_INT32";
    case Primitive::Uint32: return "PYCONV_UINT32";
    case Primitive::Int64: return "PYCONV_INT64";
    case Primitive::Float32: return "PYCONV_FLOAT";
    case Primitive::Float64: return "PYCONV_DOUBLE";
    default:
      refuse_member(f, std::string("the Python converters do not support members of type ") +
                           primitive_idl_name(f.type.primitive) + " ('" + f.name + "')");
  }
}

bool is_unsigned(Primitive p) { return p == Primitive::Uint8 || p == Primitive::Uint16 || p == Primitive::Uint32; }

// Name of the static record that describes a message sequence's element type.
std::string sequence_type_name(const Structure& element) { return element.c_name() + "__py_sequence"; }

void unsupported(const Field& f) {
  refuse_member(f, "the Python converters do not support fixed-size arrays of strings or messages ('" +
                       f.name + "')");
}

// --- one function per member kind and direction ---

std::string from_py_call(const Universe& u, const Field& f) {
  Vars v = {{"name", f.name}};
  if (f.cardinality == Cardinality::Array) {
    if (!f.type.is_primitive_value()) unsupported(f);
    v["kind"] = kind_constant(f);
    v["count"] = std::to_string(f.array_size);
    return render("pyconv_from_primitive_array(pymsg, \"$name$\", $kind$, ros_message->$name$, $count$)", v);
  }
  if (f.cardinality == Cardinality::Sequence) {
    if (f.type.is_nested) {
      v["type"] = sequence_type_name(u.nested(f.type));
      return render("pyconv_from_message_sequence(pymsg, \"$name$\", &$type$, &ros_message->$name$)", v);
    }
    if (f.type.is_string()) return render("pyconv_from_string_sequence(pymsg, \"$name$\", &ros_message->$name$)", v);
    v["kind"] = kind_constant(f);
    return render("pyconv_from_primitive_sequence(pymsg, \"$name$\", $kind$, &ros_message->$name$)", v);
  }
  if (f.type.is_nested) {
    v["convert"] = from_py(u.nested(f.type));
    return render("pyconv_from_message(pymsg, \"$name$\", $convert$, &ros_message->$name$)", v);
  }
  if (f.type.is_string()) return render("pyconv_from_string(pymsg, \"$name$\", &ros_message->$name$)", v);
  v["kind"] = kind_constant(f);
  return render("pyconv_from_primitive(pymsg, \"$name$\", $kind$, &ros_message->$name$)", v);
}

std::string to_py_call(const Universe& u, const Field& f) {
  Vars v = {{"name", f.name}};
  if (f.cardinality == Cardinality::Array) {
    if (!f.type.is_primitive_value()) unsupported(f);
    v["count"] = std::to_string(f.array_size);
    if (f.type.primitive == Primitive::Bool)
      return render("pyconv_to_bool_array(pymsg, \"$name$\", ros_message->$name$, $count$)", v);
    v["kind"] = kind_constant(f);
    return render("pyconv_to_primitive_array(pymsg, \"$name$\", $kind$, ros_message->$name$, $count$)", v);
  }
  if (f.cardinality == Cardinality::Sequence) {
    if (f.type.is_nested) {
      v["type"] = sequence_type_name(u.nested(f.type));
      return render("pyconv_to_message_list(pymsg, \"$name$\", &$type$, &ros_message->$name$)", v);
    }
    if (f.type.is_string())
      return render("pyconv_to_string_list(pymsg, \"$name$\", &ros_message->$name$)", v);
    if (f.type.primitive == Primitive::Bool)
      return render("pyconv_to_bool_list(pymsg, \"$name$\", &ros_message->$name$)", v);
    v["kind"] = kind_constant(f);
    return render("pyconv_to_primitive_sequence(pymsg, \"$name$\", $kind$, &ros_message->$name$)", v);
  }
  if (f.type.is_nested) {
    v["convert"] = to_py(u.nested(f.type));
    return render("pyconv_to_message(pymsg, \"$name$\", $convert$, &ros_message->$name$)", v);
  }
  if (f.type.is_string()) return render("pyconv_to_string(pymsg, \"$name$\", &ros_message->$name$)", v);
  kind_constant(f);  // rejects kinds the helpers lack
  switch (f.type.primitive) {
    case Primitive::Bool: return render("pyconv_to_bool(pymsg, \"$name$\", ros_message->$name$)", v);
    case Primitive::Float32:
    case Primitive::Float64: return render("pyconv_to_double(pymsg, \"$name$\", ros_message->$name$)", v);
    default:
      return is_unsigned(f.type.primitive) ? render("pyconv_to_unsigned(pymsg, \"$name$\", ros_message->$name$)", v)
                                           : render("pyconv_to_signed(pymsg, \"$name$\", ros_message->$name$)", v);
  }
}

// Joins the member calls into one condition, a call per line.
std::string chain(const std::vector<std::string>& calls) { return join(calls, " &&\n"); }

void emit_structure(const Universe& u, const Structure& s, Printer& p) {
  Vars v = {
      {"type", s.c_name()},
      {"from_py", from_py(s)},
      {"to_py", to_py(s)},
      {"class_path", py_module(s) + "." + s.name},
      {"module", py_module(s)},
      {"class", s.name},
  };
  std::vector<std::string> from_calls, to_calls;
  if (s.has_placeholder) {
    // nothing to fetch: the placeholder is stored as 0
    from_calls.push_back("(ros_message->structure_needs_at_least_one_member = 0, true)");
  } else {
    for (const auto& f : s.fields) {
      from_calls.push_back(from_py_call(u, f));
      to_calls.push_back(to_py_call(u, f));
    }
  }
  v["from_members"] = chain(from_calls);
  v["to_members"] = chain(to_calls);
  // Each converter holds a frame over its structure while it runs, so that
  // Python code it calls cannot convert into that structure meanwhile.
  p.emit(R"(
    bool
    $from_py$(PyObject * pymsg, void * raw_ros_message)
    {
      static const char class_path[] = "$class_path$";
      $type$ * ros_message = raw_ros_message;
      pyconv_frame frame;
      if (!pyconv_begin_from_py(&frame, ros_message, sizeof(*ros_message), $from_py$)) {
        return false;
      }
      const bool converted =
        pyconv_check_class(pymsg, class_path, sizeof(class_path) - 1) &&
        $from_members$;
      pyconv_end(&frame);
      return converted;
    }

  )", v);
  if (s.has_placeholder) {
    p.emit(R"(
      PyObject *
      $to_py$(void * raw_ros_message)
      {
        (void)raw_ros_message;  // a structure without fields sets no attribute
        return pyconv_new_message("$module$", "$class$");
      }

    )", v);
    return;
  }
  p.emit(R"(
    PyObject *
    $to_py$(void * raw_ros_message)
    {
      const $type$ * ros_message = raw_ros_message;
      pyconv_frame frame;
      pyconv_begin_to_py(&frame, ros_message, sizeof(*ros_message));
      PyObject * pymsg = pyconv_new_message("$module$", "$class$");
      if (pymsg && !(
          $to_members$))
      {
        Py_CLEAR(pymsg);
      }
      pyconv_end(&frame);
      return pymsg;
    }

  )", v);
}

// --- what a message element owns, for the check before its sequence is released ---

// Name of the static table of what one structure owns outside its bytes.
std::string owned_by_name(const Structure& s) { return "owned_by__" + s.c_name(); }

// Whether a structure owns anything outside its own bytes: a sequence, or a
// nested member that does. Remembered per structure.
class Ownership {
 public:
  explicit Ownership(const Universe& u) : u_(u) {}

  bool owns_storage(const Structure& s) {
    auto known = owns_.find(&s);
    if (known != owns_.end()) return known->second;
    bool owns = false;
    for (const auto& f : s.fields) {
      if (f.cardinality == Cardinality::Sequence) owns = true;
      if (f.type.is_nested && f.cardinality != Cardinality::Sequence && owns_storage(u_.nested(f.type))) {
        if (f.cardinality == Cardinality::Array) unsupported(f);
        owns = true;
      }
    }
    owns_[&s] = owns;
    return owns;
  }

  // "&owned_by__<type>" for a structure that owns storage, else "NULL".
  std::string table_of(const Structure& s) { return owns_storage(s) ? "&" + owned_by_name(s) : "NULL"; }

  // Appends `s` and every structure whose table its table names, each
  // after those its own table names, once.
  void collect(const Structure& s, std::vector<const Structure*>& order) {
    if (!owns_storage(s) || !listed_.insert(&s).second) return;
    for (const auto& f : s.fields)
      if (f.type.is_nested) collect(u_.nested(f.type), order);
    order.push_back(&s);
  }

 private:
  const Universe& u_;
  std::map<const Structure*, bool> owns_;
  std::set<const Structure*> listed_;
};

// The table of what one structure owns outside its bytes: its sequences
// (record offset, element size, what an element owns) and its nested
// members that own something (offset, 0, what they own).
void emit_owned_by(const Universe& u, const Structure& s, Ownership& ownership, Printer& p) {
  std::vector<std::string> rows;
  for (const auto& f : s.fields) {
    Vars v = {{"type", s.c_name()}, {"name", f.name}};
    if (f.cardinality == Cardinality::Sequence) {
      v["element"] = c_element_type(f.type);
      v["owns"] = f.type.is_nested ? ownership.table_of(u.nested(f.type)) : "NULL";
      rows.push_back(render("{offsetof($type$, $name$), sizeof($element$), $owns$},", v));
    } else if (f.type.is_nested && ownership.owns_storage(u.nested(f.type))) {
      v["owns"] = ownership.table_of(u.nested(f.type));
      rows.push_back(render("{offsetof($type$, $name$), 0, $owns$},", v));
    }
  }
  p.emit(R"(
    // What a $type$ owns outside its own bytes.
    static const pyconv_storage_member $table$__members[] = {
      $rows$
    };
    static const pyconv_storage_type $table$ = {$count$, $table$__members};

  )", {{"type", s.c_name()},
       {"table", owned_by_name(s)},
       {"rows", join(rows, "\n")},
       {"count", std::to_string(rows.size())}});
}

// The record that describes one message type used as a sequence element,
// with its sequence initializer and finalizer.
void emit_sequence_type(const Structure& element, Ownership& ownership, Printer& p) {
  p.emit(R"(
    // Sequences of $type$.
    static bool
    init__$type$__Sequence(void * sequence, size_t size)
    {
      return $type$__Sequence__init(sequence, size);
    }

    static void
    fini__$type$__Sequence(void * sequence)
    {
      $type$__Sequence__fini(sequence);
    }

    static const pyconv_message_sequence_type $record$ = {
      "$type$__Sequence",
      sizeof($type$),
      init__$type$__Sequence,
      fini__$type$__Sequence,
      $from_py$,
      $to_py$,
      $owns$,
    };

  )", {{"type", element.c_name()},
       {"record", sequence_type_name(element)},
       {"owns", ownership.table_of(element)},
       {"from_py", from_py(element)},
       {"to_py", to_py(element)}});
}

void emit_file(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  // Nested types: their converters are declared here; those used as
  // sequence elements get a sequence record.
  std::map<std::string, const Structure*> nested, elements;
  std::set<std::string> includes = {c_functions_header(file)};
  for (const auto& s : file.structures) {
    for (const auto& f : s.fields) {
      if (!f.type.is_nested) continue;
      const Structure& n = u.nested(f.type);
      nested[n.c_name()] = &n;
      if (f.cardinality == Cardinality::Sequence) elements[n.c_name()] = &n;
      includes.insert(c_functions_header(*n.file));
    }
  }
  std::vector<std::string> include_lines;
  for (const auto& inc : includes) include_lines.push_back("#include \"" + inc + "\"");
  std::string declarations;
  for (const auto& [name, n] : nested) {
    declarations += render(R"(
      bool $from_py$(PyObject * pymsg, void * ros_message);
      PyObject * $to_py$(void * ros_message);
    )", {{"from_py", from_py(*n)}, {"to_py", to_py(*n)}});
  }

  std::ostream& o = out.file(py_file_stem(file) + "_s.c");
  Printer p(o);
  p.emit(R"(
    // $generated_from$: the Python converters of its structures.
    #include <Python.h>

    #include <stdbool.h>
    #include <stddef.h>

    #include "rosidl_generator_py/py_members.h"
    $includes$

  )", {{"generated_from", generated_from(file)}, {"includes", join(include_lines, "\n")}});
  if (!declarations.empty()) {
    p.emit(R"(
      // Converters of the nested types (exported by this library or by the
      // nested packages' Python conversion libraries).
      $declarations$
    )", {{"declarations", declarations}});
  }
  // What the elements of the message sequences own, so that a conversion
  // can see whether another one runs there before it releases them.
  Ownership ownership(u);
  std::vector<const Structure*> owners;
  for (const auto& [name, element] : elements) ownership.collect(*element, owners);
  for (const Structure* s : owners) emit_owned_by(u, *s, ownership, p);
  for (const auto& [name, element] : elements) emit_sequence_type(*element, ownership, p);
  for (const auto& s : file.structures) emit_structure(u, s, p);
}

}  // namespace

void emit_rosidl_generator_py(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) emit_file(universe, file, out);
}

}  // namespace codegen
