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
#include "emit/common/file_names.hpp"
#include "emit/common/printer.hpp"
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
  std::ostringstream declarations;
  {
    Printer p(declarations);
    for (const auto& s : file.structures) {
      p.emit(R"(
        const rosidl_message_type_support_t *
        $getter$(void);
      )", {{"getter", introspection_c_message_getter(s)}});
    }
    for (const auto& svc : file.services) {
      p.emit(R"(
        const rosidl_service_type_support_t *
        $getter$(void);
      )", {{"getter", introspection_c_service_getter(file, svc)}});
    }
  }
  write_c_header(
      out, "typesupport_introspection_c", path,
      generated_from(file) + ": the introspection handle getters of its C structures.",
      {"\"rosidl_runtime_c/message_type_support_struct.h\"", "\"rosidl_runtime_c/service_type_support_struct.h\""},
      declarations.str());
}

// The init entry forwards to __init and the fini entry to __fini. The init
// entry cannot report a failed __init; it clears the structure instead, so
// that whatever the memory held before, the fini entry (or another init)
// finds an empty structure: __init has already released what it made.
void emit_init_fini(const Structure& s, Printer& p) {
  p.emit(R"(
    void $init_entry$(
      void * message_memory, enum rosidl_runtime_c__message_initialization _init)
    {
      // every mode leads to the same initialization
      (void)_init;
      if (!$t$__init(message_memory) && message_memory) {
        memset(message_memory, 0, sizeof($t$));
      }
    }

    void $fini_entry$(void * message_memory)
    {
      $t$__fini(message_memory);
    }

  )", {{"t", s.c_name()}, {"init_entry", init_entry(s)}, {"fini_entry", fini_entry(s)}});
}

// The accessors of one sequence or fixed-array member. They work on the
// member itself (the structure's address plus the entry's offset); fetch and
// assign reach their element through the exported get_const and get
// functions of the same member and copy it bit for bit.
void emit_accessors(const Structure& s, const Field& f, Printer& p) {
  const std::string elem = c_element_type(f.type);
  const bool sequence = f.cardinality == Cardinality::Sequence;
  const std::string record = sequence ? c_sequence_type(f.type) : elem;
  const Vars vars = {{"structure", s.name},
                     {"member", f.name},
                     {"record", record},
                     {"element", elem},
                     {"data", sequence ? "member->data" : "member"},
                     {"array_size", std::to_string(f.array_size)},
                     {"size_function", accessor(s, f, "size_function")},
                     {"get_const_function", accessor(s, f, "get_const_function")},
                     {"get_function", accessor(s, f, "get_function")},
                     {"fetch_function", accessor(s, f, "fetch_function")},
                     {"assign_function", accessor(s, f, "assign_function")},
                     {"resize_function", accessor(s, f, "resize_function")}};
  p.emit(R"(
    // accessors of $structure$.$member$

  )", vars);
  if (sequence) {
    p.emit(R"(
      size_t $size_function$(const void * untyped_member)
      {
        const $record$ * member = (const $record$ *)untyped_member;
        return member->size;
      }

    )", vars);
  } else {
    p.emit(R"(
      size_t $size_function$(const void * untyped_member)
      {
        (void)untyped_member;
        return $array_size$;
      }

    )", vars);
  }
  p.emit(R"(
    const void * $get_const_function$(const void * untyped_member, size_t index)
    {
      const $record$ * member = (const $record$ *)untyped_member;
      return &$data$[index];
    }

    void * $get_function$(void * untyped_member, size_t index)
    {
      $record$ * member = ($record$ *)untyped_member;
      return &$data$[index];
    }

    void $fetch_function$(const void * untyped_member, size_t index, void * untyped_value)
    {
      const void * item = $get_const_function$(untyped_member, index);
      memcpy(untyped_value, item, sizeof($element$));
    }

    void $assign_function$(void * untyped_member, size_t index, const void * untyped_value)
    {
      void * item = $get_function$(untyped_member, index);
      memcpy(item, untyped_value, sizeof($element$));
    }

  )", vars);
  if (sequence) {
    // The old elements are discarded, whatever the new size.
    p.emit(R"(
      bool $resize_function$(void * untyped_member, size_t size)
      {
        $record$ * member = ($record$ *)untyped_member;
        $record$__fini(member);
        return $record$__init(member, size);
      }

    )", vars);
  }
}

std::string member_entry(const Structure& s, const Field& f) {
  const bool acc = has_accessors(f);
  const bool resize = f.cardinality == Cardinality::Sequence;
  auto fn = [&](const char* which) { return acc ? accessor(s, f, which) : std::string("NULL"); };
  return render(R"(
    {
      .name_ = "$name$",
      .type_id_ = $type_code$,
      .string_upper_bound_ = 0,
      .members_ = NULL,$members_note$
      .is_array_ = $is_array$,
      .array_size_ = $array_size$,
      .is_upper_bound_ = false,
      .offset_ = offsetof($t$, $name$),
      .default_value_ = NULL,
      .size_function = $size_function$,
      .get_const_function = $get_const_function$,
      .get_function = $get_function$,
      .fetch_function = $fetch_function$,
      .assign_function = $assign_function$,
      .resize_function = $resize_function$,
    },)", {{"name", f.name},
           {"t", s.c_name()},
           {"type_code", type_code(f.type)},
           {"members_note", f.type.is_nested ? "  // set by the structure's handle getter" : ""},
           {"is_array", acc ? "true" : "false"},
           {"array_size", std::to_string(f.cardinality == Cardinality::Array ? f.array_size : 0)},
           {"size_function", fn("size_function")},
           {"get_const_function", fn("get_const_function")},
           {"get_function", fn("get_function")},
           {"fetch_function", fn("fetch_function")},
           {"assign_function", fn("assign_function")},
           {"resize_function", resize ? fn("resize_function") : std::string("NULL")}});
}

void emit_member_entries(const Structure& s, Printer& p) {
  std::vector<std::string> entries;
  for (const auto& f : s.fields) entries.push_back(member_entry(s, f));
  p.emit(R"(
    static rosidl_typesupport_introspection_c__MessageMember $member_array$[$count$] = {
      $entries$
    };

  )", {{"member_array", member_array(s)},
       {"count", std::to_string(s.fields.size())},
       {"entries", join(entries, "\n")}});
}

void emit_message_records(const Structure& s, Printer& p) {
  p.emit(R"(
    static const rosidl_typesupport_introspection_c__MessageMembers $member_table$ = {
      .message_namespace_ = "$package$__$kind$",
      .message_name_ = "$name$",
      .member_count_ = $count$,
      .size_of_ = sizeof($t$),
      .members_ = $member_array$,
      .init_function = $init_entry$,
      .fini_function = $fini_entry$,
    };

    static rosidl_message_type_support_t $handle$ = {
      .typesupport_identifier = NULL,  // set by the handle getter
      .data = &$member_table$,
      .func = get_message_typesupport_handle_function,
    };

  )", {{"t", s.c_name()},
       {"package", s.package},
       {"kind", s.kind},
       {"name", s.name},
       {"count", std::to_string(s.fields.size())},
       {"member_table", member_table(s)},
       {"member_array", member_array(s)},
       {"init_entry", init_entry(s)},
       {"fini_entry", fini_entry(s)},
       {"handle", message_handle(s)}});
}

// Stores the identifier into a handle whose identifier is still null; a
// value already there stays.
std::string identifier_store(const std::string& handle) {
  return render(R"(
    if (!__atomic_load_n(&$handle$.typesupport_identifier, __ATOMIC_ACQUIRE)) {
      const char * expected = NULL;
      __atomic_compare_exchange_n(
        &$handle$.typesupport_identifier, &expected,
        rosidl_typesupport_introspection_c__identifier, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    })", {{"handle", handle}});
}

// The message getter fetches the handle of every message-typed member on
// every call (through that type's own getter, which completes the nested
// records first) and stores it when the entry does not hold it already, so
// that once the entry is complete a call writes nothing that a reader could
// race with; then it sets its identifier if it is still null.
void emit_message_getter(const Structure& s, Printer& p) {
  std::vector<std::string> nested_stores;
  std::size_t index = 0;
  for (const auto& f : s.fields) {
    if (f.type.is_nested) {
      nested_stores.push_back(render(R"(
        {
          // $name$
          const rosidl_message_type_support_t * nested =
            $getter$();
          if (__atomic_load_n(&$entry$, __ATOMIC_ACQUIRE) != nested) {
            __atomic_store_n(&$entry$, nested, __ATOMIC_RELEASE);
          }
        })", {{"name", f.name},
              {"getter", introspection_c_message_getter(f.type.package, f.type.kind, f.type.name)},
              {"entry", member_array(s) + "[" + std::to_string(index) + "].members_"}}));
    }
    ++index;
  }
  p.emit(R"(
    const rosidl_message_type_support_t *
    $getter$(void)
    {
      $nested_stores$
      $identifier_store$
      return &$handle$;
    }

  )", {{"getter", introspection_c_message_getter(s)},
       {"nested_stores", join(nested_stores, "\n")},
       {"identifier_store", identifier_store(message_handle(s))},
       {"handle", message_handle(s)}});
}

// The service getter sets its identifier if it is still null, and fetches
// the request and response tables only while they are still null.
void emit_service(const InterfaceFile& file, const Service& svc, Printer& p) {
  const std::string table = service_table(file, svc);
  const std::string handle = service_handle(file, svc);
  std::vector<std::string> table_stores;
  const std::pair<const char*, const Structure*> sides[] = {{"request_members_", svc.request},
                                                            {"response_members_", svc.response}};
  for (const auto& [field, structure] : sides) {
    table_stores.push_back(render(R"(
      if (!__atomic_load_n(&$table$.$field$, __ATOMIC_ACQUIRE)) {
        const rosidl_message_type_support_t * message =
          $getter$();
        __atomic_store_n(
          &$table$.$field$,
          (const rosidl_typesupport_introspection_c__MessageMembers *)message->data, __ATOMIC_RELEASE);
      })", {{"table", table}, {"field", field}, {"getter", introspection_c_message_getter(*structure)}}));
  }
  p.emit(R"(
    // service $name$

    static rosidl_typesupport_introspection_c__ServiceMembers $table$ = {
      .service_namespace_ = "$package$__$kind$",
      .service_name_ = "$name$",
      .request_members_ = NULL,  // set by the handle getter
      .response_members_ = NULL,  // set by the handle getter
    };

    static rosidl_service_type_support_t $handle$ = {
      .typesupport_identifier = NULL,  // set by the handle getter
      .data = &$table$,
      .func = get_service_typesupport_handle_function,
    };

    const rosidl_service_type_support_t *
    $getter$(void)
    {
      $identifier_store$
      $table_stores$
      return &$handle$;
    }

  )", {{"name", svc.name},
       {"package", file.package},
       {"kind", file.kind},
       {"table", table},
       {"handle", handle},
       {"getter", introspection_c_service_getter(file, svc)},
       {"identifier_store", identifier_store(handle)},
       {"table_stores", join(table_stores, "\n")}});
}

void emit_source(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  const std::string path = detail_path(file, "__type_support.c");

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
  std::vector<std::string> includes;
  for (const auto& h : functions_headers) includes.push_back("#include \"" + h + "\"");
  for (const auto& h : introspection_headers) includes.push_back("#include \"" + h + "\"");

  Printer p(out.file("typesupport_introspection_c/" + path));
  p.emit(R"(
    // $generated_from$: the introspection support of its C structures.
    #include "$header$"

    #include <stdbool.h>
    #include <stddef.h>
    #include <string.h>

    #include "rosidl_runtime_c/message_initialization.h"
    #include "rosidl_runtime_c/primitives_sequence_functions.h"
    #include "rosidl_runtime_c/string_functions.h"
    #include "rosidl_typesupport_introspection_c/field_types.h"
    #include "rosidl_typesupport_introspection_c/identifier.h"
    #include "rosidl_typesupport_introspection_c/message_introspection.h"
    #include "rosidl_typesupport_introspection_c/service_introspection.h"

    #include "$functions_header$"
    $includes$

  )", {{"generated_from", generated_from(file)},
       {"header", introspection_c_header(file)},
       {"functions_header", c_functions_header(file)},
       {"includes", join(includes, "\n")}});

  for (const auto& s : file.structures) {
    p.emit(R"(
      // $t$

    )", {{"t", s.c_name()}});
    emit_init_fini(s, p);
    for (const auto& f : s.fields)
      if (has_accessors(f)) emit_accessors(s, f, p);
    emit_member_entries(s, p);
    emit_message_records(s, p);
    emit_message_getter(s, p);
  }
  for (const auto& svc : file.services) emit_service(file, svc, p);
}

}  // namespace

void emit_typesupport_introspection_c(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) {
    emit_header(file, out);
    emit_source(universe, file, out);
  }
}

}  // namespace codegen
