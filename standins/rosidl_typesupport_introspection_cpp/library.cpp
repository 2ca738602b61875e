// librosidl_typesupport_introspection_cpp.so holds the objects of Debian's
// static archive, linked in whole, so that the identifier exists once per
// process however many C++ introspection libraries use it. This file adds
// nothing of its own.
namespace rosidl_typesupport_introspection_cpp
{
using no_own_code = int;
}  // namespace rosidl_typesupport_introspection_cpp
