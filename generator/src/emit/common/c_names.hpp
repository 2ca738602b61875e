// Names that the C families share: C types of members, the function
// prefixes of what a member owns and header paths.
#pragma once

#include <string>

#include "model/model.hpp"

namespace codegen {

// C type of one element: "double", "rosidl_runtime_c__String",
// "std_msgs__msg__Header".
std::string c_element_type(const TypeRef& type);
// C type of a sequence of the element: "rosidl_runtime_c__double__Sequence",
// "rosidl_runtime_c__String__Sequence", "geometry_msgs__msg__Point__Sequence".
std::string c_sequence_type(const TypeRef& type);
// Member declaration: "double x;", "double covariance[36];", "... data;".
std::string c_member_declaration(const Field& field);

// Whether a member owns memory or nested state and so has init/fini/
// are_equal/copy functions (strings, nested messages, sequences, and arrays
// of strings or nested messages).
bool field_has_functions(const Field& field);
// Function prefix of the member as a whole, for a single string, nested
// message or any sequence: "rosidl_runtime_c__String",
// "std_msgs__msg__Header", "rosidl_runtime_c__double__Sequence".
std::string c_member_function_prefix(const Field& field);
// Function prefix of one element (used for the elements of arrays).
std::string c_element_function_prefix(const TypeRef& type);

// "talvoren_protocol/msg/detail/point2_d__struct.h"
std::string c_struct_header(const InterfaceFile& file);
std::string c_functions_header(const InterfaceFile& file);
// "talvoren_protocol/msg/point2_d.h"
std::string c_umbrella_header(const InterfaceFile& file);

}  // namespace codegen
