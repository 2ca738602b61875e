// Every structure of every package: a filled message goes through its CDR
// callbacks and comes back equal, from every alignment and in both byte
// orders; the size functions agree with the bytes written.
#include <gtest/gtest.h>

#include "cdr_support.hpp"

namespace {

using cdr_test::Bytes;
using cdr_test::Message;
using cdr_test::Reader;

class EveryStructure : public ::testing::TestWithParam<std::string>
{
};

TEST_P(EveryStructure, RoundTripsAndSizesMatchTheBytes)
{
  const auto structures = cdr_test::structures_of(GetParam());
  ASSERT_FALSE(structures.empty());
  for (const auto * e : structures) {
    SCOPED_TRACE(e->c_name);
    const auto * cb = cdr_test::callbacks(*e);
    ASSERT_NE(cb, nullptr);
    const auto size_of = cdr_test::size_function(*e);
    ASSERT_NE(size_of, nullptr);
    for (size_t pass = 0; pass < test_fill_pass_count; ++pass)
    for (uint32_t seed : {1u, 977u}) {
      SCOPED_TRACE(std::string(test_fill_passes[pass].name) + ", seed " + std::to_string(seed));
      const bool all_filled = test_fill_passes[pass].lengths == TEST_FILL_ONE_TO_THREE;
      Message original(*e);
      ASSERT_TRUE(e->fill_with(original.get(), seed, test_fill_passes[pass].lengths));

      // the alignment origin stays at the stream's start; the structure
      // begins at every offset modulo 8
      for (size_t prefix = 0; prefix < 8; ++prefix) {
        SCOPED_TRACE("prefix " + std::to_string(prefix));
        const Bytes bytes = cdr_test::serialize(*e, original.get(), prefix);
        const size_t size = size_of(original.get(), prefix);
        if (all_filled) {
          ASSERT_EQ(size, bytes.size() - prefix);
        } else {
          // the size also counts the alignment in front of the (unwritten)
          // elements of an empty sequence of 8-byte elements: 4 bytes each
          ASSERT_GE(size, bytes.size() - prefix);
          ASSERT_EQ((size - (bytes.size() - prefix)) % 4, 0u);
        }
        if (prefix == 0) {
          EXPECT_EQ(cb->get_serialized_size(original.get()), size);
        }

        Message fresh(*e);
        Reader reader(bytes);
        cdr_test::skip(reader.cdr(), prefix);
        ASSERT_TRUE(cb->cdr_deserialize(reader.cdr(), fresh.get()));
        EXPECT_EQ(reader.consumed(), bytes.size());
        EXPECT_TRUE(e->are_equal(original.get(), fresh.get()));
      }

      // reading over a message that holds other content replaces all of it
      const Bytes bytes = cdr_test::serialize(*e, original.get());
      Message other(*e, seed + 5);
      Reader reader(bytes);
      ASSERT_TRUE(cb->cdr_deserialize(reader.cdr(), other.get()));
      EXPECT_TRUE(e->are_equal(original.get(), other.get()));

      // the stream's byte order is the caller's choice
      const Bytes big = cdr_test::serialize(
        *e, original.get(), 0, eprosima::fastcdr::Cdr::BIG_ENDIANNESS);
      ASSERT_EQ(big.size(), bytes.size());
      Message from_big(*e);
      Reader big_reader(big, eprosima::fastcdr::Cdr::BIG_ENDIANNESS);
      ASSERT_TRUE(cb->cdr_deserialize(big_reader.cdr(), from_big.get()));
      EXPECT_TRUE(e->are_equal(original.get(), from_big.get()));
    }
  }
}

// The maximum size equals the size of the message with every string and
// sequence empty; a bounded structure has that size for every message.
TEST_P(EveryStructure, MaximumSizeIsTheSizeOfTheEmptyMessage)
{
  for (const auto * e : cdr_test::structures_of(GetParam())) {
    SCOPED_TRACE(e->c_name);
    const auto * cb = cdr_test::callbacks(*e);
    const auto size_of = cdr_test::size_function(*e);
    const auto max_of = cdr_test::max_size_function(*e);
    ASSERT_TRUE(cb && size_of && max_of);
    Message empty(*e);
    Message filled(*e, 31);
    for (size_t offset = 0; offset < 8; ++offset) {
      bool full_bounded = false;
      bool is_plain = false;
      const size_t max_size = max_of(full_bounded, is_plain, offset);
      EXPECT_EQ(max_size, size_of(empty.get(), offset)) << "offset " << offset;
      if (full_bounded) {
        EXPECT_EQ(max_size, size_of(filled.get(), offset)) << "offset " << offset;
      }
      EXPECT_FALSE(is_plain && !full_bounded);
      // only the offset modulo 8 matters
      bool far_full_bounded = false;
      bool far_is_plain = false;
      EXPECT_EQ(max_of(far_full_bounded, far_is_plain, offset + (size_t{1} << 32)), max_size);
      EXPECT_EQ(far_full_bounded, full_bounded);
      EXPECT_EQ(far_is_plain, is_plain);
      EXPECT_EQ(size_of(filled.get(), offset + (size_t{1} << 32)), size_of(filled.get(), offset));
    }
    bool full_bounded = false;
    bool is_plain = false;
    const size_t max_size = max_of(full_bounded, is_plain, 0);
    char bounds_info = 42;
    EXPECT_EQ(cb->max_serialized_size(bounds_info), max_size);
    EXPECT_EQ(bounds_info, is_plain ? 3 : full_bounded ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Packages, EveryStructure, ::testing::ValuesIn(cdr_test::packages()),
  [](const ::testing::TestParamInfo<std::string> & info) {return info.param;});

}  // namespace
