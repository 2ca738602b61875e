// The type support map that a dispatch handle's data points to: the
// implementations of one type, and one slot per implementation in which the
// dispatch function keeps the implementation library it loaded.
#ifndef ROSIDL_TYPESUPPORT_C__TYPE_SUPPORT_MAP_H_
#define ROSIDL_TYPESUPPORT_C__TYPE_SUPPORT_MAP_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct type_support_map_t
{
  // number of implementations
  const size_t size;
  // "talvoren_protocol": the implementation library of entry i is
  // lib<package_name>__<typesupport_identifier[i]>.so
  const char * package_name;
  // per implementation, its identifier ("rosidl_typesupport_fastrtps_c")
  const char * const * typesupport_identifier;
  // per implementation, the symbol of the function that returns its handle
  const char * const * symbol_name;
  // per implementation, a slot owned by the dispatch function: null until
  // it has loaded that implementation's library
  void ** data;
} type_support_map_t;

#ifdef __cplusplus
}
#endif

#endif  // ROSIDL_TYPESUPPORT_C__TYPE_SUPPORT_MAP_H_
