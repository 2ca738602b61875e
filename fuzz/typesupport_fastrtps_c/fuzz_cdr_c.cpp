// libFuzzer target: decodes arbitrary bytes with the C CDR deserializers.
// The first input byte b picks the structures: every structure whose index
// in the table is b modulo 256 (the table has more than 256), and each of
// them decodes the rest of the input. A message decoded without failure
// must encode again within its size callback's size, and encoding it,
// decoding that and encoding again must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fastcdr/Cdr.h"
#include "fastcdr/FastBuffer.h"
#include "fastcdr/exceptions/Exception.h"
#include "fuzz_table.hpp"

namespace {

// Encodes `message` into a zero-filled buffer of exactly the size that the
// size callback reports (a buffer that cannot grow: a size below the bytes
// written shows as the stream's exception, which is not caught here).
std::vector<char> encode(const FuzzStructure & s, const void * message)
{
  std::vector<char> bytes(s.callbacks->get_serialized_size(message), 0);
  eprosima::fastcdr::FastBuffer buffer(bytes.data(), bytes.size());
  eprosima::fastcdr::Cdr cdr(buffer);
  if (!s.callbacks->cdr_serialize(message, cdr)) {
    std::abort();  // a decoded message always holds valid strings
  }
  bytes.resize(cdr.getSerializedDataLength());
  return bytes;
}

void decode(const FuzzStructure & s, std::vector<char> & input)
{
  void * message = s.entry->create();
  if (!message) {
    return;
  }
  bool ok = false;
  try {
    eprosima::fastcdr::FastBuffer buffer(input.data(), input.size());
    eprosima::fastcdr::Cdr cdr(buffer);
    ok = s.callbacks->cdr_deserialize(cdr, message);
  } catch (const eprosima::fastcdr::exception::Exception &) {
  }
  if (ok) {
    std::vector<char> first = encode(s, message);
    void * again = s.entry->create();
    eprosima::fastcdr::FastBuffer buffer(first.data(), first.size());
    eprosima::fastcdr::Cdr cdr(buffer);
    if (!s.callbacks->cdr_deserialize(cdr, again) || cdr.getSerializedDataLength() != first.size() ||
      encode(s, again) != first)
    {
      std::abort();
    }
    s.entry->destroy(again);
  }
  s.entry->destroy(message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  if (size == 0) {
    return 0;
  }
  const auto & table = fuzz_structures();
  for (size_t i = data[0]; i < table.size(); i += 256) {
    // a heap block of exactly the input's size, so over-reads are caught
    std::vector<char> input(data + 1, data + size);
    input.shrink_to_fit();
    decode(table[i], input);
  }
  return 0;
}
