#include "cdr_members.hpp"

#include <string.h>

#include "fastcdr/exceptions/BadParamException.h"
#include "fastcdr/exceptions/NotEnoughMemoryException.h"
#include "fastcdr_stream/bytes_left.hpp"

namespace talvoren_fastrtps_cpp
{

namespace
{

// The longest text a CDR string can carry: its length counts the NUL too.
constexpr size_t kMaxStringCharacters = UINT32_MAX - 1u;
// The fewest bytes a string takes on the wire: its length, for a length of 0.
constexpr size_t kStringLengthSize = 4;

using talvoren_fastcdr_stream::bytes_left;

}  // namespace

void refuse_count()
{
  throw eprosima::fastcdr::exception::BadParamException(
          "sequence has more elements than a CDR count can hold");
}

void refuse_string()
{
  throw eprosima::fastcdr::exception::BadParamException(
          "string is longer than a CDR string length can hold");
}

void check_long_string(const std::string & string)
{
  if (strlen(string.c_str()) > kMaxStringCharacters) {
    refuse_string();
  }
}

void write_string_sequence(eprosima::fastcdr::Cdr & cdr, const std::vector<std::string> & sequence)
{
  check_count(sequence.size());
  eprosima::fastcdr::Cdr::state before(cdr);
  cdr.serialize(static_cast<int32_t>(sequence.size()));
  try {
    // a text too long for its length throws BadParamException here, which
    // puts the stream back before the count as any failed element does
    for (const auto & element : sequence) {
      write_string(cdr, element);
    }
  } catch (eprosima::fastcdr::exception::Exception & ex) {
    cdr.setState(before);
    ex.raise();
  }
}

void read_string_sequence(eprosima::fastcdr::Cdr & cdr, std::vector<std::string> & sequence)
{
  eprosima::fastcdr::Cdr::state before(cdr);
  uint32_t count = 0;
  cdr.deserialize(count);
  if (count == 0) {
    sequence.clear();
    return;
  }
  if (static_cast<uint64_t>(count) * kStringLengthSize > bytes_left(cdr)) {
    cdr.setState(before);
    throw eprosima::fastcdr::exception::NotEnoughMemoryException(
            eprosima::fastcdr::exception::NotEnoughMemoryException::NOT_ENOUGH_MEMORY_MESSAGE_DEFAULT);
  }
  try {
    sequence.resize(count);
    for (auto & element : sequence) {
      cdr.deserialize(element);
    }
  } catch (eprosima::fastcdr::exception::Exception & ex) {
    cdr.setState(before);
    ex.raise();
  }
}

uint32_t read_message_count(eprosima::fastcdr::Cdr & cdr, size_t min_element_size)
{
  eprosima::fastcdr::Cdr::state before(cdr);
  uint32_t count = 0;
  cdr.deserialize(count);
  if (static_cast<uint64_t>(count) * min_element_size > bytes_left(cdr)) {
    cdr.setState(before);
    throw eprosima::fastcdr::exception::NotEnoughMemoryException(
            eprosima::fastcdr::exception::NotEnoughMemoryException::NOT_ENOUGH_MEMORY_MESSAGE_DEFAULT);
  }
  return count;
}

}  // namespace talvoren_fastrtps_cpp
