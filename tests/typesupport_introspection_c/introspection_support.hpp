// What the introspection suites share: finding exported getters and entries
// by name, and reading member tables.
#pragma once

#include <dlfcn.h>

#include <cstddef>
#include <string>

#include "rosidl_runtime_c/message_type_support_struct.h"
#include "rosidl_runtime_c/service_type_support_struct.h"
#include "rosidl_typesupport_introspection_c/message_introspection.h"
#include "rosidl_typesupport_introspection_c/service_introspection.h"

using MessageMembers = rosidl_typesupport_introspection_c__MessageMembers;
using MessageMember = rosidl_typesupport_introspection_c__MessageMember;
using ServiceMembers = rosidl_typesupport_introspection_c__ServiceMembers;

// The address of an exported symbol of the process, or null.
inline void * exported(const std::string & symbol) { return dlsym(RTLD_DEFAULT, symbol.c_str()); }

// Calls the exported no-argument getter `symbol`; null when there is none.
template<typename Handle>
const Handle * call_getter(const std::string & symbol)
{
  using Getter = const Handle * (*)();
  void * getter = exported(symbol);
  return getter ? reinterpret_cast<Getter>(getter)() : nullptr;
}

// "rosidl_typesupport_introspection_c__get_message_type_support_handle__<c_name>"
inline std::string message_getter_name(const std::string & c_name)
{
  return "rosidl_typesupport_introspection_c__get_message_type_support_handle__" + c_name;
}

inline const rosidl_message_type_support_t * introspection_handle(const std::string & c_name)
{
  return call_getter<rosidl_message_type_support_t>(message_getter_name(c_name));
}

inline const MessageMembers * members_of(const rosidl_message_type_support_t * handle)
{
  return static_cast<const MessageMembers *>(handle->data);
}

// The bytes one element of the member takes, from its type code (and, for
// messages, the nested table's size).
std::size_t element_size(const MessageMember & member);
