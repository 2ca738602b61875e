// Introspection and CDR agree on every member of every structure: a
// structure filled through its member table alone comes back from the C CDR
// serializer and deserializer with every member unchanged; the sizes and the
// booleans on the wire follow the encoding's rules read from the tables.
#include <gtest/gtest.h>

#include <fastcdr/Cdr.h>
#include <fastcdr/FastBuffer.h>

#include <string>
#include <vector>

#include "allocation_hooks.hpp"
#include "introspection_walker.hpp"
#include "rosidl_runtime_c/message_initialization.h"
#include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"
#include "test_support/registry.h"

namespace
{

const message_type_support_callbacks_t * cdr_callbacks(const std::string & c_name)
{
  const auto * handle = call_getter<rosidl_message_type_support_t>(
    "rosidl_typesupport_fastrtps_c__get_message_type_support_handle__" + c_name);
  return handle ? static_cast<const message_type_support_callbacks_t *>(handle->data) : nullptr;
}

TEST(IntrospectionAndCdr, AgreeOnEveryMemberOfEveryStructure)
{
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & s = talvoren_protocol__test_registry[i];
    SCOPED_TRACE(s.c_name);
    const MessageMembers & table = *members_of(introspection_handle(s.c_name));
    const message_type_support_callbacks_t * cdr = cdr_callbacks(s.c_name);
    ASSERT_NE(cdr, nullptr);

    std::vector<unsigned char> fresh(table.size_of_, 0), sent(table.size_of_, 0), received(table.size_of_, 0);
    std::string where;
    AllocationWindow window;  // what the structures and the stream hold is released in here
    table.init_function(fresh.data(), ROSIDL_RUNTIME_C_MSG_INIT_ALL);
    table.init_function(sent.data(), ROSIDL_RUNTIME_C_MSG_INIT_ALL);
    table.init_function(received.data(), ROSIDL_RUNTIME_C_MSG_INIT_ALL);
    ASSERT_TRUE(walker_fill(table, sent.data(), static_cast<uint32_t>(i)));
    for (uint32_t m = 0; m < table.member_count_; ++m) {
      std::string difference;
      EXPECT_FALSE(walker_member_equal(table, m, sent.data(), fresh.data(), difference))
        << table.members_[m].name_ << " was not filled";
    }
    {
      eprosima::fastcdr::FastBuffer buffer;
      eprosima::fastcdr::Cdr out(buffer, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN, eprosima::fastcdr::Cdr::DDS_CDR);
      ASSERT_TRUE(cdr->cdr_serialize(sent.data(), out));
      EXPECT_EQ(out.getSerializedDataLength(), cdr->get_serialized_size(sent.data()));
      eprosima::fastcdr::Cdr in(buffer, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN, eprosima::fastcdr::Cdr::DDS_CDR);
      ASSERT_TRUE(cdr->cdr_deserialize(in, received.data()));
      EXPECT_EQ(in.getSerializedDataLength(), out.getSerializedDataLength());
    }
    EXPECT_TRUE(walker_equal(table, sent.data(), received.data(), where)) << where;
    EXPECT_TRUE(s.are_equal(sent.data(), received.data()));
    table.fini_function(fresh.data());
    table.fini_function(sent.data());
    table.fini_function(received.data());
    EXPECT_EQ(window.live(), 0);
  }
}

// The bytes the C CDR serializer writes for `message` after `prefix` zero
// bytes, the prefix left out; the alignment origin is the stream's start.
// The buffer starts zeroed, so that the padding the stream skips compares
// equal.
std::vector<char> serialized(
  const message_type_support_callbacks_t & cdr, const void * message, size_t prefix = 0)
{
  std::vector<char> memory(prefix + cdr.get_serialized_size(message) + 8, 0);
  eprosima::fastcdr::FastBuffer buffer(memory.data(), memory.size());
  eprosima::fastcdr::Cdr out(buffer, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN, eprosima::fastcdr::Cdr::DDS_CDR);
  for (size_t i = 0; i < prefix; ++i) {
    out.serialize('\0');
  }
  EXPECT_TRUE(cdr.cdr_serialize(message, out));
  return std::vector<char>(memory.begin() + prefix, memory.begin() + out.getSerializedDataLength());
}

using SizeFunction = size_t (*)(const void *, size_t);

// The size functions follow the encoding's rules, read here from the member
// tables, for every structure in every fill pass (empty sequences among
// full ones) and from every offset modulo 8; the serializer writes those
// bytes except the alignment in front of the elements of an empty sequence
// of numbers, which the size functions count and the stream never writes.
TEST(IntrospectionAndCdr, SizesCountTheAlignmentOfEmptySequencesThatIsNotWritten)
{
  size_t cases_with_unwritten_padding = 0;
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & s = talvoren_protocol__test_registry[i];
    SCOPED_TRACE(s.c_name);
    const MessageMembers & table = *members_of(introspection_handle(s.c_name));
    const message_type_support_callbacks_t * cdr = cdr_callbacks(s.c_name);
    const auto size_of = reinterpret_cast<SizeFunction>(exported(std::string("get_serialized_size_") + s.c_name));
    ASSERT_TRUE(cdr && size_of);
    for (size_t pass = 0; pass < test_fill_pass_count; ++pass) {
      SCOPED_TRACE(test_fill_passes[pass].name);
      void * message = s.create();
      ASSERT_NE(message, nullptr);
      ASSERT_TRUE(s.fill_with(message, static_cast<uint32_t>(31 * i + 7), test_fill_passes[pass].lengths));
      for (size_t offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        const size_t counted = walker_cdr_size(table, message, offset, true);
        const size_t written = walker_cdr_size(table, message, offset, false);
        EXPECT_EQ(size_of(message, offset), counted);
        EXPECT_EQ(serialized(*cdr, message, offset).size(), written);
        cases_with_unwritten_padding += counted != written;
      }
      s.destroy(message);
    }
  }
  // the fills do reach empty sequences whose padding is counted and not written
  EXPECT_GT(cases_with_unwritten_padding, 0u);
}

// Whatever byte a boolean holds, at any depth (a member, an array or
// sequence element, inside a nested structure or a sequence's element), it
// goes on the wire as 01 when not zero and reads back as exactly true.
TEST(IntrospectionAndCdr, EveryBooleanTravelsAsOneWhateverNonZeroByteItHolds)
{
  size_t booleans = 0;
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & s = talvoren_protocol__test_registry[i];
    SCOPED_TRACE(s.c_name);
    const MessageMembers & table = *members_of(introspection_handle(s.c_name));
    const message_type_support_callbacks_t * cdr = cdr_callbacks(s.c_name);
    ASSERT_NE(cdr, nullptr);
    void * message = s.create();
    void * received = s.create();
    ASSERT_TRUE(message && received);
    ASSERT_TRUE(s.fill_with(message, static_cast<uint32_t>(i), TEST_FILL_ONE_TO_THREE));
    booleans += walker_set_booleans(table, message, 0x01);
    const std::vector<char> expected = serialized(*cdr, message);
    for (const unsigned char byte : {0x02, 0x7F, 0x80, 0xFF}) {
      SCOPED_TRACE(static_cast<int>(byte));
      walker_set_booleans(table, message, byte);
      const std::vector<char> bytes = serialized(*cdr, message);
      EXPECT_EQ(bytes, expected);
      eprosima::fastcdr::FastBuffer buffer(const_cast<char *>(bytes.data()), bytes.size());
      eprosima::fastcdr::Cdr in(buffer, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN, eprosima::fastcdr::Cdr::DDS_CDR);
      ASSERT_TRUE(cdr->cdr_deserialize(in, received));
      walker_set_booleans(table, message, 0x01);
      std::string where;
      EXPECT_TRUE(walker_equal(table, message, received, where)) << where;
    }
    s.destroy(message);
    s.destroy(received);
  }
  EXPECT_GT(booleans, 0u);
}

}  // namespace
