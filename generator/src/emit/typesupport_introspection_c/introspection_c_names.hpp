// Names of the C introspection family that other families refer to: the
// handle getters (named by the dispatch maps and by the test tables) and the
// generated header that declares them.
#pragma once

#include <string>

#include "emit/common/file_names.hpp"
#include "model/model.hpp"

namespace codegen {

// "rosidl_typesupport_introspection_c__get_message_type_support_handle__std_msgs__msg__Header"
inline std::string introspection_c_message_getter(const std::string& package, const std::string& kind,
                                                  const std::string& type) {
  return "rosidl_typesupport_introspection_c__get_message_type_support_handle__" + package + "__" + kind +
         "__" + type;
}
inline std::string introspection_c_message_getter(const Structure& s) {
  return introspection_c_message_getter(s.package, s.kind, s.name);
}

// "rosidl_typesupport_introspection_c__get_service_type_support_handle__talvoren_protocol__srv__Speak"
inline std::string introspection_c_service_getter(const InterfaceFile& file, const Service& service) {
  return "rosidl_typesupport_introspection_c__get_service_type_support_handle__" + file.package + "__" +
         file.kind + "__" + service.name;
}

// "talvoren_protocol/msg/detail/point2_d__rosidl_typesupport_introspection_c.h"
inline std::string introspection_c_header(const InterfaceFile& file) {
  return detail_path(file, "__rosidl_typesupport_introspection_c.h");
}

}  // namespace codegen
