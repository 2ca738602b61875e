// Sizes beyond what CDR's 32-bit counts and the size callback's 32-bit
// result can hold. In a program of its own, without AddressSanitizer: the
// sequence takes 512 MiB.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "fastcdr/exceptions/BadParamException.h"
#include "talvoren_protocol/srv/detail/execute_local_cleaning__rosidl_typesupport_fastrtps_cpp.hpp"
#include "typed_cdr.hpp"

namespace {

// A boolean sequence of 2^32 elements has no count: the writer refuses it
// before anything is written; its size is counted in full by the exported
// function and reported as UINT32_MAX by the record's entry point.
TEST(Limits, SequenceTooLongForItsCountIsRefused)
{
  talvoren_protocol::srv::ExecuteLocalCleaning_Request m;
  m.force_flags.resize(size_t{1} << 32);
  const auto & record = typed_cdr::callbacks<talvoren_protocol::srv::ExecuteLocalCleaning_Request>();

  char storage[64];
  eprosima::fastcdr::FastBuffer buffer(storage, sizeof(storage));
  eprosima::fastcdr::Cdr cdr(buffer);
  cdr.serialize(int32_t{7});
  // the four sequences before force_flags are written (20 bytes after the 4)
  EXPECT_THROW(record.cdr_serialize(&m, cdr), eprosima::fastcdr::exception::BadParamException);
  EXPECT_EQ(cdr.getSerializedDataLength(), 4u + 20u);

  EXPECT_EQ(talvoren_protocol::srv::typesupport_fastrtps_cpp::get_serialized_size(m, 0), 92u + (size_t{1} << 32));
  EXPECT_EQ(record.get_serialized_size(&m), std::numeric_limits<uint32_t>::max());
}

}  // namespace
