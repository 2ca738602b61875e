// The handle function of every message dispatch handle.
#ifndef ROSIDL_TYPESUPPORT_C__MESSAGE_TYPE_SUPPORT_DISPATCH_H_
#define ROSIDL_TYPESUPPORT_C__MESSAGE_TYPE_SUPPORT_DISPATCH_H_

#include "rosidl_runtime_c/message_type_support_struct.h"

#ifdef __cplusplus
extern "C" {
#endif

// Returns the handle of the implementation named `identifier` for the type
// of the dispatch handle `handle` (whose data is a type_support_map_t),
// loading that implementation's library on first use; null when the
// identifier is not in the map or the library or its getter cannot be
// found.
const rosidl_message_type_support_t * rosidl_typesupport_c__get_message_typesupport_handle_function(
  const rosidl_message_type_support_t * handle, const char * identifier);

#ifdef __cplusplus
}
#endif

#endif  // ROSIDL_TYPESUPPORT_C__MESSAGE_TYPE_SUPPORT_DISPATCH_H_
