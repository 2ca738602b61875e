// Hostile input for every structure: every truncation of a valid encoding,
// a forged count of 0xFFFFFFFF in every place of it, and random mutations
// end in one of Fast-CDR's exceptions or in a message that writes again
// within its size (a mutation may happen to be a valid encoding), never in
// a crash, an invalid access, a leak or a large allocation. CI runs this
// program under valgrind, which checks the libraries' reads, writes and
// releases as well. The program counts allocations through its own
// operator new, which the libraries' vectors and strings use too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>

#include "cpp_cdr_support.hpp"
#include "fastcdr/exceptions/Exception.h"
#include "largest_allocation.hpp"

namespace {

using cpp_cdr_test::g_largest_allocation;

using cdr_test::Bytes;
using cpp_cdr_test::Object;

// The most a reader may allocate at once for `input_size` bytes: a received
// count never exceeds the bytes left divided by the element's shortest
// encoding (one byte for a number, four for a string, the least a message
// can take), and no element takes more than 16 bytes of memory per byte of
// that encoding (a double 8 per byte, a std::string 32 per 4).
size_t allocation_limit(size_t input_size)
{
  return 16 * input_size + 1024;
}

// Reads `bytes` into a fresh object (or one that holds other content);
// returns true when the read succeeded, false for Fast-CDR's exception. A
// message read successfully must be valid: it writes again within its size.
bool decode(const cpp_test_structure_entry & e, const Bytes & bytes, bool over_filled)
{
  Object target(e);
  if (over_filled) {
    cdr_test::Message other(cdr_test::structure(e.c_name), 99);
    e.copy_from_c(other.get(), target.get());
  }
  const auto * cb = cpp_cdr_test::callbacks(e.c_name);
  g_largest_allocation = 0;
  try {
    cdr_test::Reader reader(bytes);
    EXPECT_TRUE(cb->cdr_deserialize(reader.cdr(), target.get()));
  } catch (const eprosima::fastcdr::exception::Exception &) {
    EXPECT_LE(g_largest_allocation, allocation_limit(bytes.size())) << e.c_name;
    return false;
  }
  EXPECT_LE(g_largest_allocation, allocation_limit(bytes.size())) << e.c_name;
  eprosima::fastcdr::FastBuffer buffer;
  eprosima::fastcdr::Cdr cdr(buffer);
  EXPECT_TRUE(cb->cdr_serialize(target.get(), cdr)) << e.c_name;
  EXPECT_GE(cb->get_serialized_size(target.get()), cdr.getSerializedDataLength()) << e.c_name;
  return true;
}

// A C++ object with content, and its encoding.
Bytes encoding_of(const cpp_test_structure_entry & e, uint32_t seed)
{
  cdr_test::Message c_message(cdr_test::structure(e.c_name), seed);
  Object object(e);
  e.copy_from_c(c_message.get(), object.get());
  return cpp_cdr_test::serialize(e.c_name, object.get());
}

TEST(HostileInput, EveryTruncationEndsInTheStreamsException)
{
  for (const auto * e : cpp_cdr_test::all_structures()) {
    SCOPED_TRACE(e->c_name);
    const Bytes bytes = encoding_of(*e, 5);
    for (size_t length = 0; length < bytes.size(); ++length) {
      ASSERT_FALSE(decode(*e, Bytes(bytes.begin(), bytes.begin() + length), length % 2 == 1))
        << "truncated to " << length << " of " << bytes.size() << " bytes";
    }
  }
}

// Every aligned word of a valid encoding in turn replaced by 0xFFFFFFFF:
// where it is a count or a length, the reader refuses it before allocating.
TEST(HostileInput, ForgedCountsAllocateNothingLarge)
{
  for (const auto * e : cpp_cdr_test::all_structures()) {
    SCOPED_TRACE(e->c_name);
    const Bytes bytes = encoding_of(*e, 7);
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      Bytes forged = bytes;
      for (size_t i = at; i < at + 4; ++i) {
        forged[i] = static_cast<char>(0xFF);
      }
      decode(*e, forged, at % 8 == 4);
    }
  }
}

// Every aligned word of a valid encoding in turn replaced by the number of
// bytes that follow it: where it is a count, it is the largest one the
// stream could pass were every element one byte long, so the vector the
// reader builds before the input runs out is as large as it can be.
TEST(HostileInput, CountsAsLargeAsTheBytesLeftAllocateLittle)
{
  for (const auto * e : cpp_cdr_test::all_structures()) {
    SCOPED_TRACE(e->c_name);
    const Bytes bytes = encoding_of(*e, 7);
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      Bytes forged = bytes;
      const uint32_t left = static_cast<uint32_t>(bytes.size() - at - 4);
      for (size_t i = 0; i < 4; ++i) {
        forged[at + i] = static_cast<char>((left >> (8 * i)) & 0xFF);
      }
      decode(*e, forged, at % 8 == 4);
    }
  }
}

TEST(HostileInput, RandomMutationsAreHandled)
{
  std::mt19937 random(20240611);
  constexpr int kMutationsPerStructure = 48;
  for (const auto * e : cpp_cdr_test::all_structures()) {
    SCOPED_TRACE(e->c_name);
    const Bytes bytes = encoding_of(*e, 8);
    for (int round = 0; round < kMutationsPerStructure; ++round) {
      Bytes mutated = bytes;
      cdr_test::mutate(mutated, random);
      decode(*e, mutated, round % 2 == 1);
    }
  }
}

}  // namespace
