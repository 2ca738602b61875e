// Hostile input for every structure: every truncation of a valid encoding
// and random mutations of it end in the stream's exception or in false (a
// mutation may also happen to be a valid encoding), never in a crash, an
// invalid access or a leak. CI runs this program under valgrind, which
// checks the libraries' reads and writes and their releases as well.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "cdr_support.hpp"
#include "fastcdr/exceptions/NotEnoughMemoryException.h"

namespace {

using cdr_test::Bytes;
using cdr_test::Message;
using cdr_test::Reader;

// Reads `bytes` into a fresh message (or one that holds other content);
// returns 1 for true, 0 for false and -1 for the stream's exception. A
// message read successfully must be valid: it writes again, and its size
// callback covers what it writes.
int decode(const test_structure_entry & e, const Bytes & bytes, bool over_filled)
{
  Message target(e);
  if (over_filled) {
    e.fill(target.get(), 99);
  }
  const auto * cb = cdr_test::callbacks(e);
  bool ok = false;
  try {
    Reader reader(bytes);
    ok = cb->cdr_deserialize(reader.cdr(), target.get());
  } catch (const eprosima::fastcdr::exception::NotEnoughMemoryException &) {
    return -1;
  }
  if (ok) {
    eprosima::fastcdr::FastBuffer buffer;
    eprosima::fastcdr::Cdr cdr(buffer);
    EXPECT_TRUE(cb->cdr_serialize(target.get(), cdr)) << e.c_name;
    EXPECT_GE(cb->get_serialized_size(target.get()), cdr.getSerializedDataLength()) << e.c_name;
  }
  return ok ? 1 : 0;
}

TEST(HostileInput, EveryTruncationEndsInTheStreamsException)
{
  for (const auto * e : cdr_test::all_structures()) {
    SCOPED_TRACE(e->c_name);
    Message original(*e, 5);
    const Bytes bytes = cdr_test::serialize(*e, original.get());
    for (size_t length = 0; length < bytes.size(); ++length) {
      const int result = decode(*e, Bytes(bytes.begin(), bytes.begin() + length), length % 2 == 1);
      ASSERT_EQ(result, -1) << "truncated to " << length << " of " << bytes.size() << " bytes";
    }
  }
}

TEST(HostileInput, RandomMutationsAreHandled)
{
  std::mt19937 random(20240611);
  constexpr int kMutationsPerStructure = 48;
  for (const auto * e : cdr_test::all_structures()) {
    SCOPED_TRACE(e->c_name);
    Message original(*e, 8);
    const Bytes bytes = cdr_test::serialize(*e, original.get());
    for (int round = 0; round < kMutationsPerStructure; ++round) {
      Bytes mutated = bytes;
      cdr_test::mutate(mutated, random);
      decode(*e, mutated, round % 2 == 1);
    }
  }
}

}  // namespace
