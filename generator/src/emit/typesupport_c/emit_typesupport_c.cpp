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
#include "emit/common/file_names.hpp"
#include "emit/common/printer.hpp"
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
  std::ostringstream declarations;
  {
    Printer p(declarations);
    const char* const declaration = R"(
      const rosidl_$record$_type_support_t *
      $getter$(void);
    )";
    for (const auto& s : file.structures)
      p.emit(declaration, {{"record", "message"}, {"getter", dispatch_message_getter(s)}});
    for (const auto& svc : file.services)
      p.emit(declaration, {{"record", "service"}, {"getter", dispatch_service_getter(file, svc)}});
    if (file.action) p.emit(declaration, {{"record", "action"}, {"getter", action_getter(file, *file.action)}});
  }
  write_c_header(
      out, "typesupport_c", path,
      generated_from(file) + ": the dispatch type support handle getters of its types.",
      {"\"rosidl_runtime_c/action_type_support_struct.h\"", "\"rosidl_runtime_c/message_type_support_struct.h\"",
       "\"rosidl_runtime_c/service_type_support_struct.h\""},
      declarations.str());
}

// The map of one type (symbol names, slots, map record), then its handle
// and getter. `record` is "message" or "service".
void emit_dispatch(const std::string& prefix, const std::string& package, const std::string& record,
                   const std::string symbols[2], const std::string& handle, const std::string& getter,
                   Printer& p) {
  p.emit(R"(
    static const char * const $prefix$symbol_names[2] = {
      "$symbol0$",
      "$symbol1$",
    };

    // one slot per implementation, owned by the dispatch function
    static void * $prefix$slots[2] = {NULL, NULL};

    static const type_support_map_t $prefix$type_support_map = {
      .size = 2,
      .package_name = "$package$",
      .typesupport_identifier = implementation_identifiers,
      .symbol_name = $prefix$symbol_names,
      .data = $prefix$slots,
    };

    rosidl_$record$_type_support_t $handle$ __attribute__((visibility("hidden"))) = {
      .typesupport_identifier = NULL,  // set when the library is loaded
      .data = &$prefix$type_support_map,
      .func = rosidl_typesupport_c__get_$record$_typesupport_handle_function,
    };

    const rosidl_$record$_type_support_t *
    $getter$(void)
    {
      return &$handle$;
    }

  )", {{"prefix", prefix},
       {"symbol0", symbols[0]},
       {"symbol1", symbols[1]},
       {"package", package},
       {"record", record},
       {"handle", handle},
       {"getter", getter}});
}

// The action record: its five handles, fetched on every call, each through
// its getter, and stored where the record does not hold that handle yet (all
// five return the same address on every call, so a complete record is never
// written again and readers of it never race with a call).
void emit_action(const InterfaceFile& file, const Action& a, Printer& p) {
  const std::string rec = record_prefix(file.package, file.kind, a.name) + "action_type_support";
  struct Store {
    const char* field;
    const char* record;
    std::string getter;
  };
  const Store stores[] = {
      {"goal_service_type_support", "service", dispatch_service_getter(file, *a.send_goal)},
      {"result_service_type_support", "service", dispatch_service_getter(file, *a.get_result)},
      {"cancel_service_type_support", "service",
       service_getter("rosidl_typesupport_c", "action_msgs", "srv", "CancelGoal")},
      {"feedback_message_type_support", "message", dispatch_message_getter(*a.feedback_message)},
      {"status_message_type_support", "message",
       message_getter("rosidl_typesupport_c", "action_msgs", "msg", "GoalStatusArray")},
  };
  std::vector<std::string> body;
  for (const auto& store : stores) {
    body.push_back(render(R"(
      {
        const rosidl_$record$_type_support_t * handle = $getter$();
        if (__atomic_load_n(&$rec$.$field$, __ATOMIC_ACQUIRE) != handle) {
          __atomic_store_n(&$rec$.$field$, handle, __ATOMIC_RELEASE);
        }
      })", {{"record", store.record}, {"getter", store.getter}, {"rec", rec}, {"field", store.field}}));
  }
  p.emit(R"(
    // action $name$

    static rosidl_action_type_support_t $rec$ = {
      .goal_service_type_support = NULL,
      .result_service_type_support = NULL,
      .cancel_service_type_support = NULL,
      .feedback_message_type_support = NULL,
      .status_message_type_support = NULL,
    };

    const rosidl_action_type_support_t *
    $getter$(void)
    {
      $body$
      return &$rec$;
    }

  )", {{"name", a.name}, {"rec", rec}, {"getter", action_getter(file, a)}, {"body", join(body, "\n")}});
}

void emit_source(const InterfaceFile& file, OutputSet& out) {
  const std::string path = file.package + "/" + file.kind + "/" + file.snake_name() + "__type_support_c.c";
  Printer p(out.file("typesupport_c/" + path));
  p.emit(R"(
    // $generated_from$: the dispatch type support of its types.
    #include "$header$"

    #include <stddef.h>

    #include "rosidl_typesupport_c/message_type_support_dispatch.h"
    #include "rosidl_typesupport_c/service_type_support_dispatch.h"
    #include "rosidl_typesupport_c/type_support_map.h"

  )", {{"generated_from", generated_from(file)}, {"header", header_path(file)}});
  if (file.action) {
    p.emit(R"(
      // the cancel service and status message of every action
      const rosidl_service_type_support_t *
      $cancel_getter$(void);
      const rosidl_message_type_support_t *
      $status_getter$(void);

    )", {{"cancel_getter", service_getter("rosidl_typesupport_c", "action_msgs", "srv", "CancelGoal")},
         {"status_getter", message_getter("rosidl_typesupport_c", "action_msgs", "msg", "GoalStatusArray")}});
  }
  p.emit(R"(
    // the implementations every map names, in map order
    static const char * const implementation_identifiers[2] = {
      "$implementation0$",
      "$implementation1$",
    };

  )", {{"implementation0", kImplementations[0]}, {"implementation1", kImplementations[1]}});
  for (const auto& s : file.structures) {
    p.emit(R"(
      // $t$

    )", {{"t", s.c_name()}});
    const std::string symbols[2] = {message_getter(kImplementations[0], s.package, s.kind, s.name),
                                    message_getter(kImplementations[1], s.package, s.kind, s.name)};
    emit_dispatch(record_prefix(s.package, s.kind, s.name), s.package, "message", symbols, message_handle(s),
                  dispatch_message_getter(s), p);
  }
  for (const auto& svc : file.services) {
    p.emit(R"(
      // service $name$

    )", {{"name", svc.name}});
    const std::string symbols[2] = {service_getter(kImplementations[0], file.package, file.kind, svc.name),
                                    service_getter(kImplementations[1], file.package, file.kind, svc.name)};
    emit_dispatch(record_prefix(file.package, file.kind, svc.name), file.package, "service", symbols,
                  service_handle(file, svc), dispatch_service_getter(file, svc), p);
  }
  if (file.action) emit_action(file, *file.action, p);
}

// The library's one load-time initializer.
void emit_load_initializer(const Package& package, OutputSet& out) {
  std::vector<std::string> declarations, stores;
  for (const auto& f : package.files) {
    for (const auto& s : f.structures) {
      declarations.push_back("extern rosidl_message_type_support_t " + message_handle(s) +
                             " __attribute__((visibility(\"hidden\")));");
      stores.push_back(message_handle(s) + ".typesupport_identifier = identifier;");
    }
    for (const auto& svc : f.services) {
      declarations.push_back("extern rosidl_service_type_support_t " + service_handle(f, svc) +
                             " __attribute__((visibility(\"hidden\")));");
      stores.push_back(service_handle(f, svc) + ".typesupport_identifier = identifier;");
    }
  }
  Printer p(out.file("typesupport_c/" + package.name + "/" + package.name + "__type_support_c_load.c"));
  p.emit(R"(
    // Generated: the load-time initializer of the dispatch library of $package$,
    // which stores the dispatch identifier into every message and service handle.
    #include "rosidl_runtime_c/message_type_support_struct.h"
    #include "rosidl_runtime_c/service_type_support_struct.h"
    #include "rosidl_typesupport_c/identifier.h"

    // the handles, defined (not exported) in the sources of the interface files
    $declarations$

    __attribute__((constructor))
    static void $package$__rosidl_typesupport_c__store_identifiers(void)
    {
      const char * identifier = rosidl_typesupport_c__typesupport_identifier;
      $stores$
    }
  )", {{"package", package.name}, {"declarations", join(declarations, "\n")}, {"stores", join(stores, "\n")}});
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
