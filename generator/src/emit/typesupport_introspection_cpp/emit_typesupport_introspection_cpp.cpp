// Emits the C++ introspection support of one package: per interface file a
// header that declares the handle getters and a source that holds, per
// structure, the init and fini entries, the accessors of its vector (and
// fixed array) members, its member entries, member table, message handle
// and the two message getters, and per service type its service table,
// handle and the two service getters; per package the load-time
// initializer.
//
// The member tables are constant data. The handles, the member entries of
// structures that hold a message and the service tables are writable: the
// load-time initializer stores every handle's identifier and every nested
// type's handle, and a service getter stores the request and response
// tables while either is still null. Those fields are written and read with
// atomic operations, so that getters racing on first use never tear or lose
// a pointer; every store writes the one value all callers write.
#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "emit/common/c_names.hpp"
#include "emit/common/cpp_names.hpp"
#include "emit/common/file_names.hpp"
#include "emit/common/listing_order.hpp"
#include "emit/common/printer.hpp"
#include "emit/emitters.hpp"
#include "emit/typesupport_introspection_cpp/introspection_cpp_names.hpp"

namespace codegen {
namespace {

// Every output path of this family starts with kFamily plus a slash, and every type code is
// qualified with kIntrospection.
const char* const kFamily = "typesupport_introspection_cpp";
const char* const kIntrospection = "::rosidl_typesupport_introspection_cpp";

// Field-type code of one element, as the constant of field_types.hpp.
std::string type_code(const TypeRef& type) {
  std::string code;
  // Every nested field gets the same ROS_TYPE_MESSAGE code whichever structure it names. The
  // entry's members_ field, filled when the library is loaded, tells which structure it is.
  if (type.is_nested) {
    code = "ROS_TYPE_MESSAGE";
  } else {
    switch (type.primitive) {
      case Primitive::Float32: code = "ROS_TYPE_FLOAT"; break;
      case Primitive::Float64: code = "ROS_TYPE_DOUBLE"; break;
      case Primitive::Char: code = "ROS_TYPE_CHAR"; break;
      case Primitive::Bool: code = "ROS_TYPE_BOOLEAN"; break;
      case Primitive::Byte: code = "ROS_TYPE_OCTET"; break;
      case Primitive::Uint8: code = "ROS_TYPE_UINT8"; break;
      case Primitive::Int8: code = "ROS_TYPE_INT8"; break;
      case Primitive::Uint16: code = "ROS_TYPE_UINT16"; break;
      case Primitive::Int16: code = "ROS_TYPE_INT16"; break;
      case Primitive::Uint32: code = "ROS_TYPE_UINT32"; break;
      case Primitive::Int32: code = "ROS_TYPE_INT32"; break;
      case Primitive::Uint64: code = "ROS_TYPE_UINT64"; break;
      case Primitive::Int64: code = "ROS_TYPE_INT64"; break;
      case Primitive::String: code = "ROS_TYPE_STRING"; break;
    }
  }
  // For example, Primitive::Float64 gives
  // "::rosidl_typesupport_introspection_cpp::ROS_TYPE_DOUBLE" and Primitive::Byte gives the OCTET
  // code.
  return std::string(kIntrospection) + "::" + code;
}

// This is true for both fixed arrays and sequences. Such fields get accessor functions and an
// is_array_ of true in their member entry.
bool has_accessors(const Field& f) { return f.cardinality != Cardinality::Single; }
// This matches sequences of bool only. A fixed array of bool takes the generic accessors through
// data(), while this case gets no get or get_const function.
bool is_bool_vector(const Field& f) {
  return f.cardinality == Cardinality::Sequence && !f.type.is_nested && f.type.primitive == Primitive::Bool;
}
// This is true if any field, whether single, array or sequence, has a nested type. Such a
// structure's member array is emitted without const so that the loader can store members_ into it.
bool holds_message(const Structure& s) {
  for (const auto& f : s.fields)
    if (f.type.is_nested) return true;
  return false;
}

// Names of the records of one structure, in the structure's namespace.
std::string member_array(const Structure& s) { return s.name + "_message_member_array"; }
// For a structure "Header" this gives "Header_message_members". The getters and the load function
// name these records by the same helpers, so the names must stay in step.
std::string member_table(const Structure& s) { return s.name + "_message_members"; }
std::string message_handle(const Structure& s) { return s.name + "_message_type_support_handle"; }
// For example, structure Point, field data and which "size_function" give
// "size_function__Point__data".
std::string accessor(const Structure& s, const Field& f, const char* which) {
  return std::string(which) + "__" + s.name + "__" + f.name;
}
std::string service_table(const Service& svc) { return svc.name + "_service_members"; }
std::string service_handle(const Service& svc) { return svc.name + "_service_type_support_handle"; }
// A file named "Point2D" gives "load__point2_d", because the snake-case conversion starts a new
// word at a capital that follows a digit.
std::string file_load_function(const InterfaceFile& file) { return "load__" + file.snake_name(); }
// For package "std_msgs" and kind "msg" this gives
// "std_msgs::msg::rosidl_typesupport_introspection_cpp". It must match the namespaces that
// emit_source opens around the records, since the getters reach the handles by this qualified
// name.
std::string own_namespace(const InterfaceFile& file) {
  return file.package + "::" + file.kind + "::rosidl_typesupport_introspection_cpp";
}

// ---------------------------------------------------------------------------
// Header

void emit_header(const InterfaceFile& file, OutputSet& out) {
  const std::string path = introspection_cpp_header(file);
  // This gathers one template specialization and one C getter declaration per structure, then per
  // service, in the file's order.
  std::vector<std::string> templates, c_getters;
  for (const auto& s : file.structures) {
    templates.push_back(render(R"(
      template<>
      ROSIDL_TYPESUPPORT_INTROSPECTION_CPP_PUBLIC
      const rosidl_message_type_support_t *
      get_message_type_support_handle<$class$>();)", {{"class", cpp_class(s)}}));
    c_getters.push_back(render(R"(
      const rosidl_message_type_support_t *
      $getter$();)", {{"getter", introspection_cpp_message_getter(s)}}));
  }
  for (const auto& svc : file.services) {
    templates.push_back(render(R"(
      template<>
      ROSIDL_TYPESUPPORT_INTROSPECTION_CPP_PUBLIC
      const rosidl_service_type_support_t *
      get_service_type_support_handle<$service$>();)",
                               {{"service", cpp_service_class(file, svc)}}));
    c_getters.push_back(render(R"(
      const rosidl_service_type_support_t *
      $getter$();)", {{"getter", introspection_cpp_service_getter(file, svc)}}));
  }
  // The header lands under the family directory, and its include guard is derived from the path
  // without that prefix.
  Printer p(out.file(std::string(kFamily) + "/" + path));
  p.emit(R"(
    // $generated_from$: the C++ introspection handle getters of its classes.
    #ifndef $guard$
    #define $guard$

    #include "rosidl_runtime_c/message_type_support_struct.h"
    #include "rosidl_runtime_c/service_type_support_struct.h"
    #include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"
    #include "rosidl_typesupport_introspection_cpp/service_type_support_decl.hpp"
    #include "rosidl_typesupport_introspection_cpp/visibility_control.h"
    #include "$struct_header$"

    namespace rosidl_typesupport_introspection_cpp
    {

    $templates$

    }  // namespace rosidl_typesupport_introspection_cpp

    extern "C"
    {

    $c_getters$

    }  // extern "C"

    #endif  // $guard$
  )",
         {{"generated_from", generated_from(file)},
          {"guard", include_guard(path)},
          {"struct_header", cpp_struct_header(file)},
          {"templates", join(templates, "\n\n")},
          {"c_getters", join(c_getters, "\n\n")}});
}

// ---------------------------------------------------------------------------
// Source: one structure

void emit_init_fini(const Structure& s, Printer& p) {
  // The init function constructs the class in place in memory the caller provides. The fini
  // function only runs the destructor, so freeing the memory stays with the caller.
  p.emit(R"(
    void $name$_init_function(void * message_memory, rosidl_runtime_cpp::MessageInitialization _init)
    {
      new (message_memory) $class$(_init);
    }

    void $name$_fini_function(void * message_memory)
    {
      auto * typed_message = static_cast<$class$ *>(message_memory);
      typed_message->~$name$();
    }

  )",
         {{"name", s.name}, {"class", cpp_class(s)}});
}

// The accessors of one vector or fixed-array member. They work on the
// member itself (the object's address plus the entry's offset). Fetch and
// assign reach their element through the exported get_const and get
// functions of the same member and copy it by the element's copy
// assignment; the boolean vector has no addressable elements and reads and
// writes its bits directly.
void emit_accessors(const Structure& s, const Field& f, Printer& p) {
  // member_type is the class's own "_<field>_type" typedef, so every accessor casts to the exact
  // declared member type.
  const Vars vars = {{"member_type", cpp_class(s) + "::_" + f.name + "_type"},
                     {"size", accessor(s, f, "size_function")},
                     {"get_const", accessor(s, f, "get_const_function")},
                     {"get", accessor(s, f, "get_function")},
                     {"fetch", accessor(s, f, "fetch_function")},
                     {"assign", accessor(s, f, "assign_function")},
                     {"resize", accessor(s, f, "resize_function")},
                     {"structure", s.name},
                     {"field", f.name}};
  // A size function is emitted for every vector and fixed-array member, including the boolean
  // vector.
  p.emit(R"(
    // accessors of $structure$.$field$

    size_t $size$(const void * untyped_member)
    {
      const auto * member = static_cast<const $member_type$ *>(untyped_member);
      return member->size();
    }

  )", vars);
  // The boolean vector goes through operator[] and returns early, so it gets no get or get_const.
  // It is always a sequence, which is why its resize is emitted here unconditionally.
  if (is_bool_vector(f)) {
    p.emit(R"(
      void $fetch$(const void * untyped_member, size_t index, void * untyped_value)
      {
        const auto & member = *static_cast<const $member_type$ *>(untyped_member);
        auto & value = *static_cast<bool *>(untyped_value);
        value = member[index];
      }

      // The source is read as one byte: any non-zero byte sets the bit (a bool
      // object holding another value than 0 or 1 cannot be read as bool).
      void $assign$(void * untyped_member, size_t index, const void * untyped_value)
      {
        auto & member = *static_cast<$member_type$ *>(untyped_member);
        const unsigned char value = *static_cast<const unsigned char *>(untyped_value);
        member[index] = value != 0;
      }

      void $resize$(void * untyped_member, size_t size)
      {
        auto * member = static_cast<$member_type$ *>(untyped_member);
        member->resize(size);
      }

    )", vars);
    return;
  }
  // The index is not checked against the size here. Callers must keep it below what the size
  // function returns.
  p.emit(R"(
    const void * $get_const$(const void * untyped_member, size_t index)
    {
      const auto * member = static_cast<const $member_type$ *>(untyped_member);
      return member->data() + index;
    }

    void * $get$(void * untyped_member, size_t index)
    {
      auto * member = static_cast<$member_type$ *>(untyped_member);
      return member->data() + index;
    }

    void $fetch$(const void * untyped_member, size_t index, void * untyped_value)
    {
      using element_type = $member_type$::value_type;
      const auto & item = *static_cast<const element_type *>($get_const$(untyped_member, index));
      auto & value = *static_cast<element_type *>(untyped_value);
      value = item;
    }

    void $assign$(void * untyped_member, size_t index, const void * untyped_value)
    {
      using element_type = $member_type$::value_type;
      auto & item = *static_cast<element_type *>($get$(untyped_member, index));
      const auto & value = *static_cast<const element_type *>(untyped_value);
      item = value;
    }

  )", vars);
  // Only sequences can change length. For fixed arrays, member_entry writes nullptr in place of
  // the resize function.
  if (f.cardinality == Cardinality::Sequence) {
    p.emit(R"(
      void $resize$(void * untyped_member, size_t size)
      {
        auto * member = static_cast<$member_type$ *>(untyped_member);
        member->resize(size);
      }

    )", vars);
  }
}

// This builds one MessageMember initializer. A single field gets nullptr for every function and an
// array_size_ of 0. A fixed array of N gets N and no resize. A sequence gets 0 and a resize. A
// bool sequence additionally lacks get and get_const.
std::string member_entry(const Structure& s, const Field& f) {
  const bool acc = has_accessors(f);
  const bool addressable = acc && !is_bool_vector(f);
  // The lambda names the accessor only when present is true and writes nullptr otherwise. That way
  // the entry names exactly the functions emit_accessors emitted.
  auto fn = [&](bool present, const char* which) {
    return present ? accessor(s, f, which) : std::string("nullptr");
  };
  // Every entry gets a string bound of 0, is_upper_bound_ of false and no default value. members_
  // starts as nullptr and is written at load time only for nested fields.
  return render(R"(
    {
      "$name$",  // name_
      $type_code$,  // type_id_
      0,  // string_upper_bound_
      nullptr,  // members_$members_note$
      $is_array$,  // is_array_
      $array_size$,  // array_size_
      false,  // is_upper_bound_
      offsetof($class$, $name$),  // offset_
      nullptr,  // default_value_
      $size$,  // size_function
      $get_const$,  // get_const_function
      $get$,  // get_function
      $fetch$,  // fetch_function
      $assign$,  // assign_function
      $resize$,  // resize_function
    })",
                {{"name", f.name},
                 {"type_code", type_code(f.type)},
                 {"members_note", f.type.is_nested ? ", set when the library is loaded" : ""},
                 {"is_array", acc ? "true" : "false"},
                 {"array_size", std::to_string(f.cardinality == Cardinality::Array ? f.array_size : 0)},
                 {"class", cpp_class(s)},
                 {"size", fn(acc, "size_function")},
                 {"get_const", fn(addressable, "get_const_function")},
                 {"get", fn(addressable, "get_function")},
                 {"fetch", fn(acc, "fetch_function")},
                 {"assign", fn(acc, "assign_function")},
                 {"resize", fn(f.cardinality == Cardinality::Sequence, "resize_function")}});
}

// Entries follow s.fields order, and file_load relies on the same order for its indices.
void emit_message_records(const Structure& s, Printer& p) {
  std::vector<std::string> entries;
  for (const auto& f : s.fields) entries.push_back(member_entry(s, f));
  // For a structure of three fields, count is "3", which sizes the array and fills member_count_.
  // The handle is never const, since its identifier is stored at load time.
  p.emit(R"(
    static $constness$::rosidl_typesupport_introspection_cpp::MessageMember $member_array$[$count$] = {
      $entries$
    };

    static const ::rosidl_typesupport_introspection_cpp::MessageMembers $member_table$ = {
      "$namespace$",  // message_namespace_
      "$name$",  // message_name_
      $count$,  // member_count_
      sizeof($class$),  // size_of_
      $member_array$,  // members_
      $name$_init_function,  // init_function
      $name$_fini_function,  // fini_function
    };

    static rosidl_message_type_support_t $handle$ = {
      nullptr,  // typesupport_identifier, set when the library is loaded
      &$member_table$,  // data
      get_message_typesupport_handle_function,  // func
    };

  )",
         {{"constness", holds_message(s) ? "" : "const "},
          {"member_array", member_array(s)},
          {"count", std::to_string(s.fields.size())},
          {"entries", join(entries, ",\n")},
          {"member_table", member_table(s)},
          {"namespace", s.package + "::" + s.kind},
          {"name", s.name},
          {"class", cpp_class(s)},
          {"handle", message_handle(s)}});
}

// The two message getters return the static handle; the C-linkage one
// returns it itself rather than through the template getter.
std::string message_getters(const InterfaceFile& file, const Structure& s) {
  // The function returns the address of the static handle through the fully qualified namespace,
  // so it can sit in the plain rosidl_typesupport_introspection_cpp namespace.
  return render(R"(
    template<>
    ROSIDL_TYPESUPPORT_INTROSPECTION_CPP_PUBLIC
    const rosidl_message_type_support_t *
    get_message_type_support_handle<$class$>()
    {
      return &::$ns$::$handle$;
    }
  )", {{"class", cpp_class(s)}, {"ns", own_namespace(file)}, {"handle", message_handle(s)}});
}

// This must return the same handle object as the template getter, because both read &::ns::handle.
std::string c_message_getter(const InterfaceFile& file, const Structure& s) {
  return render(R"(
    const rosidl_message_type_support_t *
    $getter$()
    {
      return &::$ns$::$handle$;
    }
  )", {{"getter", introspection_cpp_message_getter(s)}, {"ns", own_namespace(file)}, {"handle", message_handle(s)}});
}

// ---------------------------------------------------------------------------
// Source: one service

void emit_service_records(const InterfaceFile& file, const Service& svc, Printer& p) {
  // The table is writable because the service getter fills both member pointers on first use. The
  // handle's identifier stays null until the load-time initializer runs.
  p.emit(R"(
    // service $name$

    static ::rosidl_typesupport_introspection_cpp::ServiceMembers $table$ = {
      "$namespace$",  // service_namespace_
      "$name$",  // service_name_
      nullptr,  // request_members_, set by the service getter
      nullptr,  // response_members_, set by the service getter
    };

    static rosidl_service_type_support_t $handle$ = {
      nullptr,  // typesupport_identifier, set when the library is loaded
      &$table$,  // data
      get_service_typesupport_handle_function,  // func
    };

  )",
         {{"name", svc.name},
          {"table", service_table(svc)},
          {"handle", service_handle(svc)},
          {"namespace", file.package + "::" + file.kind}});
}

// While either table of the service is null, the template getter fetches
// both through the request's and the response's template getters and
// rewrites both fields. A field that already holds the fetched table is
// left as it is: another thread may be reading it with a plain load, and
// the store would change nothing.
std::string service_getters(const InterfaceFile& file, const Service& svc) {
  // On the first call, request_members_ is null, so both message getters are called and both
  // fields are stored. Later calls see both fields non-null and return at once. The const_cast is
  // needed because the handle's data field is a pointer to const.
  return render(R"(
    template<>
    ROSIDL_TYPESUPPORT_INTROSPECTION_CPP_PUBLIC
    const rosidl_service_type_support_t *
    get_service_type_support_handle<$service$>()
    {
      auto & handle = ::$ns$::$handle$;
      auto * service_members = static_cast<ServiceMembers *>(const_cast<void *>(handle.data));
      if (!__atomic_load_n(&service_members->request_members_, __ATOMIC_ACQUIRE) ||
        !__atomic_load_n(&service_members->response_members_, __ATOMIC_ACQUIRE))
      {
        const rosidl_message_type_support_t * request =
          get_message_type_support_handle<$request$>();
        store_members(&service_members->request_members_, static_cast<const MessageMembers *>(request->data));
        const rosidl_message_type_support_t * response =
          get_message_type_support_handle<$response$>();
        store_members(&service_members->response_members_, static_cast<const MessageMembers *>(response->data));
      }
      return &handle;
    }
  )",
                {{"service", cpp_service_class(file, svc)},
                 {"ns", own_namespace(file)},
                 {"handle", service_handle(svc)},
                 {"request", cpp_class(*svc.request)},
                 {"response", cpp_class(*svc.response)}});
}

// Unlike the C message getter, this one goes through the template getter so that the request and
// response tables get filled on this path too.
std::string c_service_getter(const InterfaceFile& file, const Service& svc) {
  return render(R"(
    const rosidl_service_type_support_t *
    $getter$()
    {
      return ::rosidl_typesupport_introspection_cpp::get_service_type_support_handle<$service$>();
    }
  )", {{"getter", introspection_cpp_service_getter(file, svc)},
       {"service", cpp_service_class(file, svc)}});
}

// ---------------------------------------------------------------------------
// Source: what the load-time initializer does for one file

std::string file_load(const InterfaceFile& file) {
  // Each string is one atomic store statement, and they are joined into the body of the file's
  // load function.
  std::vector<std::string> stores;
  // This is a release store, so a thread that loads the identifier with acquire also sees
  // everything written before it.
  auto identifier = [&](const std::string& handle) {
    return render(R"(
      __atomic_store_n(
        &$handle$.typesupport_identifier,
        ::rosidl_typesupport_introspection_cpp::typesupport_identifier, __ATOMIC_RELEASE);)",
                  {{"handle", handle}});
  };
  // For each structure, the handle's identifier comes first, then one store per nested field into
  // that field's members_.
  for (const auto& s : file.structures) {
    stores.push_back(identifier(message_handle(s)));
    // The index counts every field, not only nested ones, so it equals the entry's position in the
    // member array. For example, with fields a (int32), b (nested) and c (nested), stores go to
    // [1] and [2].
    std::size_t index = 0;
    for (const auto& f : s.fields) {
      if (f.type.is_nested) {
        stores.push_back(render(R"(
          __atomic_store_n(
            &$array$[$index$].members_,  // $field$
            $getter$(), __ATOMIC_RELEASE);)",
                                {{"array", member_array(s)},
                                 {"index", std::to_string(index)},
                                 {"field", f.name},
                                 {"getter", introspection_cpp_template_getter(cpp_class(f.type))}}));
      }
      ++index;
    }
  }
  // Services only get their identifier here. Their request and response tables are left to the
  // service getter.
  for (const auto& svc : file.services) stores.push_back(identifier(service_handle(svc)));
  // Hidden visibility keeps the function out of the library's exports. The initializer, emitted
  // separately, declares and calls it under the same namespace.
  return render(R"(
    // Stores the identifier into this file's handles and the handle of every
    // nested class into its member entries; called once by the library's
    // load-time initializer. The getters are called by their exported names,
    // so an interposed getter supplies the handle an entry keeps.
    __attribute__((visibility("hidden")))
    void $function$()
    {
      $stores$
    }
  )", {{"function", file_load_function(file)}, {"stores", join(stores, "\n")}});
}

void emit_source(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  std::vector<std::string> includes;
  {
    // This collects the headers of other files whose getters the load function calls for nested
    // types. Each header appears once, and the file's own header is skipped since it is already
    // included first.
    std::vector<std::string> nested;
    for (const auto& s : file.structures)
      for (const auto& f : s.fields)
        if (f.type.is_nested) {
          // If the nested type cannot be resolved, Universe::nested throws std::logic_error and
          // nothing more is emitted for this file.
          const InterfaceFile* nf = u.nested(f.type).file;
          const std::string h = "#include \"" + introspection_cpp_header(*nf) + "\"";
          if (nf != &file && std::find(nested.begin(), nested.end(), h) == nested.end()) nested.push_back(h);
        }
    // Sorting makes the include order independent of field order.
    std::sort(nested.begin(), nested.end());
    includes = nested;
  }

  // The records are rendered into a string first so they can be substituted inside the package,
  // kind and family namespaces in one emit.
  std::ostringstream records;
  Printer rp(records);
  std::vector<std::string> templates, c_getters;
  for (const auto& s : file.structures) {
    rp.emit(R"(
      // $class$

    )", {{"class", cpp_class(s)}});
    // Per structure, init/fini and accessors come before the member records, because the member
    // array and table refer to those functions by name.
    emit_init_fini(s, rp);
    for (const auto& f : s.fields)
      if (has_accessors(f)) emit_accessors(s, f, rp);
    emit_message_records(s, rp);
    templates.push_back(message_getters(file, s));
    c_getters.push_back(c_message_getter(file, s));
  }
  for (const auto& svc : file.services) {
    emit_service_records(file, svc, rp);
    templates.push_back(service_getters(file, svc));
    c_getters.push_back(c_service_getter(file, svc));
  }
  // The load function comes last, after every handle and member array it stores into. It ends up
  // in the same namespace that emit_initializer declares it in.
  rp.print(file_load(file));
  // Trailing newlines are stripped from the records, templates and getters so that substituting
  // them into the file template adds no blank lines.
  std::string record_text = records.str();
  while (!record_text.empty() && record_text.back() == '\n') record_text.pop_back();
  auto trim = [](std::vector<std::string>& v) {
    for (auto& t : v)
      while (!t.empty() && t.back() == '\n') t.pop_back();
  };
  trim(templates);
  trim(c_getters);

  // The source sits beside the header in the detail directory, also under the family prefix.
  const std::string path = detail_path(file, "__type_support.cpp");
  Printer p(out.file(std::string(kFamily) + "/" + path));
  // store_members is emitted only when the file has services, since only service getters call it.
  // It is placed before the templates that use it.
  p.emit(R"(
    // $generated_from$: the C++ introspection support of its classes.
    #include "$header$"

    #include <cstddef>
    #include <new>

    #include "rosidl_runtime_c/message_type_support_struct.h"
    #include "rosidl_runtime_c/service_type_support_struct.h"
    #include "rosidl_runtime_cpp/message_initialization.hpp"
    #include "rosidl_typesupport_introspection_cpp/field_types.hpp"
    #include "rosidl_typesupport_introspection_cpp/identifier.hpp"
    #include "rosidl_typesupport_introspection_cpp/message_introspection.hpp"
    #include "rosidl_typesupport_introspection_cpp/service_introspection.hpp"
    $includes$

    // The classes' members are laid out as the compiler lays out any class;
    // offsetof is exact for them although they are not standard-layout.
    #pragma GCC diagnostic ignored "-Winvalid-offsetof"

    namespace $package$
    {
    namespace $kind$
    {
    namespace rosidl_typesupport_introspection_cpp
    {

    $records$

    }  // namespace rosidl_typesupport_introspection_cpp
    }  // namespace $kind$
    }  // namespace $package$

    namespace rosidl_typesupport_introspection_cpp
    {
    $store_members$
    $templates$

    }  // namespace rosidl_typesupport_introspection_cpp

    extern "C"
    {

    $c_getters$

    }  // extern "C"
  )",
         {{"generated_from", generated_from(file)},
          {"kind", file.kind},
          {"header", introspection_cpp_header(file)},
          {"includes", join(includes, "\n")},
          {"package", file.package},
          {"records", record_text},
          {"store_members", file.services.empty() ? "" : render(R"(
            namespace
            {

            // Stores a service's request or response table into its field unless
            // the field holds it already, so that of getters racing on first use
            // one writes and the others see its write.
            void store_members(const MessageMembers ** field, const MessageMembers * members)
            {
              const MessageMembers * current = __atomic_load_n(field, __ATOMIC_ACQUIRE);
              while (current != members &&
                !__atomic_compare_exchange_n(field, &current, members, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
              {
              }
            }

            }  // namespace
          )")},
          {"templates", join(templates, "\n\n")},
          {"c_getters", join(c_getters, "\n\n")}});
}

// The library's one load-time initializer: the interface files in the
// reverse of the package's listing order.
void emit_initializer(const Package& package, OutputSet& out) {
  // Each file's load function is declared in the listing order and called in the reverse of it.
  const auto order = listing_order(package);
  std::vector<std::string> declarations, calls;
  for (const auto* f : order) {
    // These declarations must match the namespace and hidden visibility of the definitions emitted
    // by file_load.
    declarations.push_back(render(R"(
      namespace $kind$::rosidl_typesupport_introspection_cpp
      {
      __attribute__((visibility("hidden"))) void $function$();
      })", {{"kind", f->kind}, {"function", file_load_function(*f)}}));
  }
  // For files A, B and C in listing order, the calls run C, B, A.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    calls.push_back((*it)->kind + "::rosidl_typesupport_introspection_cpp::" + file_load_function(**it) + "();");
  // There is one initializer per package, in that package's detail directory.
  Printer p(out.file(std::string(kFamily) + "/" + package.name + "/detail/load_time_initializer.cpp"));
  // The constructor attribute runs load when the library is loaded, before any getter can be
  // called through it. It is the only code that sets the handles' identifiers.
  p.emit(R"(
    // Generated: the load-time initializer of $package$'s C++ introspection
    // support. It stores the implementation identifier into every handle and
    // the handle of every nested class into its member entries, walking the
    // interface files in the reverse of the package's listing order.

    namespace $package$
    {

    $declarations$

    namespace
    {

    __attribute__((constructor))
    void load()
    {
      $calls$
    }

    }  // namespace
    }  // namespace $package$
  )",
         {{"package", package.name}, {"declarations", join(declarations, "\n\n")}, {"calls", join(calls, "\n")}});
}

}  // namespace

// Each file gets both its header and its source, and then the one package-wide initializer is
// written after all files.
void emit_typesupport_introspection_cpp(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) {
    emit_header(file, out);
    emit_source(universe, file, out);
  }
  emit_initializer(package, out);
}

}  // namespace codegen
