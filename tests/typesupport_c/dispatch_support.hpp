// The types of the package as the dispatch suites sweep them, from the
// generated table of every structure.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "rosidl_runtime_c/action_type_support_struct.h"
#include "rosidl_runtime_c/message_type_support_struct.h"
#include "rosidl_runtime_c/service_type_support_struct.h"
#include "rosidl_typesupport_c/type_support_map.h"

constexpr const char * kCdr = "rosidl_typesupport_fastrtps_c";
constexpr const char * kIntrospection = "rosidl_typesupport_introspection_c";

// One type: "talvoren_protocol__srv__Speak" and its parts.
struct TypeName
{
  std::string package;
  std::string kind;
  std::string name;
  std::string full() const { return package + "__" + kind + "__" + name; }
};

std::vector<TypeName> message_types();  // the 398 structures
std::vector<TypeName> service_types();  // the 119 service types
std::vector<TypeName> action_types();   // the 20 actions

// Calls the exported no-argument getter `symbol` of the process, or of
// `library` when given; null when there is none.
template<typename Handle>
const Handle * call_getter(const std::string & symbol, void * library = RTLD_DEFAULT)
{
  using Getter = const Handle * (*)();
  void * getter = dlsym(library, symbol.c_str());
  return getter ? reinterpret_cast<Getter>(getter)() : nullptr;
}

inline const rosidl_message_type_support_t * dispatch_message(const TypeName & t)
{
  return call_getter<rosidl_message_type_support_t>(
    "rosidl_typesupport_c__get_message_type_support_handle__" + t.full());
}

inline const rosidl_service_type_support_t * dispatch_service(const TypeName & t)
{
  return call_getter<rosidl_service_type_support_t>(
    "rosidl_typesupport_c__get_service_type_support_handle__" + t.full());
}

inline const type_support_map_t * map_of(const void * data) { return static_cast<const type_support_map_t *>(data); }

// The implementation library of a package if it is loaded, else null.
inline void * loaded_library(const std::string & package, const std::string & identifier)
{
  return dlopen(("lib" + package + "__" + identifier + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
}
