// Emits the C CDR type support of one package (typesupport_fastrtps_c/):
// per interface file a header with the exported functions and a C++ source
// with, per structure, the CDR serializer and deserializer, the serialized
// and maximum size functions, the CDR callbacks record, the message handle
// and its getter, and per service type the service callbacks record, the
// service handle and its getter; per package the load-time initializer that
// completes the handles and the service records.
//
// What each kind of member needs (primitive, string, nested message, fixed
// array, sequence) is decided here once; the string, count and failure-text
// handling lives in the hand-written runtime/typesupport_fastrtps_c helper.
#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

#include "emit/common/c_names.hpp"
#include "emit/common/listing_order.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

const char* const kMessageGetterPrefix = "rosidl_typesupport_fastrtps_c__get_message_type_support_handle__";
const char* const kServiceGetterPrefix = "rosidl_typesupport_fastrtps_c__get_service_type_support_handle__";
const char* const kHelper = "talvoren_fastrtps_c::";

std::string message_getter(const std::string& c_name) { return kMessageGetterPrefix + c_name; }
std::string message_getter(const TypeRef& type) { return message_getter(c_element_type(type)); }
std::string size_function(const std::string& c_name) { return "get_serialized_size_" + c_name; }
std::string max_size_function(const std::string& c_name) { return "max_serialized_size_" + c_name; }
std::string service_c_name(const InterfaceFile& file, const Service& service) {
  return file.package + "__" + file.kind + "__" + service.name;
}
std::string service_getter(const InterfaceFile& file, const Service& service) {
  return kServiceGetterPrefix + service_c_name(file, service);
}
// Hidden function of each source that completes its handles at load time.
std::string file_load_function(const InterfaceFile& file) {
  return file.package + "__" + file.kind + "__" + file.snake_name() + "__fastrtps_c_load";
}

std::string detail_dir(const InterfaceFile& file) { return file.package + "/" + file.kind + "/detail/"; }
std::string header_path(const InterfaceFile& file) {
  return detail_dir(file) + file.snake_name() + "__rosidl_typesupport_fastrtps_c.h";
}
std::string source_path(const InterfaceFile& file) {
  return detail_dir(file) + file.snake_name() + "__type_support_c.cpp";
}

// The Fast-CDR operation type through which a primitive travels: unsigned
// kinds go through the signed type of the same width, bit for bit.
const char* cdr_type(Primitive p) {
  switch (p) {
    case Primitive::Bool: return "bool";
    case Primitive::Byte:
    case Primitive::Char:
    case Primitive::Uint8:
    case Primitive::Int8: return "char";
    case Primitive::Uint16:
    case Primitive::Int16: return "int16_t";
    case Primitive::Uint32:
    case Primitive::Int32: return "int32_t";
    case Primitive::Uint64:
    case Primitive::Int64: return "int64_t";
    case Primitive::Float32: return "float";
    case Primitive::Float64: return "double";
    case Primitive::String: break;
  }
  throw std::logic_error("no CDR type for a string");
}

// Whether the member's C type is the operation type itself (no cast needed).
bool travels_as_is(Primitive p) {
  return p == Primitive::Bool || p == Primitive::Float32 || p == Primitive::Float64;
}

std::string kind_comment(const Field& f) {
  std::string element = f.type.is_nested ? f.type.package + "/" + f.type.name : primitive_idl_name(f.type.primitive);
  if (f.cardinality == Cardinality::Sequence) return "sequence of " + element;
  if (f.cardinality == Cardinality::Array) return "array of " + std::to_string(f.array_size) + " " + element;
  return element;
}

// The fewest bytes one value of the type can take on the wire (padding not
// counted): what a received count is checked against before a sequence is
// created.
std::size_t min_wire_size(const Universe& u, const TypeRef& type);

std::size_t min_wire_size(const Universe& u, const Structure& s) {
  std::size_t total = 0;
  for (const auto& f : s.fields) {
    if (f.cardinality == Cardinality::Sequence) total += 4;
    else if (f.cardinality == Cardinality::Array) total += f.array_size * min_wire_size(u, f.type);
    else total += min_wire_size(u, f.type);
  }
  return std::max<std::size_t>(total, 1);
}

std::size_t min_wire_size(const Universe& u, const TypeRef& type) {
  if (type.is_nested) return min_wire_size(u, u.nested(type));
  if (type.is_string()) return 4;  // a length of 0 is the shortest string the reader accepts
  return primitive_size(type.primitive);
}

// ---------------------------------------------------------------------------
// Serializer

void emit_write_primitive(Primitive p, const std::string& value, std::ostream& o, const std::string& in) {
  // a boolean goes out as 1 or 0 whatever byte the member holds
  if (p == Primitive::Bool) o << in << kHelper << "write_bool(cdr, " << value << ");\n";
  else if (travels_as_is(p)) o << in << "cdr.serialize(" << value << ");\n";
  else o << in << "cdr.serialize(static_cast<" << cdr_type(p) << ">(" << value << "));\n";
}

void emit_write_primitive_array(Primitive p, const std::string& data, const std::string& count, std::ostream& o,
                                const std::string& in) {
  if (p == Primitive::Bool) o << in << kHelper << "write_bool_array(cdr, " << data << ", " << count << ");\n";
  else if (travels_as_is(p)) o << in << "cdr.serializeArray(" << data << ", " << count << ");\n";
  else
    o << in << "cdr.serializeArray(reinterpret_cast<const " << cdr_type(p) << " *>(" << data << "), " << count
      << ");\n";
}

void emit_write_nested(const Field& f, const std::string& address, std::ostream& o, const std::string& in) {
  o << in << "if (!" << kHelper << "callbacks_of(" << message_getter(f.type) << "())->cdr_serialize(" << address
    << ", cdr)) {\n"
    << in << "  return false;\n" << in << "}\n";
}

void emit_serialize_member(const Field& f, std::ostream& o) {
  const std::string m = "ros_message->" + f.name;
  o << "  // " << f.name << ": " << kind_comment(f) << "\n";
  if (f.cardinality == Cardinality::Single) {
    if (f.type.is_nested) {
      emit_write_nested(f, "&" + m, o, "  ");
    } else if (f.type.is_string()) {
      o << "  if (!" << kHelper << "write_string(cdr, " << m << ")) {\n    return false;\n  }\n";
    } else {
      emit_write_primitive(f.type.primitive, m, o, "  ");
    }
  } else if (f.cardinality == Cardinality::Array) {
    // a fixed-size array travels as its elements alone, without a count
    const std::string n = std::to_string(f.array_size);
    if (f.type.is_nested) {
      o << "  {\n    const message_type_support_callbacks_t * callbacks = " << kHelper << "callbacks_of("
        << message_getter(f.type) << "());\n"
        << "    for (size_t i = 0; i < " << n << "; ++i) {\n"
        << "      if (!callbacks->cdr_serialize(&" << m << "[i], cdr)) {\n        return false;\n      }\n"
        << "    }\n  }\n";
    } else if (f.type.is_string()) {
      o << "  for (size_t i = 0; i < " << n << "; ++i) {\n"
        << "    if (!" << kHelper << "write_string(cdr, " << m << "[i])) {\n      return false;\n    }\n  }\n";
    } else {
      emit_write_primitive_array(f.type.primitive, m, n, o, "  ");
    }
  } else {
    if (f.type.is_nested) {
      o << "  {\n    const message_type_support_callbacks_t * callbacks = " << kHelper << "callbacks_of("
        << message_getter(f.type) << "());\n"
        << "    " << kHelper << "write_count(cdr, " << m << ".size);\n"
        << "    for (size_t i = 0; i < " << m << ".size; ++i) {\n"
        << "      if (!callbacks->cdr_serialize(&" << m << ".data[i], cdr)) {\n        return false;\n      }\n"
        << "    }\n  }\n";
    } else if (f.type.is_string()) {
      o << "  if (!" << kHelper << "write_string_sequence(cdr, " << m << ")) {\n    return false;\n  }\n";
    } else {
      o << "  " << kHelper << "write_count(cdr, " << m << ".size);\n";
      emit_write_primitive_array(f.type.primitive, m + ".data", m + ".size", o, "  ");
    }
  }
}

void emit_serialize(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "static bool _" << s.name << "__cdr_serialize(const void * untyped_ros_message, eprosima::fastcdr::Cdr & cdr)\n"
    << "{\n"
    << "  if (!untyped_ros_message) {\n"
    << "    " << kHelper << "report(\"ros message handle is null\\n\");\n    return false;\n  }\n"
    << "  const " << t << " * ros_message = static_cast<const " << t << " *>(untyped_ros_message);\n\n";
  for (const auto& f : s.fields) emit_serialize_member(f, o);
  o << "  return true;\n}\n\n";
}

// ---------------------------------------------------------------------------
// Deserializer

void emit_read_primitive(Primitive p, const std::string& lvalue, std::ostream& o, const std::string& in) {
  if (p == Primitive::Bool) o << in << lvalue << " = " << kHelper << "read_bool(cdr);\n";
  else if (travels_as_is(p)) o << in << "cdr.deserialize(" << lvalue << ");\n";
  else o << in << "cdr.deserialize(reinterpret_cast<" << cdr_type(p) << " &>(" << lvalue << "));\n";
}

void emit_read_primitive_array(Primitive p, const std::string& data, const std::string& count, std::ostream& o,
                               const std::string& in) {
  if (p == Primitive::Bool) {
    // one byte at a time, so that every element becomes exactly true or false
    o << in << "for (size_t i = 0; i < " << count << "; ++i) {\n"
      << in << "  " << data << "[i] = " << kHelper << "read_bool(cdr);\n" << in << "}\n";
  } else if (travels_as_is(p)) {
    o << in << "cdr.deserializeArray(" << data << ", " << count << ");\n";
  } else {
    o << in << "cdr.deserializeArray(reinterpret_cast<" << cdr_type(p) << " *>(" << data << "), " << count << ");\n";
  }
}

std::string assign_failure_text(const Field& f) {
  return "\"failed to assign string into field '" + f.name + "'\\n\"";
}

void emit_deserialize_member(const Universe& u, const Field& f, std::ostream& o) {
  const std::string m = "ros_message->" + f.name;
  o << "  // " << f.name << ": " << kind_comment(f) << "\n";
  if (f.cardinality == Cardinality::Single) {
    if (f.type.is_nested) {
      o << "  if (!" << kHelper << "callbacks_of(" << message_getter(f.type) << "())->cdr_deserialize(cdr, &" << m
        << ")) {\n    return false;\n  }\n";
    } else if (f.type.is_string()) {
      o << "  if (!" << kHelper << "read_string(cdr, " << m << ", " << assign_failure_text(f) << ")) {\n"
        << "    return false;\n  }\n";
    } else {
      emit_read_primitive(f.type.primitive, m, o, "  ");
    }
    return;
  }
  if (f.cardinality == Cardinality::Array) {
    const std::string n = std::to_string(f.array_size);
    if (f.type.is_nested) {
      o << "  {\n    const message_type_support_callbacks_t * callbacks = " << kHelper << "callbacks_of("
        << message_getter(f.type) << "());\n"
        << "    for (size_t i = 0; i < " << n << "; ++i) {\n"
        << "      if (!callbacks->cdr_deserialize(cdr, &" << m << "[i])) {\n        return false;\n      }\n"
        << "    }\n  }\n";
    } else if (f.type.is_string()) {
      o << "  for (size_t i = 0; i < " << n << "; ++i) {\n"
        << "    if (!" << kHelper << "read_string(cdr, " << m << "[i], " << assign_failure_text(f) << ")) {\n"
        << "      return false;\n    }\n  }\n";
    } else {
      emit_read_primitive_array(f.type.primitive, m, n, o, "  ");
    }
    return;
  }
  // Sequence: the old elements are released and exactly `count` new ones
  // are created, once the stream is known to hold that many.
  const std::string seq = c_sequence_type(f.type);
  o << "  {\n";
  if (f.type.is_nested)
    o << "    const message_type_support_callbacks_t * callbacks = " << kHelper << "callbacks_of("
      << message_getter(f.type) << "());\n";
  o << "    const uint32_t count = " << kHelper << "read_count(cdr, " << min_wire_size(u, f.type) << ");\n"
    << "    if (" << m << ".data) {\n      " << seq << "__fini(&" << m << ");\n    }\n"
    << "    if (!" << seq << "__init(&" << m << ", count)) {\n"
    << "      " << kHelper << "report(\"failed to create array for field '" << f.name << "'\");\n"
    << "      return false;\n    }\n";
  if (f.type.is_nested) {
    o << "    for (uint32_t i = 0; i < count; ++i) {\n"
      << "      if (!callbacks->cdr_deserialize(cdr, &" << m << ".data[i])) {\n        return false;\n      }\n"
      << "    }\n";
  } else if (f.type.is_string()) {
    o << "    for (uint32_t i = 0; i < count; ++i) {\n"
      << "      if (!" << kHelper << "read_string(cdr, " << m << ".data[i], " << assign_failure_text(f) << ")) {\n"
      << "        return false;\n      }\n    }\n";
  } else {
    emit_read_primitive_array(f.type.primitive, m + ".data", "count", o, "    ");
  }
  o << "  }\n";
}

void emit_deserialize(const Universe& u, const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "static bool _" << s.name << "__cdr_deserialize(eprosima::fastcdr::Cdr & cdr, void * untyped_ros_message)\n"
    << "{\n"
    << "  if (!untyped_ros_message) {\n"
    << "    " << kHelper << "report(\"ros message handle is null\\n\");\n    return false;\n  }\n"
    << "  " << t << " * ros_message = static_cast<" << t << " *>(untyped_ros_message);\n\n";
  for (const auto& f : s.fields) emit_deserialize_member(u, f, o);
  o << "  return true;\n}\n\n";
}

// ---------------------------------------------------------------------------
// Serialized size

std::string pad(const std::string& width) {
  return std::string(kHelper) + "padding(current_alignment, " + width + ")";
}

void emit_size_member(const Field& f, std::ostream& o, bool& reads_message) {
  const std::string m = "ros_message->" + f.name;
  o << "  // " << f.name << ": " << kind_comment(f) << "\n";
  const std::string length = "  current_alignment += " + pad("4") + " + 4;\n";
  if (f.cardinality == Cardinality::Single) {
    if (f.type.is_nested) {
      reads_message = true;
      o << "  current_alignment += " << size_function(c_element_type(f.type)) << "(&" << m
        << ", current_alignment);\n";
    } else if (f.type.is_string()) {
      reads_message = true;
      o << "  current_alignment += " << pad("4") << " + 4 + " << m << ".size + 1;\n";
    } else {
      const std::string w = std::to_string(primitive_size(f.type.primitive));
      o << "  current_alignment += " << pad(w) << " + " << w << ";\n";
    }
    return;
  }
  const bool array = f.cardinality == Cardinality::Array;
  const std::string count = array ? std::to_string(f.array_size) : m + ".size";
  const std::string element = array ? m + "[i]" : m + ".data[i]";
  if (!array) {
    reads_message = true;
    o << length;
  }
  if (f.type.is_nested) {
    reads_message = true;
    o << "  for (size_t i = 0; i < " << count << "; ++i) {\n"
      << "    current_alignment += " << size_function(c_element_type(f.type)) << "(&" << element
      << ", current_alignment);\n  }\n";
  } else if (f.type.is_string()) {
    reads_message = true;
    o << "  for (size_t i = 0; i < " << count << "; ++i) {\n"
      << "    current_alignment += " << pad("4") << " + 4 + " << element << ".size + 1;\n  }\n";
  } else {
    // the elements' alignment counts even when there are none
    const std::string w = std::to_string(primitive_size(f.type.primitive));
    o << "  current_alignment += " << pad(w) << " + " << count << " * " << w << ";\n";
  }
}

void emit_size_function(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  std::ostringstream body;
  bool reads_message = false;
  for (const auto& f : s.fields) emit_size_member(f, body, reads_message);
  o << "size_t " << size_function(t) << "(const void * untyped_ros_message, size_t current_alignment)\n{\n";
  if (reads_message)
    o << "  const " << t << " * ros_message = static_cast<const " << t << " *>(untyped_ros_message);\n";
  else
    o << "  (void)untyped_ros_message;  // every member has a fixed size\n";
  o << "  const size_t initial_alignment = current_alignment;\n\n"
    << body.str() << "\n  return current_alignment - initial_alignment;\n}\n\n";
}

// ---------------------------------------------------------------------------
// Maximum serialized size

void emit_max_nested_call(const Field& f, const std::string& in, std::ostream& o) {
  o << in << "bool inner_full_bounded = true;\n" << in << "bool inner_is_plain = true;\n"
    << in << "const size_t inner_size = " << max_size_function(c_element_type(f.type))
    << "(inner_full_bounded, inner_is_plain, current_alignment);\n"
    << in << "current_alignment += inner_size;\n"
    << in << "full_bounded = full_bounded && inner_full_bounded;\n"
    << in << "is_plain = is_plain && inner_is_plain;\n";
}

void emit_max_member(const Field& f, std::ostream& o) {
  o << "  // " << f.name << ": " << kind_comment(f) << "\n";
  if (f.cardinality == Cardinality::Sequence) {
    // counted as empty; the elements' maximum is never visited
    o << "  full_bounded = false;\n  is_plain = false;\n"
      << "  current_alignment += " << pad("4") << " + 4;\n";
    if (!f.type.is_nested && !f.type.is_string()) {
      const std::string w = std::to_string(primitive_size(f.type.primitive));
      o << "  current_alignment += " << pad(w) << ";\n";
    }
    o << "  last_member_size = 0;\n";
    return;
  }
  const std::size_t n = f.cardinality == Cardinality::Array ? f.array_size : 1;
  if (f.type.is_nested) {
    if (n == 1) {
      o << "  {\n";
      emit_max_nested_call(f, "    ", o);
      o << "    last_member_size = inner_size;\n  }\n";
    } else {
      o << "  last_member_size = 0;\n  for (size_t i = 0; i < " << n << "; ++i) {\n";
      emit_max_nested_call(f, "    ", o);
      o << "    last_member_size += inner_size;\n  }\n";
    }
  } else if (f.type.is_string()) {
    o << "  full_bounded = false;\n  is_plain = false;\n";
    if (n == 1) o << "  current_alignment += " << pad("4") << " + 4 + 1;\n";
    else
      o << "  for (size_t i = 0; i < " << n << "; ++i) {\n    current_alignment += " << pad("4")
        << " + 4 + 1;\n  }\n";
  } else {
    const std::string w = std::to_string(primitive_size(f.type.primitive));
    const std::string bytes = n == 1 ? w : std::to_string(n) + " * " + w;
    o << "  current_alignment += " << pad(w) << " + " << bytes << ";\n"
      << "  last_member_size = " << bytes << ";\n";
  }
}

void emit_max_size_function(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "size_t " << max_size_function(t) << "(bool & full_bounded, bool & is_plain, size_t current_alignment)\n{\n"
    << "  const size_t initial_alignment = current_alignment;\n"
    << "  size_t last_member_size = 0;\n"
    << "  full_bounded = true;\n  is_plain = true;\n\n";
  for (const auto& f : s.fields) emit_max_member(f, o);
  const Field& last = s.fields.back();
  o << "\n  const size_t max_size = current_alignment - initial_alignment;\n"
    << "  // plain only if the encoding ends where the C structure's last member ends\n"
    << "  if (is_plain) {\n"
    << "    is_plain = offsetof(" << t << ", " << last.name << ") + last_member_size == max_size;\n"
    << "  }\n"
    << "  return max_size;\n}\n\n";
}

// ---------------------------------------------------------------------------
// Callbacks, records, handles and getters

void emit_callbacks_and_handle(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  const std::string n = s.name;
  o << "static uint32_t _" << n << "__get_serialized_size(const void * untyped_ros_message)\n{\n"
    << "  const size_t size = " << size_function(t) << "(untyped_ros_message, 0);\n"
    << "  // a size of 4 GiB or more does not fit the 32-bit result: report the\n"
    << "  // largest one rather than a wrapped, too small size\n"
    << "  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);\n}\n\n"
    << "static size_t _" << n << "__max_serialized_size(char & bounds_info)\n{\n"
    << "  bool full_bounded = true;\n  bool is_plain = true;\n"
    << "  const size_t max_size = " << max_size_function(t) << "(full_bounded, is_plain, 0);\n"
    << "  bounds_info = is_plain ? ROSIDL_TYPESUPPORT_FASTRTPS_PLAIN_TYPE :\n"
    << "    full_bounded ? ROSIDL_TYPESUPPORT_FASTRTPS_BOUNDED_TYPE : ROSIDL_TYPESUPPORT_FASTRTPS_UNBOUNDED_TYPE;\n"
    << "  return max_size;\n}\n\n"
    << "static const message_type_support_callbacks_t _" << n << "__callbacks = {\n"
    << "  \"" << s.package << "::" << s.kind << "\",\n"
    << "  \"" << n << "\",\n"
    << "  _" << n << "__cdr_serialize,\n"
    << "  _" << n << "__cdr_deserialize,\n"
    << "  _" << n << "__get_serialized_size,\n"
    << "  _" << n << "__max_serialized_size,\n};\n\n"
    << "// the identifier is stored at load time\n"
    << "static rosidl_message_type_support_t _" << n << "__handle = {\n"
    << "  nullptr,\n  &_" << n << "__callbacks,\n  get_message_typesupport_handle_function,\n};\n\n"
    << "const rosidl_message_type_support_t * " << message_getter(t) << "(void)\n{\n"
    << "  return &_" << n << "__handle;\n}\n\n";
}

void emit_service(const InterfaceFile& file, const Service& service, std::ostream& o) {
  const std::string n = service.name;
  o << "// service " << n << "\n\n"
    << "// the request and response handles and the identifier are stored at load time\n"
    << "static service_type_support_callbacks_t _" << n << "__service_callbacks = {\n"
    << "  \"" << file.package << "::" << file.kind << "\",\n"
    << "  \"" << n << "\",\n  nullptr,\n  nullptr,\n};\n\n"
    << "static rosidl_service_type_support_t _" << n << "__service_handle = {\n"
    << "  nullptr,\n  &_" << n << "__service_callbacks,\n  get_service_typesupport_handle_function,\n};\n\n"
    << "const rosidl_service_type_support_t * " << service_getter(file, service) << "(void)\n{\n"
    << "  return &_" << n << "__service_handle;\n}\n\n";
}

void emit_file_load(const InterfaceFile& file, std::ostream& o) {
  o << "// Completes this file's handles and service records; called once by the\n"
    << "// library's load-time initializer. The getters are called by their\n"
    << "// exported names, so an interposed getter supplies the handle a record keeps.\n"
    << "TALVOREN_FASTRTPS_C_INTERNAL void " << file_load_function(file) << "(void)\n{\n";
  for (const auto& s : file.structures)
    o << "  _" << s.name << "__handle.typesupport_identifier = rosidl_typesupport_fastrtps_c__identifier;\n";
  for (const auto& service : file.services) {
    const std::string n = service.name;
    o << "  _" << n << "__service_callbacks.request_members_ = " << message_getter(service.request->c_name())
      << "();\n"
      << "  _" << n << "__service_callbacks.response_members_ = " << message_getter(service.response->c_name())
      << "();\n"
      << "  _" << n << "__service_handle.typesupport_identifier = rosidl_typesupport_fastrtps_c__identifier;\n";
  }
  o << "}\n";
}

// ---------------------------------------------------------------------------
// Files

void emit_header(const InterfaceFile& file, OutputSet& out) {
  const std::string path = header_path(file);
  std::ostringstream& o = out.file("typesupport_fastrtps_c/" + path);
  const std::string guard = include_guard(path);
  o << "// Generated from " << file.kind << "/" << file.name << "." << file.kind
    << ": the exported functions of its C CDR type support (C++ callers).\n"
    << "#ifndef " << guard << "\n#define " << guard << "\n\n"
    << "#include <stddef.h>\n\n"
    << "#include \"rosidl_runtime_c/message_type_support_struct.h\"\n";
  if (!file.services.empty()) o << "#include \"rosidl_runtime_c/service_type_support_struct.h\"\n";
  o << "\nextern \"C\"\n{\n";
  for (const auto& s : file.structures) {
    const std::string t = s.c_name();
    o << "\n// " << t << "\n"
      << "size_t " << size_function(t) << "(const void * untyped_ros_message, size_t current_alignment);\n"
      << "size_t " << max_size_function(t) << "(bool & full_bounded, bool & is_plain, size_t current_alignment);\n"
      << "const rosidl_message_type_support_t * " << message_getter(t) << "(void);\n";
  }
  for (const auto& service : file.services)
    o << "\n// " << service_c_name(file, service) << "\n"
      << "const rosidl_service_type_support_t * " << service_getter(file, service) << "(void);\n";
  o << "}\n\n#endif  // " << guard << "\n";
}

void emit_source(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  std::ostringstream& o = out.file("typesupport_fastrtps_c/" + source_path(file));
  // headers of the nested types: their CDR functions, and the sequence
  // functions of sequence element types
  std::set<std::string> includes;
  bool primitive_sequences = false;
  bool strings = false;
  for (const auto& s : file.structures) {
    for (const auto& f : s.fields) {
      if (f.type.is_nested) {
        const InterfaceFile& nested_file = *u.nested(f.type).file;
        if (&nested_file != &file) {
          includes.insert(header_path(nested_file));
          if (f.cardinality == Cardinality::Sequence) includes.insert(c_functions_header(nested_file));
        }
      } else if (f.type.is_string()) {
        strings = true;
      } else if (f.cardinality == Cardinality::Sequence) {
        primitive_sequences = true;
      }
    }
  }
  if (strings) includes.insert("rosidl_runtime_c/string_functions.h");
  if (primitive_sequences) includes.insert("rosidl_runtime_c/primitives_sequence_functions.h");

  o << "// Generated from " << file.kind << "/" << file.name << "." << file.kind
    << ": CDR serialization, sizes, callbacks records and handles of its C structures.\n"
    << "#include \"" << header_path(file) << "\"\n\n"
    << "#include <stddef.h>\n#include <stdint.h>\n\n"
    << "#include \"fastcdr/Cdr.h\"\n"
    << "#include \"rosidl_typesupport_fastrtps_c/identifier.h\"\n"
    << "#include \"rosidl_typesupport_fastrtps_cpp/message_type_support.h\"\n";
  if (!file.services.empty()) o << "#include \"rosidl_typesupport_fastrtps_cpp/service_type_support.h\"\n";
  o << "#include \"typesupport_fastrtps_c/cdr_members.hpp\"\n\n"
    << "#include \"" << c_umbrella_header(file) << "\"\n";
  for (const auto& inc : includes) o << "#include \"" << inc << "\"\n";
  o << "\n";

  for (const auto& s : file.structures) {
    o << "// " << s.c_name() << "\n\n";
    emit_serialize(s, o);
    emit_deserialize(u, s, o);
    emit_size_function(s, o);
    emit_max_size_function(s, o);
    emit_callbacks_and_handle(s, o);
  }
  for (const auto& service : file.services) emit_service(file, service, o);
  emit_file_load(file, o);
}

// The library's one load-time initializer: the interface files in the
// reverse of the package's listing order.
void emit_initializer(const Package& package, OutputSet& out) {
  std::ostringstream& o = out.file("typesupport_fastrtps_c/" + package.name + "/detail/load_time_initializer.cpp");
  const auto order = listing_order(package);
  o << "// Generated: the load-time initializer of " << package.name << "'s C CDR type support. It stores\n"
    << "// the implementation identifier into every handle and the request and response\n"
    << "// handles into every service record, walking the interface files in the reverse\n"
    << "// of the package's listing order.\n"
    << "#include \"typesupport_fastrtps_c/cdr_members.hpp\"\n\n";
  for (const auto* f : order) o << "TALVOREN_FASTRTPS_C_INTERNAL void " << file_load_function(*f) << "(void);\n";
  o << "\n__attribute__((constructor))\nstatic void " << package.name << "__rosidl_typesupport_fastrtps_c__load(void)\n{\n";
  for (auto it = order.rbegin(); it != order.rend(); ++it) o << "  " << file_load_function(**it) << "();\n";
  o << "}\n";
}

}  // namespace

void emit_typesupport_fastrtps_c(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) {
    emit_header(file, out);
    emit_source(universe, file, out);
  }
  emit_initializer(package, out);
}

}  // namespace codegen
