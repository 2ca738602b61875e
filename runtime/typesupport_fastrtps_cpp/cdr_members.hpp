// What the generated C++ CDR sources share: padding, the checks on counts
// and string lengths the writer makes, the boolean read, and the count check
// of message sequences, written once for every structure. Everything here is
// internal to each C++ CDR library (hidden or inline).
#ifndef TALVOREN__TYPESUPPORT_FASTRTPS_CPP__CDR_MEMBERS_HPP_
#define TALVOREN__TYPESUPPORT_FASTRTPS_CPP__CDR_MEMBERS_HPP_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "fastcdr/Cdr.h"
#include "fastcdr/exceptions/Exception.h"

#define TALVOREN_FASTRTPS_CPP_INTERNAL __attribute__((visibility("hidden")))

namespace talvoren_fastrtps_cpp
{

// Padding that brings stream position `position` to a multiple of `width`
// (1, 2, 4 or 8).
inline size_t padding(size_t position, size_t width)
{
  return (0 - position) & (width - 1);
}

// Throws BadParamException for a sequence of 2^32 elements or more, whose
// count has no encoding (the stream would write its low 32 bits ahead of all
// the elements).
[[noreturn]] TALVOREN_FASTRTPS_CPP_INTERNAL void refuse_count();
// Throws BadParamException for a text of 2^32 - 1 characters or more, whose
// length (which counts the NUL) has no encoding.
[[noreturn]] TALVOREN_FASTRTPS_CPP_INTERNAL void refuse_string();

inline void check_count(size_t size)
{
  if (size > UINT32_MAX) {
    refuse_count();
  }
}

// Writes a sequence count, refusing one that has no encoding.
inline void write_count(eprosima::fastcdr::Cdr & cdr, size_t size)
{
  check_count(size);
  cdr.serialize(static_cast<int32_t>(static_cast<uint32_t>(size)));
}

// Writes a string member or element: the characters of c_str() up to the
// first NUL, after its length. Only a size beyond the limit needs the text
// measured (the stream writes up to the first NUL, which may lie before).
TALVOREN_FASTRTPS_CPP_INTERNAL void check_long_string(const std::string & string);

inline void write_string(eprosima::fastcdr::Cdr & cdr, const std::string & string)
{
  if (string.size() >= UINT32_MAX) {
    check_long_string(string);
  }
  cdr.serialize(string.c_str());
}

// Writes a string sequence as the stream's vector operation does (state
// captured, count, elements; a failed element puts the stream back before
// the count and the exception is raised again). A count that has no
// encoding is refused before anything is written, a text that has none
// like any failed element.
TALVOREN_FASTRTPS_CPP_INTERNAL void write_string_sequence(
  eprosima::fastcdr::Cdr & cdr, const std::vector<std::string> & sequence);

// Reads a boolean: any byte other than 0 is true.
inline bool read_bool(eprosima::fastcdr::Cdr & cdr)
{
  char byte = 0;
  cdr.deserialize(byte);
  return byte != 0;
}

// Reads a string sequence as the stream's vector operation does (state
// captured, count, resize, elements; a failed element puts the stream back
// before the count and the exception is raised again), except that the
// count is checked against the bytes left at four bytes per element, the
// length every string takes, rather than one: a forged count is refused
// (NotEnoughMemoryException, the vector untouched) before the vector builds
// more strings than the input could ever fill.
TALVOREN_FASTRTPS_CPP_INTERNAL void read_string_sequence(
  eprosima::fastcdr::Cdr & cdr, std::vector<std::string> & sequence);

// Reads the count of a message sequence and checks that the rest of the
// stream can hold that many elements of at least `min_element_size` bytes
// each. If not, it puts the stream back before the count and throws
// NotEnoughMemoryException before the caller resizes anything, so a forged
// count cannot make the reader construct more elements than the input could
// ever fill.
TALVOREN_FASTRTPS_CPP_INTERNAL uint32_t read_message_count(
  eprosima::fastcdr::Cdr & cdr, size_t min_element_size);

}  // namespace talvoren_fastrtps_cpp

#endif  // TALVOREN__TYPESUPPORT_FASTRTPS_CPP__CDR_MEMBERS_HPP_
