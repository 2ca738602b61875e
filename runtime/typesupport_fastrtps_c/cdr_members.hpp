// What the generated C CDR sources share: the handling of string members,
// sequence counts and failure texts, written once for every structure.
// Everything here is internal to each C CDR library (hidden or inline).
#ifndef TALVOREN__TYPESUPPORT_FASTRTPS_C__CDR_MEMBERS_HPP_
#define TALVOREN__TYPESUPPORT_FASTRTPS_C__CDR_MEMBERS_HPP_

#include <stddef.h>
#include <stdint.h>

#include "fastcdr/Cdr.h"
#include "rosidl_runtime_c/message_type_support_struct.h"
#include "rosidl_runtime_c/string.h"
#include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"

#define TALVOREN_FASTRTPS_C_INTERNAL __attribute__((visibility("hidden")))

namespace talvoren_fastrtps_c
{

// Padding that brings stream position `position` to a multiple of `width`
// (1, 2, 4 or 8).
inline size_t padding(size_t position, size_t width)
{
  return (width - position % width) % width;
}

// The CDR callbacks record behind a message handle.
inline const message_type_support_callbacks_t * callbacks_of(const rosidl_message_type_support_t * handle)
{
  return static_cast<const message_type_support_callbacks_t *>(handle->data);
}

// Writes `text` to standard error in one write, without a line feed of its
// own (the texts carry theirs where they have one).
TALVOREN_FASTRTPS_C_INTERNAL void report(const char * text);

// Writes a sequence count. A count of 2^32 or more has no encoding: it
// throws BadParamException before anything is written, instead of writing
// the count's low 32 bits ahead of all `size` elements.
TALVOREN_FASTRTPS_C_INTERNAL void write_count(eprosima::fastcdr::Cdr & cdr, size_t size);

// Reads a sequence count and checks that the rest of the stream can hold
// that many elements of at least `min_element_size` bytes each; if not, it
// throws NotEnoughMemoryException (as the stream does for any short input)
// before the caller releases or creates anything, so a forged count cannot
// make the reader allocate and initialize more elements than the input
// could ever fill.
TALVOREN_FASTRTPS_C_INTERNAL uint32_t read_count(eprosima::fastcdr::Cdr & cdr, size_t min_element_size);

// Writes a string member or element: fails with "string capacity not greater
// than size\n" or "string not null-terminated\n" (reported, false), else
// writes the characters of `data` up to its first NUL. A text of 2^32 - 1
// characters or more throws BadParamException before anything is written.
TALVOREN_FASTRTPS_C_INTERNAL bool write_string(eprosima::fastcdr::Cdr & cdr, const rosidl_runtime_c__String & string);

// Writes a string sequence: the count, then each element as write_string
// does; the first failing element ends it with false.
TALVOREN_FASTRTPS_C_INTERNAL bool write_string_sequence(
  eprosima::fastcdr::Cdr & cdr, const rosidl_runtime_c__String__Sequence & sequence);

// Reads a CDR string into a temporary and assigns it to `string` (which may
// be an all-zero record); reports `assign_failure_text` and returns false
// when the assignment fails. The temporary is released on every way out.
TALVOREN_FASTRTPS_C_INTERNAL bool read_string(
  eprosima::fastcdr::Cdr & cdr, rosidl_runtime_c__String & string, const char * assign_failure_text);

// Writes a boolean as 1 or 0 from the byte the structure stores, so that a
// bool holding another byte (written through a byte pointer, or left unset
// by a sequence init that does not clear its elements) still goes out as 1.
TALVOREN_FASTRTPS_C_INTERNAL void write_bool(eprosima::fastcdr::Cdr & cdr, const bool & value);

// Writes `count` booleans back to back, each as 1 or 0 as write_bool does.
TALVOREN_FASTRTPS_C_INTERNAL void write_bool_array(eprosima::fastcdr::Cdr & cdr, const bool * data, size_t count);

// Reads a boolean: any byte other than 0 is true.
TALVOREN_FASTRTPS_C_INTERNAL bool read_bool(eprosima::fastcdr::Cdr & cdr);

}  // namespace talvoren_fastrtps_c

#endif  // TALVOREN__TYPESUPPORT_FASTRTPS_C__CDR_MEMBERS_HPP_
