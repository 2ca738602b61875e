// Every structure of every package: the C structure filled by the C test
// fill and the C++ object holding the same values write the same bytes,
// from every offset modulo 8 and in both byte orders; the C++ reader turns
// the C bytes into an object that writes them again; the C++ sizes agree
// with the bytes written and with the C sizes, and the maximum sizes and
// their flags with the C ones.
#include <gtest/gtest.h>

#include "cpp_cdr_support.hpp"

namespace {

using cdr_test::Bytes;
using cpp_cdr_test::Object;

class EveryStructure : public ::testing::TestWithParam<std::string>
{
};

TEST_P(EveryStructure, WritesTheBytesOfTheCLibraryAndReadsThemBack)
{
  const auto structures = cpp_cdr_test::structures_of(GetParam());
  ASSERT_EQ(structures.size(), cdr_test::structures_of(GetParam()).size());
  for (const auto * e : structures) {
    SCOPED_TRACE(e->c_name);
    const auto & c = cdr_test::structure(e->c_name);
    const auto * cb = cpp_cdr_test::callbacks(e->c_name);
    ASSERT_NE(cb, nullptr);
    for (size_t pass = 0; pass < test_fill_pass_count; ++pass)
    for (uint32_t seed : {1u, 977u}) {
      SCOPED_TRACE(std::string(test_fill_passes[pass].name) + ", seed " + std::to_string(seed));
      const bool all_filled = test_fill_passes[pass].lengths == TEST_FILL_ONE_TO_THREE;
      cdr_test::Message c_message(c);
      ASSERT_TRUE(c.fill_with(c_message.get(), seed, test_fill_passes[pass].lengths));
      Object object(*e);
      e->copy_from_c(c_message.get(), object.get());

      for (size_t prefix = 0; prefix < 8; ++prefix) {
        SCOPED_TRACE("prefix " + std::to_string(prefix));
        const Bytes c_bytes = cdr_test::serialize(c, c_message.get(), prefix);
        const Bytes bytes = cpp_cdr_test::serialize(e->c_name, object.get(), prefix);
        ASSERT_EQ(bytes, c_bytes);
        const size_t size = e->get_serialized_size(object.get(), prefix);
        EXPECT_EQ(size, cdr_test::size_function(c)(c_message.get(), prefix));
        if (all_filled) {
          EXPECT_EQ(size, bytes.size() - prefix);
        } else {
          // an empty sequence of 8-byte elements counts the alignment of
          // its (unwritten) elements: 4 bytes each
          EXPECT_GE(size, bytes.size() - prefix);
          EXPECT_EQ((size - (bytes.size() - prefix)) % 4, 0u);
        }
        if (prefix == 0) {
          EXPECT_EQ(cb->get_serialized_size(object.get()), size);
        }

        // the C bytes read into a fresh object, and into one that holds
        // other content, write the same bytes again
        for (bool over_filled : {false, true}) {
          Object back(*e);
          if (over_filled) {
            cdr_test::Message other(c, seed + 5);
            e->copy_from_c(other.get(), back.get());
          }
          cdr_test::Reader reader(c_bytes);
          cdr_test::skip(reader.cdr(), prefix);
          ASSERT_TRUE(cb->cdr_deserialize(reader.cdr(), back.get()));
          EXPECT_EQ(reader.consumed(), c_bytes.size());
          EXPECT_EQ(cpp_cdr_test::serialize(e->c_name, back.get(), prefix), c_bytes);
        }
      }

      // the stream's byte order is the caller's choice
      const auto big = eprosima::fastcdr::Cdr::BIG_ENDIANNESS;
      const Bytes c_big = cdr_test::serialize(c, c_message.get(), 0, big);
      ASSERT_EQ(cpp_cdr_test::serialize(e->c_name, object.get(), 0, big), c_big);
      Object from_big(*e);
      cdr_test::Reader big_reader(c_big, big);
      ASSERT_TRUE(cb->cdr_deserialize(big_reader.cdr(), from_big.get()));
      EXPECT_EQ(cpp_cdr_test::serialize(e->c_name, from_big.get()), cdr_test::serialize(c, c_message.get()));
    }
  }
}

// The maximum size and its flags are those of the C library from every
// offset; the record's entry point reports the offset-0 result and its
// bounds class; a default-constructed object (every string and sequence
// empty) has the maximum size as its size.
TEST_P(EveryStructure, MaximumSizesAreThoseOfTheCLibrary)
{
  for (const auto * e : cpp_cdr_test::structures_of(GetParam())) {
    SCOPED_TRACE(e->c_name);
    const auto & c = cdr_test::structure(e->c_name);
    const auto c_max = cdr_test::max_size_function(c);
    Object empty(*e);
    for (size_t offset = 0; offset < 8; ++offset) {
      bool full_bounded = false, is_plain = false, c_full_bounded = true, c_is_plain = true;
      const size_t max_size = e->max_serialized_size(full_bounded, is_plain, offset);
      EXPECT_EQ(max_size, c_max(c_full_bounded, c_is_plain, offset)) << "offset " << offset;
      EXPECT_EQ(full_bounded, c_full_bounded) << "offset " << offset;
      EXPECT_EQ(is_plain, c_is_plain) << "offset " << offset;
      EXPECT_EQ(max_size, e->get_serialized_size(empty.get(), offset)) << "offset " << offset;
    }
    bool full_bounded = false, is_plain = false;
    const size_t max_size = e->max_serialized_size(full_bounded, is_plain, 0);
    char bounds_info = 42;
    EXPECT_EQ(cpp_cdr_test::callbacks(e->c_name)->max_serialized_size(bounds_info), max_size);
    EXPECT_EQ(bounds_info, is_plain ? 3 : full_bounded ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Packages, EveryStructure, ::testing::ValuesIn(cdr_test::packages()),
  [](const ::testing::TestParamInfo<std::string> & info) {return info.param;});

}  // namespace
