// What the C++ introspection suites share: the generated layout table,
// finding exported getters by name and reading C++ member tables.
#pragma once

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "layout_table.hpp"
#include "rosidl_typesupport_introspection_cpp/field_types.hpp"
#include "rosidl_typesupport_introspection_cpp/identifier.hpp"
#include "rosidl_typesupport_introspection_cpp/message_introspection.hpp"
#include "rosidl_typesupport_introspection_cpp/service_introspection.hpp"
#include "test_support/number_sizes.hpp"

namespace cpp_introspection
{

using MessageMembers = ::rosidl_typesupport_introspection_cpp::MessageMembers;
using MessageMember = ::rosidl_typesupport_introspection_cpp::MessageMember;
using ServiceMembers = ::rosidl_typesupport_introspection_cpp::ServiceMembers;

inline const MessageMembers * members_of(const rosidl_message_type_support_t * handle)
{
  return static_cast<const MessageMembers *>(handle->data);
}

// The layout entry of the class whose C name is `c_name`, or null.
inline const TestCppStructureLayout * find_layout(const std::string & c_name)
{
  for (std::size_t i = 0; i < talvoren_protocol__cpp_layout_size; ++i) {
    if (c_name == talvoren_protocol__cpp_layout[i].c_name) {
      return &talvoren_protocol__cpp_layout[i];
    }
  }
  return nullptr;
}

// The C++ member table of a class of the package, by its C name.
inline const MessageMembers & table_of(const std::string & c_name)
{
  return *members_of(find_layout(c_name)->getter());
}

// The entry of the member named `name`, or null.
inline const MessageMember * member_named(const MessageMembers & table, const std::string & name)
{
  for (uint32_t i = 0; i < table.member_count_; ++i) {
    if (name == table.members_[i].name_) {
      return &table.members_[i];
    }
  }
  return nullptr;
}

// Calls the exported no-argument function `symbol`; null when there is none.
template<typename Handle>
const Handle * call_exported(const std::string & symbol)
{
  void * getter = dlsym(RTLD_DEFAULT, symbol.c_str());
  return getter ? reinterpret_cast<const Handle * (*)()>(getter)() : nullptr;
}

// Bytes of one element of the member in the C++ class.
inline std::size_t cpp_element_size(const MessageMember & member)
{
  namespace ts = ::rosidl_typesupport_introspection_cpp;
  switch (member.type_id_) {
    case ts::ROS_TYPE_STRING: return sizeof(std::string);
    case ts::ROS_TYPE_MESSAGE: return members_of(member.members_)->size_of_;
    default: return number_size(member.type_id_);
  }
}

}  // namespace cpp_introspection
