// Emits the C introspection support of one package: per interface file a
// header that declares the handle getters and a source that holds, per
// structure, the init and fini entries, the accessors of its sequence (and
// fixed array) members, its member entries, member table, message handle
// and handle getter, and per service type its service table, handle and
// getter.
//
// The records are plain static data; only the fields the getters fill on
// request (handle identifiers, the nested handles of the member entries,
// the request and response tables of the service tables) start out null.
// Those fields are written and read with atomic operations, so that getters
// racing on first use never tear or lose a pointer: every store writes the
// one value all callers write, and only where the field does not hold it
// yet, so that readers of a complete record never race with a getter.
#include <set>
#include <sstream>

#include "emit/common/c_header.hpp"
#include "emit/common/c_names.hpp"
#include "emit/emitters.hpp"
#include "emit/typesupport_introspection_c/introspection_c_names.hpp"

namespace codegen {
namespace {

// Field-type code of one element, as the enumerator of field_types.h.
const char* type_code(const TypeRef& type) {
  if (type.is_nested) return "rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE";
  switch (type.primitive) {
    case Primitive::Float32: return "rosidl_typesupport_introspection_c__ROS_TYPE_FLOAT";
    case Primitive::Float64: return "rosidl_typesupport_introspection_c__ROS_TYPE_DOUBLE";
    case Primitive::Char: return "rosidl_typesupport_introspection_c__ROS_TYPE_CHAR";
    case Primitive::Bool: return "rosidl_typesupport_introspection_c__ROS_TYPE_BOOLEAN";
    case Primitive::Byte: return "rosidl_typesupport_introspection_c__ROS_TYPE_OCTET";
    case Primitive::Uint8: return "rosidl_typesupport_introspection_c__ROS_TYPE_UINT8";
    case Primitive::Int8: return "rosidl_typesupport_introspection_c__ROS_TYPE_INT8";
    case Primitive::Uint16: return "rosidl_typesupport_introspection_c__ROS_TYPE_UINT16";
    case Primitive::Int16: return "rosidl_typesupport_introspection_c__ROS_TYPE_INT16";
    case Primitive::Uint32: return "rosidl_typesupport_introspection_c__ROS_TYPE_UINT32";
    case Primitive::Int32: return "rosidl_typesupport_introspection_c__ROS_TYPE_INT32";
    case Primitive::Uint64: return "rosidl_typesupport_introspection_c__ROS_TYPE_UINT64";
    case Primitive::Int64: return "rosidl_typesupport_introspection_c__ROS_TYPE_INT64";
    case Primitive::String: return "rosidl_typesupport_introspection_c__ROS_TYPE_STRING";
  }
  return "0";
}

// "talvoren_protocol__msg__DectObjects2D__rosidl_typesupport_introspection_c__"
std::string prefix(const Structure& s) { return s.c_name() + "__rosidl_typesupport_introspection_c__"; }

std::string init_entry(const Structure& s) { return prefix(s) + s.name + "_init_function"; }
std::string fini_entry(const Structure& s) { return prefix(s) + s.name + "_fini_function"; }
std::string member_array(const Structure& s) { return prefix(s) + s.name + "_message_member_array"; }
std::string member_table(const Structure& s) { return prefix(s) + s.name + "_message_members"; }
std::string message_handle(const Structure& s) { return prefix(s) + s.name + "_message_type_support_handle"; }
std::string accessor(const Structure& s, const Field& f, const char* which) {
  return prefix(s) + which + "__" + s.name + "__" + f.name;
}

std::string service_prefix(const InterfaceFile& file, const Service& svc) {
  return file.package + "__" + file.kind + "__" + svc.name + "__rosidl_typesupport_introspection_c__";
}
std::string service_table(const InterfaceFile& file, const Service& svc) {
  return service_prefix(file, svc) + svc.name + "_service_members";
}
std::string service_handle(const InterfaceFile& file, const Service& svc) {
  return service_prefix(file, svc) + svc.name + "_service_type_support_handle";
}

bool has_accessors(const Field& f) { return f.cardinality != Cardinality::Single; }

void emit_header(const InterfaceFile& file, OutputSet& out) {
  const std::string path = introspection_c_header(file);
  std::ostringstream& o = open_c_header(
      out, "typesupport_introspection_c", path,
      "Generated from " + file.kind + "/" + file.name + "." + file.kind +
          ": the introspection handle getters of its C structures.",
      {"\"rosidl_runtime_c/message_type_support_struct.h\"", "\"rosidl_runtime_c/service_type_support_struct.h\""});
  for (const auto& s : file.structures)
    o << "const rosidl_message_type_support_t *\n" << introspection_c_message_getter(s) << "(void);\n";
  for (const auto& svc : file.services)
    o << "const rosidl_service_type_support_t *\n" << introspection_c_service_getter(file, svc) << "(void);\n";
  close_c_header(o, path);
}

// The init entry forwards to __init and the fini entry to __fini. The init
// entry cannot report a failed __init; it clears the structure instead, so
// that whatever the memory held before, the fini entry (or another init)
// finds an empty structure: __init has already released what it made.
void emit_init_fini(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "void " << init_entry(s) << "(\n  void * message_memory, enum rosidl_runtime_c__message_initialization _init)\n{\n"
    << "  // every mode leads to the same initialization\n  (void)_init;\n"
    << "  if (!" << t << "__init(message_memory) && message_memory) {\n"
    << "    memset(message_memory, 0, sizeof(" << t << "));\n  }\n}\n\n"
    << "void " << fini_entry(s) << "(void * message_memory)\n{\n"
    << "  " << t << "__fini(message_memory);\n}\n\n";
}

// The accessors of one sequence or fixed-array member. They work on the
// member itself (the structure's address plus the entry's offset); fetch and
// assign reach their element through the exported get_const and get
// functions of the same member and copy it bit for bit.
void emit_accessors(const Structure& s, const Field& f, std::ostream& o) {
  const std::string elem = c_element_type(f.type);
  const bool sequence = f.cardinality == Cardinality::Sequence;
  const std::string record = sequence ? c_sequence_type(f.type) : elem;
  o << "// accessors of " << s.name << "." << f.name << "\n\n";
  o << "size_t " << accessor(s, f, "size_function") << "(const void * untyped_member)\n{\n";
  if (sequence)
    o << "  const " << record << " * member = (const " << record << " *)untyped_member;\n"
      << "  return member->size;\n}\n\n";
  else
    o << "  (void)untyped_member;\n  return " << f.array_size << ";\n}\n\n";

  const std::string data = sequence ? "member->data" : "member";
  o << "const void * " << accessor(s, f, "get_const_function") << "(const void * untyped_member, size_t index)\n{\n"
    << "  const " << record << " * member = (const " << record << " *)untyped_member;\n"
    << "  return &" << data << "[index];\n}\n\n";
  o << "void * " << accessor(s, f, "get_function") << "(void * untyped_member, size_t index)\n{\n"
    << "  " << record << " * member = (" << record << " *)untyped_member;\n"
    << "  return &" << data << "[index];\n}\n\n";
  o << "void " << accessor(s, f, "fetch_function") << "(const void * untyped_member, size_t index, void * untyped_value)\n{\n"
    << "  const void * item = " << accessor(s, f, "get_const_function") << "(untyped_member, index);\n"
    << "  memcpy(untyped_value, item, sizeof(" << elem << "));\n}\n\n";
  o << "void " << accessor(s, f, "assign_function") << "(void * untyped_member, size_t index, const void * untyped_value)\n{\n"
    << "  void * item = " << accessor(s, f, "get_function") << "(untyped_member, index);\n"
    << "  memcpy(item, untyped_value, sizeof(" << elem << "));\n}\n\n";
  if (sequence) {
    // The old elements are discarded, whatever the new size.
    o << "bool " << accessor(s, f, "resize_function") << "(void * untyped_member, size_t size)\n{\n"
      << "  " << record << " * member = (" << record << " *)untyped_member;\n"
      << "  " << record << "__fini(member);\n"
      << "  return " << record << "__init(member, size);\n}\n\n";
  }
}

void emit_member_entries(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "static rosidl_typesupport_introspection_c__MessageMember " << member_array(s) << "["
    << s.fields.size() << "] = {\n";
  for (const auto& f : s.fields) {
    const bool acc = has_accessors(f);
    const bool resize = f.cardinality == Cardinality::Sequence;
    auto fn = [&](const char* which) { return acc ? accessor(s, f, which) : std::string("NULL"); };
    o << "  {\n"
      << "    .name_ = \"" << f.name << "\",\n"
      << "    .type_id_ = " << type_code(f.type) << ",\n"
      << "    .string_upper_bound_ = 0,\n"
      << "    .members_ = NULL,"
      << (f.type.is_nested ? "  // set by the structure's handle getter" : "") << "\n"
      << "    .is_array_ = " << (acc ? "true" : "false") << ",\n"
      << "    .array_size_ = " << (f.cardinality == Cardinality::Array ? f.array_size : 0) << ",\n"
      << "    .is_upper_bound_ = false,\n"
      << "    .offset_ = offsetof(" << t << ", " << f.name << "),\n"
      << "    .default_value_ = NULL,\n"
      << "    .size_function = " << fn("size_function") << ",\n"
      << "    .get_const_function = " << fn("get_const_function") << ",\n"
      << "    .get_function = " << fn("get_function") << ",\n"
      << "    .fetch_function = " << fn("fetch_function") << ",\n"
      << "    .assign_function = " << fn("assign_function") << ",\n"
      << "    .resize_function = " << (resize ? fn("resize_function") : std::string("NULL")) << ",\n"
      << "  },\n";
  }
  o << "};\n\n";
}

void emit_message_records(const Structure& s, std::ostream& o) {
  const std::string t = s.c_name();
  o << "static const rosidl_typesupport_introspection_c__MessageMembers " << member_table(s) << " = {\n"
    << "  .message_namespace_ = \"" << s.package << "__" << s.kind << "\",\n"
    << "  .message_name_ = \"" << s.name << "\",\n"
    << "  .member_count_ = " << s.fields.size() << ",\n"
    << "  .size_of_ = sizeof(" << t << "),\n"
    << "  .members_ = " << member_array(s) << ",\n"
    << "  .init_function = " << init_entry(s) << ",\n"
    << "  .fini_function = " << fini_entry(s) << ",\n"
    << "};\n\n"
    << "static rosidl_message_type_support_t " << message_handle(s) << " = {\n"
    << "  .typesupport_identifier = NULL,  // set by the handle getter\n"
    << "  .data = &" << member_table(s) << ",\n"
    << "  .func = get_message_typesupport_handle_function,\n"
    << "};\n\n";
}

// Stores the identifier into a handle whose identifier is still null; a
// value already there stays.
void emit_identifier_store(const std::string& handle, std::ostream& o) {
  o << "  if (!__atomic_load_n(&" << handle << ".typesupport_identifier, __ATOMIC_ACQUIRE)) {\n"
    << "    const char * expected = NULL;\n"
    << "    __atomic_compare_exchange_n(\n"
    << "      &" << handle << ".typesupport_identifier, &expected,\n"
    << "      rosidl_typesupport_introspection_c__identifier, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);\n"
    << "  }\n";
}

// The message getter fetches the handle of every message-typed member on
// every call (through that type's own getter, which completes the nested
// records first) and stores it when the entry does not hold it already, so
// that once the entry is complete a call writes nothing that a reader could
// race with; then it sets its identifier if it is still null.
void emit_message_getter(const Structure& s, std::ostream& o) {
  o << "const rosidl_message_type_support_t *\n" << introspection_c_message_getter(s) << "(void)\n{\n";
  std::size_t index = 0;
  for (const auto& f : s.fields) {
    if (f.type.is_nested) {
      const std::string entry = member_array(s) + "[" + std::to_string(index) + "].members_";
      o << "  {\n"
        << "    // " << f.name << "\n"
        << "    const rosidl_message_type_support_t * nested =\n"
        << "      " << introspection_c_message_getter(f.type.package, f.type.kind, f.type.name) << "();\n"
        << "    if (__atomic_load_n(&" << entry << ", __ATOMIC_ACQUIRE) != nested) {\n"
        << "      __atomic_store_n(&" << entry << ", nested, __ATOMIC_RELEASE);\n"
        << "    }\n"
        << "  }\n";
    }
    ++index;
  }
  emit_identifier_store(message_handle(s), o);
  o << "  return &" << message_handle(s) << ";\n}\n\n";
}

void emit_service(const InterfaceFile& file, const Service& svc, std::ostream& o) {
  const std::string table = service_table(file, svc);
  const std::string handle = service_handle(file, svc);
  o << "// service " << svc.name << "\n\n"
    << "static rosidl_typesupport_introspection_c__ServiceMembers " << table << " = {\n"
    << "  .service_namespace_ = \"" << file.package << "__" << file.kind << "\",\n"
    << "  .service_name_ = \"" << svc.name << "\",\n"
    << "  .request_members_ = NULL,  // set by the handle getter\n"
    << "  .response_members_ = NULL,  // set by the handle getter\n"
    << "};\n\n"
    << "static rosidl_service_type_support_t " << handle << " = {\n"
    << "  .typesupport_identifier = NULL,  // set by the handle getter\n"
    << "  .data = &" << table << ",\n"
    << "  .func = get_service_typesupport_handle_function,\n"
    << "};\n\n"
    << "const rosidl_service_type_support_t *\n" << introspection_c_service_getter(file, svc) << "(void)\n{\n";
  emit_identifier_store(handle, o);
  // The request and response tables, fetched only while still null.
  const std::pair<const char*, const Structure*> sides[] = {{"request_members_", svc.request},
                                                            {"response_members_", svc.response}};
  for (const auto& [field, structure] : sides) {
    o << "  if (!__atomic_load_n(&" << table << "." << field << ", __ATOMIC_ACQUIRE)) {\n"
      << "    const rosidl_message_type_support_t * message =\n"
      << "      " << introspection_c_message_getter(*structure) << "();\n"
      << "    __atomic_store_n(\n"
      << "      &" << table << "." << field << ",\n"
      << "      (const rosidl_typesupport_introspection_c__MessageMembers *)message->data, __ATOMIC_RELEASE);\n"
      << "  }\n";
  }
  o << "  return &" << handle << ";\n}\n\n";
}

void emit_source(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  const std::string path =
      file.package + "/" + file.kind + "/detail/" + file.snake_name() + "__type_support.c";
  std::ostringstream& o = out.file("typesupport_introspection_c/" + path);

  // Own headers first, then those of the files whose types are nested.
  std::set<std::string> functions_headers, introspection_headers;
  for (const auto& s : file.structures)
    for (const auto& f : s.fields)
      if (f.type.is_nested) {
        const InterfaceFile* nf = u.nested(f.type).file;
        if (nf == &file) continue;
        functions_headers.insert(c_functions_header(*nf));
        introspection_headers.insert(introspection_c_header(*nf));
      }
  o << "// Generated from " << file.kind << "/" << file.name << "." << file.kind
    << ": the introspection support of its C structures.\n"
    << "#include \"" << introspection_c_header(file) << "\"\n\n"
    << "#include <stdbool.h>\n#include <stddef.h>\n#include <string.h>\n\n"
    << "#include \"rosidl_runtime_c/message_initialization.h\"\n"
    << "#include \"rosidl_runtime_c/primitives_sequence_functions.h\"\n"
    << "#include \"rosidl_runtime_c/string_functions.h\"\n"
    << "#include \"rosidl_typesupport_introspection_c/field_types.h\"\n"
    << "#include \"rosidl_typesupport_introspection_c/identifier.h\"\n"
    << "#include \"rosidl_typesupport_introspection_c/message_introspection.h\"\n"
    << "#include \"rosidl_typesupport_introspection_c/service_introspection.h\"\n\n"
    << "#include \"" << c_functions_header(file) << "\"\n";
  for (const auto& h : functions_headers) o << "#include \"" << h << "\"\n";
  for (const auto& h : introspection_headers) o << "#include \"" << h << "\"\n";
  o << "\n";

  for (const auto& s : file.structures) {
    o << "// " << s.c_name() << "\n\n";
    emit_init_fini(s, o);
    for (const auto& f : s.fields)
      if (has_accessors(f)) emit_accessors(s, f, o);
    emit_member_entries(s, o);
    emit_message_records(s, o);
    emit_message_getter(s, o);
  }
  for (const auto& svc : file.services) emit_service(file, svc, o);
}

}  // namespace

void emit_typesupport_introspection_c(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) {
    emit_header(file, out);
    emit_source(universe, file, out);
  }
}

}  // namespace codegen
