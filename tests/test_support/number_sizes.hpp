// The bytes one number or boolean of a member-table type code takes, in a
// structure and on the CDR wire alike. The C and the C++ member tables use
// the same codes. 0 for strings, messages and codes no definition uses.
#ifndef TEST_SUPPORT__NUMBER_SIZES_HPP_
#define TEST_SUPPORT__NUMBER_SIZES_HPP_

#include <cstddef>
#include <cstdint>

#include "rosidl_typesupport_introspection_c/field_types.h"

inline std::size_t number_size(uint8_t type_id)
{
  switch (type_id) {
    case rosidl_typesupport_introspection_c__ROS_TYPE_BOOLEAN:
    case rosidl_typesupport_introspection_c__ROS_TYPE_OCTET:
    case rosidl_typesupport_introspection_c__ROS_TYPE_CHAR:
    case rosidl_typesupport_introspection_c__ROS_TYPE_UINT8:
    case rosidl_typesupport_introspection_c__ROS_TYPE_INT8:
      return 1;
    case rosidl_typesupport_introspection_c__ROS_TYPE_UINT16:
    case rosidl_typesupport_introspection_c__ROS_TYPE_INT16:
      return 2;
    case rosidl_typesupport_introspection_c__ROS_TYPE_FLOAT:
    case rosidl_typesupport_introspection_c__ROS_TYPE_UINT32:
    case rosidl_typesupport_introspection_c__ROS_TYPE_INT32:
      return 4;
    case rosidl_typesupport_introspection_c__ROS_TYPE_DOUBLE:
    case rosidl_typesupport_introspection_c__ROS_TYPE_UINT64:
    case rosidl_typesupport_introspection_c__ROS_TYPE_INT64:
      return 8;
    default:
      return 0;
  }
}

#endif  // TEST_SUPPORT__NUMBER_SIZES_HPP_
