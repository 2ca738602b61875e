// Names of the C++ introspection family that other families refer to: the
// handle getters and the generated header that declares them.
#pragma once

#include <string>

#include "emit/common/cpp_names.hpp"
#include "emit/common/file_names.hpp"
#include "model/model.hpp"

namespace codegen {

// "rosidl_typesupport_introspection_cpp__get_message_type_support_handle__std_msgs__msg__Header"
inline std::string introspection_cpp_message_getter(const Structure& s) {
  return "rosidl_typesupport_introspection_cpp__get_message_type_support_handle__" + s.c_name();
}

// "rosidl_typesupport_introspection_cpp__get_service_type_support_handle__talvoren_protocol__srv__Speak"
inline std::string introspection_cpp_service_getter(const InterfaceFile& file, const Service& service) {
  return "rosidl_typesupport_introspection_cpp__get_service_type_support_handle__" + file.package + "__" +
         file.kind + "__" + service.name;
}

// "::rosidl_typesupport_introspection_cpp::get_message_type_support_handle<std_msgs::msg::Header>"
inline std::string introspection_cpp_template_getter(const std::string& cpp_class) {
  return "::rosidl_typesupport_introspection_cpp::get_message_type_support_handle<" + cpp_class + ">";
}

// "talvoren_protocol/msg/detail/point2_d__rosidl_typesupport_introspection_cpp.hpp"
inline std::string introspection_cpp_header(const InterfaceFile& file) {
  return detail_path(file, "__rosidl_typesupport_introspection_cpp.hpp");
}

}  // namespace codegen
