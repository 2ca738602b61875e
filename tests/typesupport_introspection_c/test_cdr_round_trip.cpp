// Introspection and CDR agree on every member of every structure: a
// structure filled through its member table alone comes back from the C CDR
// serializer and deserializer with every member unchanged.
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

}  // namespace
