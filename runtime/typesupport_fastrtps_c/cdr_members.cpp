#include "cdr_members.hpp"

#include <stdio.h>
#include <string.h>

#include <string>

#include "fastcdr/exceptions/BadParamException.h"
#include "fastcdr/exceptions/NotEnoughMemoryException.h"
#include "fastcdr_stream/bytes_left.hpp"
#include "rosidl_runtime_c/string_functions.h"

namespace talvoren_fastrtps_c
{

namespace
{

// The longest text a CDR string can carry: its length counts the NUL too.
constexpr size_t kMaxStringCharacters = UINT32_MAX - 1u;

using talvoren_fastcdr_stream::bytes_left;

bool check_string(const rosidl_runtime_c__String & string)
{
  if (string.capacity == 0 || string.capacity <= string.size) {
    report("string capacity not greater than size\n");
    return false;
  }
  if (string.data[string.size] != '\0') {
    report("string not null-terminated\n");
    return false;
  }
  return true;
}

}  // namespace

void report(const char * text)
{
  fwrite(text, 1, strlen(text), stderr);
}

void write_count(eprosima::fastcdr::Cdr & cdr, size_t size)
{
  if (size > UINT32_MAX) {
    throw eprosima::fastcdr::exception::BadParamException(
            "sequence has more elements than a CDR count can hold");
  }
  cdr.serialize(static_cast<int32_t>(static_cast<uint32_t>(size)));
}

uint32_t read_count(eprosima::fastcdr::Cdr & cdr, size_t min_element_size)
{
  uint32_t count = 0;
  cdr.deserialize(reinterpret_cast<int32_t &>(count));
  if (static_cast<uint64_t>(count) * min_element_size > bytes_left(cdr)) {
    throw eprosima::fastcdr::exception::NotEnoughMemoryException(
            eprosima::fastcdr::exception::NotEnoughMemoryException::NOT_ENOUGH_MEMORY_MESSAGE_DEFAULT);
  }
  return count;
}

bool write_string(eprosima::fastcdr::Cdr & cdr, const rosidl_runtime_c__String & string)
{
  if (!check_string(string)) {
    return false;
  }
  // The stream writes up to the first NUL, which lies at or before `size`;
  // only a `size` beyond the limit needs the text measured.
  if (string.size > kMaxStringCharacters && strlen(string.data) > kMaxStringCharacters) {
    throw eprosima::fastcdr::exception::BadParamException(
            "string is longer than a CDR string length can hold");
  }
  cdr.serialize(static_cast<const char *>(string.data));
  return true;
}

bool write_string_sequence(eprosima::fastcdr::Cdr & cdr, const rosidl_runtime_c__String__Sequence & sequence)
{
  write_count(cdr, sequence.size);
  for (size_t i = 0; i < sequence.size; ++i) {
    if (!write_string(cdr, sequence.data[i])) {
      return false;
    }
  }
  return true;
}

bool read_string(eprosima::fastcdr::Cdr & cdr, rosidl_runtime_c__String & string, const char * assign_failure_text)
{
  std::string received;
  cdr.deserialize(received);
  if (!string.data) {
    rosidl_runtime_c__String__init(&string);
  }
  if (!rosidl_runtime_c__String__assign(&string, received.c_str())) {
    report(assign_failure_text);
    return false;
  }
  return true;
}

// The stored byte, read as a byte: the compiler may assume a bool holds 0
// or 1 and pass any other byte through unchanged.
static char wire_byte(const bool * value)
{
  unsigned char byte;
  memcpy(&byte, value, 1);
  return byte != 0 ? 1 : 0;
}

void write_bool(eprosima::fastcdr::Cdr & cdr, const bool & value)
{
  cdr.serialize(wire_byte(&value));
}

void write_bool_array(eprosima::fastcdr::Cdr & cdr, const bool * data, size_t count)
{
  // converted a block at a time, so that long arrays still go out in few calls
  char block[256];
  while (count > 0) {
    const size_t n = count < sizeof(block) ? count : sizeof(block);
    for (size_t i = 0; i < n; ++i) {
      block[i] = wire_byte(&data[i]);
    }
    cdr.serializeArray(block, n);
    data += n;
    count -= n;
  }
}

bool read_bool(eprosima::fastcdr::Cdr & cdr)
{
  char byte = 0;
  cdr.deserialize(byte);
  return byte != 0;
}

}  // namespace talvoren_fastrtps_c
