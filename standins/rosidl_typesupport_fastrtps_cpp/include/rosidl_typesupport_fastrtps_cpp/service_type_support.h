// The service callbacks record: what a CDR type support library hands the
// middleware for one service type, behind the `data` pointer of the type's
// rosidl_service_type_support_t.
#ifndef ROSIDL_TYPESUPPORT_FASTRTPS_CPP__SERVICE_TYPE_SUPPORT_H_
#define ROSIDL_TYPESUPPORT_FASTRTPS_CPP__SERVICE_TYPE_SUPPORT_H_

#include "rosidl_runtime_c/message_type_support_struct.h"

typedef struct service_type_support_callbacks_t
{
  // "<package>::<kind>", e.g. "example_interfaces::srv"
  const char * service_namespace_;
  // the service type name, e.g. "AddTwoInts"
  const char * service_name_;
  // the message handles of the request and response structures (despite
  // the names, message type support handles, not member tables)
  const rosidl_message_type_support_t * request_members_;
  const rosidl_message_type_support_t * response_members_;
} service_type_support_callbacks_t;

#endif  // ROSIDL_TYPESUPPORT_FASTRTPS_CPP__SERVICE_TYPE_SUPPORT_H_
