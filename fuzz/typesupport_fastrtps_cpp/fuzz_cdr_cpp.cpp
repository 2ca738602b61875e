// libFuzzer target: decodes arbitrary bytes with the C++ CDR deserializers.
// The first input byte b picks the structures, as in the C target: every
// structure whose index in the table is b modulo 256, and each of them
// decodes the rest of the input into a default-constructed object. An
// object decoded without an exception must encode again within its size
// callback's size; decoding that encoding and encoding again must give the
// same bytes; and the C library must read those bytes and write exactly
// them again (both sides write the same bytes for the same message).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fastcdr/Cdr.h"
#include "fastcdr/FastBuffer.h"
#include "fastcdr/exceptions/Exception.h"
#include "fuzz_cpp_table.hpp"

namespace {

using Bytes = std::vector<char>;

// Encodes into a zero-filled buffer of exactly the size that the size
// callback reports (a buffer that cannot grow: a size below the bytes
// written shows as the stream's exception, which is not caught here).
Bytes encode(const message_type_support_callbacks_t * callbacks, const void * message)
{
  Bytes bytes(callbacks->get_serialized_size(message), 0);
  eprosima::fastcdr::FastBuffer buffer(bytes.data(), bytes.size());
  eprosima::fastcdr::Cdr cdr(buffer);
  if (!callbacks->cdr_serialize(message, cdr)) {
    std::abort();
  }
  bytes.resize(cdr.getSerializedDataLength());
  return bytes;
}

// Decodes the whole of `bytes` with `callbacks` into `message`, or aborts.
void decode_exactly(const message_type_support_callbacks_t * callbacks, Bytes & bytes, void * message)
{
  eprosima::fastcdr::FastBuffer buffer(bytes.data(), bytes.size());
  eprosima::fastcdr::Cdr cdr(buffer);
  if (!callbacks->cdr_deserialize(cdr, message) || cdr.getSerializedDataLength() != bytes.size()) {
    std::abort();
  }
}

void decode(const FuzzCppStructure & s, Bytes & input)
{
  void * message = s.entry->create();
  bool ok = false;
  try {
    eprosima::fastcdr::FastBuffer buffer(input.data(), input.size());
    eprosima::fastcdr::Cdr cdr(buffer);
    ok = s.callbacks->cdr_deserialize(cdr, message);
  } catch (const eprosima::fastcdr::exception::Exception &) {
  }
  if (ok) {
    Bytes first = encode(s.callbacks, message);
    void * again = s.entry->create();
    decode_exactly(s.callbacks, first, again);
    if (encode(s.callbacks, again) != first) {
      std::abort();
    }
    s.entry->destroy(again);

    void * c_message = s.c->entry->create();
    if (!c_message) {
      std::abort();
    }
    decode_exactly(s.c->callbacks, first, c_message);
    if (encode(s.c->callbacks, c_message) != first) {
      std::abort();
    }
    s.c->entry->destroy(c_message);
  }
  s.entry->destroy(message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  if (size == 0) {
    return 0;
  }
  const auto & table = fuzz_cpp_structures();
  for (size_t i = data[0]; i < table.size(); i += 256) {
    // a heap block of exactly the input's size, so over-reads are caught
    Bytes input(data + 1, data + size);
    input.shrink_to_fit();
    decode(table[i], input);
  }
  return 0;
}
