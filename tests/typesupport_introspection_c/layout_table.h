// The generated table of every member of every structure, as the C compiler
// lays it out, against which the introspection tests check the member
// tables.
#ifndef TYPESUPPORT_INTROSPECTION_C__LAYOUT_TABLE_H_
#define TYPESUPPORT_INTROSPECTION_C__LAYOUT_TABLE_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifndef __cplusplus
#include "rosidl_runtime_c/primitives_sequence.h"
#include "rosidl_runtime_c/string.h"

// Field-type code implied by the C type of a member (an unevaluated
// expression); every structure type, and every sequence of structures, is
// a nested message (18).
#define TEST_LAYOUT_TYPE_CODE(member) _Generic((member), \
    float: 1, double: 2, bool: 6, uint8_t: 8, int8_t: 9, uint16_t: 10, uint32_t: 12, int32_t: 13, \
    int64_t: 15, rosidl_runtime_c__String: 16, \
    rosidl_runtime_c__float__Sequence: 1, rosidl_runtime_c__double__Sequence: 2, \
    rosidl_runtime_c__boolean__Sequence: 6, rosidl_runtime_c__uint8__Sequence: 8, \
    rosidl_runtime_c__int8__Sequence: 9, rosidl_runtime_c__uint16__Sequence: 10, \
    rosidl_runtime_c__uint32__Sequence: 12, rosidl_runtime_c__int32__Sequence: 13, \
    rosidl_runtime_c__int64__Sequence: 15, rosidl_runtime_c__String__Sequence: 16, \
    default: 18)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct test_member_layout
{
  const char * c_name;         // the structure, "talvoren_protocol__msg__DectObjects2D"
  const char * member;         // the member's name
  size_t offset;               // offsetof
  size_t size;                 // sizeof the member
  size_t alignment;            // alignment of the member's type
  uint8_t type_code;           // from the member's C type
  bool is_sequence;            // from the definition
  const char * nested_getter;  // introspection getter of the nested type, or NULL
} test_member_layout;

extern const test_member_layout talvoren_protocol__member_layout[];
extern const size_t talvoren_protocol__member_layout_size;

#ifdef __cplusplus
}
#endif

#endif  // TYPESUPPORT_INTROSPECTION_C__LAYOUT_TABLE_H_
