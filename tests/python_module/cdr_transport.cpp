// What the middleware does with the C structure of a Python program's
// message: it asks the message's dispatch handle for the CDR implementation
// (rosidl_typesupport_fastrtps_c) and serializes or deserializes with that
// implementation's callbacks, behind a CDR encapsulation header, as
// rmw_serialize and rmw_deserialize do. The end-to-end test loads this
// library through ctypes.
#include <cstdlib>
#include <cstring>
#include <exception>

#include "fastcdr/Cdr.h"
#include "fastcdr/FastBuffer.h"
#include "rosidl_runtime_c/message_type_support_struct.h"
#include "rosidl_typesupport_fastrtps_c/identifier.h"
#include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"

namespace {

const message_type_support_callbacks_t * cdr_callbacks(const rosidl_message_type_support_t * dispatch_handle)
{
  const rosidl_message_type_support_t * cdr_handle =
    get_message_typesupport_handle(dispatch_handle, rosidl_typesupport_fastrtps_c__identifier);
  return cdr_handle ? static_cast<const message_type_support_callbacks_t *>(cdr_handle->data) : nullptr;
}

}  // namespace

extern "C" {

// The serialized message in a block of malloc'd memory, its length in *size;
// null when the handle has no CDR implementation or serialization fails.
char * cdr_transport_serialize(
  const rosidl_message_type_support_t * dispatch_handle, const void * message, size_t * size)
{
  const message_type_support_callbacks_t * callbacks = cdr_callbacks(dispatch_handle);
  if (!callbacks) {
    return nullptr;
  }
  try {
    eprosima::fastcdr::FastBuffer buffer;  // grows as needed
    eprosima::fastcdr::Cdr cdr(buffer, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN, eprosima::fastcdr::Cdr::DDS_CDR);
    cdr.serialize_encapsulation();
    if (!callbacks->cdr_serialize(message, cdr)) {
      return nullptr;
    }
    *size = cdr.getSerializedDataLength();
    char * bytes = static_cast<char *>(std::malloc(*size ? *size : 1));
    if (bytes) {
      std::memcpy(bytes, buffer.getBuffer(), *size);
    }
    return bytes;
  } catch (const std::exception &) {
    return nullptr;
  }
}

// Reads `size` bytes into an initialized structure; true when it succeeds and
// consumes every byte.
bool cdr_transport_deserialize(
  const rosidl_message_type_support_t * dispatch_handle, const char * bytes, size_t size, void * message)
{
  const message_type_support_callbacks_t * callbacks = cdr_callbacks(dispatch_handle);
  if (!callbacks) {
    return false;
  }
  try {
    eprosima::fastcdr::FastBuffer buffer(const_cast<char *>(bytes), size);
    eprosima::fastcdr::Cdr cdr(buffer, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN, eprosima::fastcdr::Cdr::DDS_CDR);
    cdr.read_encapsulation();
    return callbacks->cdr_deserialize(cdr, message) && cdr.getSerializedDataLength() == size;
  } catch (const std::exception &) {
    return false;
  }
}

void cdr_transport_free(char * bytes)
{
  std::free(bytes);
}

}  // extern "C"
