// The implementation identifier of the C++ CDR type support. Every handle of
// a C++ CDR library carries this pointer (not a copy of the text), so callers
// may compare identifiers by address or by text.
#ifndef ROSIDL_TYPESUPPORT_FASTRTPS_CPP__IDENTIFIER_HPP_
#define ROSIDL_TYPESUPPORT_FASTRTPS_CPP__IDENTIFIER_HPP_

namespace rosidl_typesupport_fastrtps_cpp
{

// "rosidl_typesupport_fastrtps_cpp"
extern const char * typesupport_identifier;

}  // namespace rosidl_typesupport_fastrtps_cpp

#endif  // ROSIDL_TYPESUPPORT_FASTRTPS_CPP__IDENTIFIER_HPP_
