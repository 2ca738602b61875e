// librosidl_typesupport_introspection_c.so holds the objects of Debian's
// static archive, linked in whole, so that the identifier and every other
// definition of the archive exists once per process however many
// introspection libraries use it. This file adds nothing of its own.
typedef int rosidl_typesupport_introspection_c__no_own_code;
