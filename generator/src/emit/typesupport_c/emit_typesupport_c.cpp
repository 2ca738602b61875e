// Emits the C type support dispatch of one package: per interface file a
// header that declares the dispatch handle getters and a source with, per
// message structure and service type, the dispatch handle, its type support
// map and the getter, and per action the action type support record and its
// getter; and one source with the library's load-time initializer, which
// stores the dispatch identifier into every handle.
//
// The maps name the implementation libraries and their handle getters only
// as strings: the library links against none of them. The handles are not
// exported (hidden), so only their getters reach them; the initializer, in
// its own file, reaches them by name within the library.
#include <sstream>

#include "emit/common/c_header.hpp"
#include "emit/common/c_names.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

// Implementations the maps name, in map order: CDR, then introspection.
const char* const kImplementations[] = {"rosidl_typesupport_fastrtps_c", "rosidl_typesupport_introspection_c"};

std::string message_getter(const std::string& impl, const std::string& package, const std::string& kind,
                           const std::string& type) {
  return impl + "__get_message_type_support_handle__" + package + "__" + kind + "__" + type;
}
std::string service_getter(const std::string& impl, const std::string& package, const std::string& kind,
                           const std::string& service) {
  return impl + "__get_service_type_support_handle__" + package + "__" + kind + "__" + service;
}
std::string dispatch_message_getter(const Structure& s) {
  return message_getter("rosidl_typesupport_c", s.package, s.kind, s.name);
}
std::string dispatch_service_getter(const InterfaceFile& f, const Service& svc) {
  return service_getter("rosidl_typesupport_c", f.package, f.kind, svc.name);
}
std::string action_getter(const InterfaceFile& f, const Action& a) {
  return "rosidl_typesupport_c__get_action_type_support_handle__" + f.package + "__" + f.kind + "__" + a.name;
}

// Prefix of the static records of one structure or service type.
std::string record_prefix(const std::string& package, const std::string& kind, const std::string& name) {
  return package + "__" + kind + "__" + name + "__rosidl_typesupport_c__";
}
std::string message_handle(const Structure& s) {
  return record_prefix(s.package, s.kind, s.name) + "message_type_support_handle";
}
std::string service_handle(const InterfaceFile& f, const Service& svc) {
  return record_prefix(f.package, f.kind, svc.name) + "service_type_support_handle";
}

std::string header_path(const InterfaceFile& f) {
  return f.package + "/" + f.kind + "/" + f.snake_name() + "__rosidl_typesupport_c.h";
}

void emit_header(const InterfaceFile& file, OutputSet& out) {
  const std::string path = header_path(file);
  std::ostringstream& o = open_c_header(
      out, "typesupport_c", path,
      "Generated from " + file.kind + "/" + file.name + "." + file.kind +
          ": the dispatch type support handle getters of its types.",
      {"\"rosidl_runtime_c/action_type_support_struct.h\"", "\"rosidl_runtime_c/message_type_support_struct.h\"",
       "\"rosidl_runtime_c/service_type_support_struct.h\""});
  for (const auto& s : file.structures)
    o << "const rosidl_message_type_support_t *\n" << dispatch_message_getter(s) << "(void);\n";
  for (const auto& svc : file.services)
    o << "const rosidl_service_type_support_t *\n" << dispatch_service_getter(file, svc) << "(void);\n";
  if (file.action)
    o << "const rosidl_action_type_support_t *\n" << action_getter(file, *file.action) << "(void);\n";
  close_c_header(o, path);
}

// The map of one type (symbol names, slots, map record), then its handle
// and getter. `record` is "message" or "service".
void emit_dispatch(const std::string& prefix, const std::string& package, const std::string& record,
                   const std::string symbols[2], const std::string& handle, const std::string& getter,
                   std::ostream& o) {
  const std::string handle_type = "rosidl_" + record + "_type_support_t";
  o << "static const char * const " << prefix << "symbol_names[2] = {\n";
  for (int i = 0; i < 2; ++i) o << "  \"" << symbols[i] << "\",\n";
  o << "};\n\n"
    << "// one slot per implementation, owned by the dispatch function\n"
    << "static void * " << prefix << "slots[2] = {NULL, NULL};\n\n"
    << "static const type_support_map_t " << prefix << "type_support_map = {\n"
    << "  .size = 2,\n"
    << "  .package_name = \"" << package << "\",\n"
    << "  .typesupport_identifier = implementation_identifiers,\n"
    << "  .symbol_name = " << prefix << "symbol_names,\n"
    << "  .data = " << prefix << "slots,\n"
    << "};\n\n"
    << handle_type << " " << handle << " __attribute__((visibility(\"hidden\"))) = {\n"
    << "  .typesupport_identifier = NULL,  // set when the library is loaded\n"
    << "  .data = &" << prefix << "type_support_map,\n"
    << "  .func = rosidl_typesupport_c__get_" << record << "_typesupport_handle_function,\n"
    << "};\n\n"
    << "const " << handle_type << " *\n" << getter << "(void)\n{\n"
    << "  return &" << handle << ";\n}\n\n";
}

// The action record: its five handles, fetched on every call, each through
// its getter, and stored where the record does not hold that handle yet (all
// five return the same address on every call, so a complete record is never
// written again and readers of it never race with a call).
void emit_action(const InterfaceFile& file, const Action& a, std::ostream& o) {
  const std::string rec = record_prefix(file.package, file.kind, a.name) + "action_type_support";
  o << "// action " << a.name << "\n\n"
    << "static rosidl_action_type_support_t " << rec << " = {\n"
    << "  .goal_service_type_support = NULL,\n"
    << "  .result_service_type_support = NULL,\n"
    << "  .cancel_service_type_support = NULL,\n"
    << "  .feedback_message_type_support = NULL,\n"
    << "  .status_message_type_support = NULL,\n"
    << "};\n\n"
    << "const rosidl_action_type_support_t *\n" << action_getter(file, a) << "(void)\n{\n";
  const std::pair<const char*, std::string> stores[] = {
      {"goal_service_type_support", dispatch_service_getter(file, *a.send_goal)},
      {"result_service_type_support", dispatch_service_getter(file, *a.get_result)},
      {"cancel_service_type_support", service_getter("rosidl_typesupport_c", "action_msgs", "srv", "CancelGoal")},
      {"feedback_message_type_support", dispatch_message_getter(*a.feedback_message)},
      {"status_message_type_support", message_getter("rosidl_typesupport_c", "action_msgs", "msg", "GoalStatusArray")},
  };
  for (const auto& [field, getter] : stores) {
    const std::string type = std::string(field).find("message") != std::string::npos
                                 ? "rosidl_message_type_support_t"
                                 : "rosidl_service_type_support_t";
    o << "  {\n"
      << "    const " << type << " * handle = " << getter << "();\n"
      << "    if (__atomic_load_n(&" << rec << "." << field << ", __ATOMIC_ACQUIRE) != handle) {\n"
      << "      __atomic_store_n(&" << rec << "." << field << ", handle, __ATOMIC_RELEASE);\n"
      << "    }\n"
      << "  }\n";
  }
  o << "  return &" << rec << ";\n}\n\n";
}

void emit_source(const InterfaceFile& file, OutputSet& out) {
  const std::string path = file.package + "/" + file.kind + "/" + file.snake_name() + "__type_support_c.c";
  std::ostringstream& o = out.file("typesupport_c/" + path);
  o << "// Generated from " << file.kind << "/" << file.name << "." << file.kind
    << ": the dispatch type support of its types.\n"
    << "#include \"" << header_path(file) << "\"\n\n"
    << "#include <stddef.h>\n\n"
    << "#include \"rosidl_typesupport_c/message_type_support_dispatch.h\"\n"
    << "#include \"rosidl_typesupport_c/service_type_support_dispatch.h\"\n"
    << "#include \"rosidl_typesupport_c/type_support_map.h\"\n\n";
  if (file.action)
    o << "// the cancel service and status message of every action\n"
      << "const rosidl_service_type_support_t *\n"
      << service_getter("rosidl_typesupport_c", "action_msgs", "srv", "CancelGoal") << "(void);\n"
      << "const rosidl_message_type_support_t *\n"
      << message_getter("rosidl_typesupport_c", "action_msgs", "msg", "GoalStatusArray") << "(void);\n\n";
  o << "// the implementations every map names, in map order\n"
    << "static const char * const implementation_identifiers[2] = {\n";
  for (const char* impl : kImplementations) o << "  \"" << impl << "\",\n";
  o << "};\n\n";
  for (const auto& s : file.structures) {
    o << "// " << s.c_name() << "\n\n";
    const std::string symbols[2] = {message_getter(kImplementations[0], s.package, s.kind, s.name),
                                    message_getter(kImplementations[1], s.package, s.kind, s.name)};
    emit_dispatch(record_prefix(s.package, s.kind, s.name), s.package, "message", symbols, message_handle(s),
                  dispatch_message_getter(s), o);
  }
  for (const auto& svc : file.services) {
    o << "// service " << svc.name << "\n\n";
    const std::string symbols[2] = {service_getter(kImplementations[0], file.package, file.kind, svc.name),
                                    service_getter(kImplementations[1], file.package, file.kind, svc.name)};
    emit_dispatch(record_prefix(file.package, file.kind, svc.name), file.package, "service", symbols,
                  service_handle(file, svc), dispatch_service_getter(file, svc), o);
  }
  if (file.action) emit_action(file, *file.action, o);
}

// The library's one load-time initializer.
void emit_load_initializer(const Package& package, OutputSet& out) {
  std::ostringstream& o = out.file("typesupport_c/" + package.name + "/" + package.name + "__type_support_c_load.c");
  o << "// Generated: the load-time initializer of the dispatch library of " << package.name
    << ",\n// which stores the dispatch identifier into every message and service handle.\n"
    << "#include \"rosidl_runtime_c/message_type_support_struct.h\"\n"
    << "#include \"rosidl_runtime_c/service_type_support_struct.h\"\n"
    << "#include \"rosidl_typesupport_c/identifier.h\"\n\n"
    << "// the handles, defined (not exported) in the sources of the interface files\n";
  for (const auto& f : package.files) {
    for (const auto& s : f.structures)
      o << "extern rosidl_message_type_support_t " << message_handle(s) << " __attribute__((visibility(\"hidden\")));\n";
    for (const auto& svc : f.services)
      o << "extern rosidl_service_type_support_t " << service_handle(f, svc)
        << " __attribute__((visibility(\"hidden\")));\n";
  }
  o << "\n__attribute__((constructor))\nstatic void " << package.name << "__rosidl_typesupport_c__store_identifiers(void)\n{\n"
    << "  const char * identifier = rosidl_typesupport_c__typesupport_identifier;\n";
  for (const auto& f : package.files) {
    for (const auto& s : f.structures) o << "  " << message_handle(s) << ".typesupport_identifier = identifier;\n";
    for (const auto& svc : f.services) o << "  " << service_handle(f, svc) << ".typesupport_identifier = identifier;\n";
  }
  o << "}\n";
}

}  // namespace

void emit_typesupport_c(const Universe& universe, const Package& package, OutputSet& out) {
  (void)universe;
  for (const auto& file : package.files) {
    emit_header(file, out);
    emit_source(file, out);
  }
  emit_load_initializer(package, out);
}

}  // namespace codegen
