// Names that the C++ families share: member types of the message classes,
// the names of the classes and of the service types, and the paths of the
// class headers.
#pragma once

#include <string>

#include "model/model.hpp"

namespace codegen {

// The class template of a structure or nested type, without arguments:
// "talvoren_protocol::msg::Point2D_", "std_msgs::msg::Header_".
std::string cpp_class_template(const Structure& s);
std::string cpp_class_template(const TypeRef& nested);
// The instantiation the package uses: "talvoren_protocol::msg::Point2D".
std::string cpp_class(const Structure& s);
std::string cpp_class(const TypeRef& nested);
// The service type of a service: "talvoren_protocol::srv::Speak",
// "talvoren_protocol::action::Planner_SendGoal".
std::string cpp_service_class(const InterfaceFile& file, const Service& service);
// C++ type of one primitive element: "double", "uint8_t", "bool".
std::string cpp_primitive_type(Primitive p);
// C++ type of one element inside a class template whose allocator
// parameter is `ContainerAllocator`: a primitive, the rebound string, or
// the nested class instantiated with the same allocator.
std::string cpp_element_type(const TypeRef& type);
// C++ type of a member: the element type, a std::array of it, or a
// std::vector of it with the rebound allocator.
std::string cpp_member_type(const Field& field);

// "talvoren_protocol/msg/detail/point2_d__struct.hpp"
std::string cpp_struct_header(const InterfaceFile& file);
// "talvoren_protocol/msg/point2_d.hpp"
std::string cpp_umbrella_header(const InterfaceFile& file);

// Directory of the build tree that holds the C++ classes and the C++
// introspection support of a package.
inline const char* cpp_classes_dir() { return "typesupport_introspection_cpp"; }

}  // namespace codegen
