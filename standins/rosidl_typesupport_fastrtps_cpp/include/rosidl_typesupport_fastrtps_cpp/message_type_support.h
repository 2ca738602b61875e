// The CDR callbacks record: what a CDR type support library hands the
// middleware for one message type, behind the `data` pointer of the type's
// rosidl_message_type_support_t.
#ifndef ROSIDL_TYPESUPPORT_FASTRTPS_CPP__MESSAGE_TYPE_SUPPORT_H_
#define ROSIDL_TYPESUPPORT_FASTRTPS_CPP__MESSAGE_TYPE_SUPPORT_H_

#include <stddef.h>
#include <stdint.h>

#include "fastcdr/Cdr.h"
#include "rosidl_runtime_c/message_type_support_struct.h"

// Bounds classes that max_serialized_size reports through `bounds_info`.
#define ROSIDL_TYPESUPPORT_FASTRTPS_UNBOUNDED_TYPE 0
#define ROSIDL_TYPESUPPORT_FASTRTPS_BOUNDED_TYPE 1
#define ROSIDL_TYPESUPPORT_FASTRTPS_PLAIN_TYPE 3

typedef struct message_type_support_callbacks_t
{
  // "<package>::<kind>", e.g. "std_msgs::msg"
  const char * message_namespace_;
  // the structure name, e.g. "Header" or "Speak_Request"
  const char * message_name_;
  // writes the message's members into the stream; true when all were written
  bool (* cdr_serialize)(const void * untyped_ros_message, eprosima::fastcdr::Cdr & cdr);
  // reads the message's members from the stream; true when all were read
  bool (* cdr_deserialize)(eprosima::fastcdr::Cdr & cdr, void * untyped_ros_message);
  // serialized size of the message from stream position 0
  uint32_t (* get_serialized_size)(const void * untyped_ros_message);
  // maximum serialized size from position 0; `bounds_info` receives the bounds class
  size_t (* max_serialized_size)(char & bounds_info);
} message_type_support_callbacks_t;

#endif  // ROSIDL_TYPESUPPORT_FASTRTPS_CPP__MESSAGE_TYPE_SUPPORT_H_
