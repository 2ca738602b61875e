/*
 * Gives the bytes of one element of a member: the string struct for strings, the nested table's
 * size_of_ for messages, otherwise the number size for the type code.
 */
#include "introspection_support.hpp"

#include "rosidl_runtime_c/string.h"
#include "rosidl_typesupport_introspection_c/field_types.h"
#include "test_support/number_sizes.hpp"

std::size_t element_size(const MessageMember & member)
{
  switch (member.type_id_) {
    case rosidl_typesupport_introspection_c__ROS_TYPE_STRING:
      return sizeof(rosidl_runtime_c__String);
    case rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE:
      return members_of(member.members_)->size_of_;
    default:
      return number_size(member.type_id_);
  }
}
