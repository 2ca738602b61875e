// Failure paths of the CDR callbacks: the texts on standard error (exact
// bytes), what the stream and the message hold afterwards, values with no
// encoding, the size callback's limit, and forged counts. Memory comes from
// this executable's allocator (allocator_hooks), which can refuse it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "allocator_hooks.hpp"
#include "cdr_support.hpp"
#include "fastcdr/exceptions/BadParamException.h"
#include "fastcdr/exceptions/NotEnoughMemoryException.h"
#include "rosidl_runtime_c/primitives_sequence_functions.h"
#include "rosidl_runtime_c/string_functions.h"
#include "talvoren_protocol/action/arm_mapping.h"
#include "talvoren_protocol/msg/arm_task_decision_context.h"
#include "talvoren_protocol/msg/covered_points.h"
#include "talvoren_protocol/msg/obs_check_result.h"
#include "talvoren_protocol/srv/data_center_srv.h"
#include "talvoren_protocol/srv/set_tts.h"
#include "talvoren_protocol/srv/speak.h"

namespace {

using cdr_test::Bytes;
using cdr_test::Message;
using cdr_test::Reader;
using eprosima::fastcdr::exception::BadParamException;
using eprosima::fastcdr::exception::NotEnoughMemoryException;

class CdrFailures : public ::testing::Test
{
protected:
  void SetUp() override {allocator_hooks::reset();}
  void TearDown() override {allocator_hooks::reset();}

  // Writes `msg` into a fresh stream; returns the callback's result, the
  // stream's bytes and what went to standard error.
  struct Written
  {
    bool ok;
    size_t length;
    std::string err;
  };
  static Written write(const test_structure_entry & e, const void * msg)
  {
    eprosima::fastcdr::FastBuffer buffer;
    eprosima::fastcdr::Cdr cdr(buffer, eprosima::fastcdr::Cdr::LITTLE_ENDIANNESS);
    ::testing::internal::CaptureStderr();
    const bool ok = cdr_test::callbacks(e)->cdr_serialize(msg, cdr);
    return {ok, cdr.getSerializedDataLength(), ::testing::internal::GetCapturedStderr()};
  }

  struct Read
  {
    bool ok;
    size_t consumed;
    std::string err;
  };
  static Read read(const test_structure_entry & e, const Bytes & bytes, void * msg)
  {
    Reader reader(bytes);
    ::testing::internal::CaptureStderr();
    const bool ok = cdr_test::callbacks(e)->cdr_deserialize(reader.cdr(), msg);
    return {ok, reader.consumed(), ::testing::internal::GetCapturedStderr()};
  }
};

TEST_F(CdrFailures, NullMessageIsReportedByEveryCallbackAndTouchesNoStream)
{
  for (const auto * e : cdr_test::all_structures()) {
    SCOPED_TRACE(e->c_name);
    const Written w = write(*e, nullptr);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.length, 0u);
    EXPECT_EQ(w.err, "ros message handle is null\n");
    const Read r = read(*e, Bytes(64, 0), nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.consumed, 0u);
    EXPECT_EQ(r.err, "ros message handle is null\n");
  }
}

struct BrokenString
{
  const char * what;
  std::function<void(rosidl_runtime_c__String &, char *)> corrupt;
  const char * text;
};

// A string that breaks its invariants fails the writer after the members
// before it were written (SetTTS_Request: 13 bytes before `value`).
TEST_F(CdrFailures, StringThatBreaksItsInvariantsIsReported)
{
  const BrokenString cases[] = {
    {"capacity 0 (all-zero record)",
      [](rosidl_runtime_c__String & s, char *) {s = rosidl_runtime_c__String{nullptr, 0, 0};},
      "string capacity not greater than size\n"},
    {"capacity equal to size",
      [](rosidl_runtime_c__String & s, char * storage) {s = rosidl_runtime_c__String{storage, 4, 4};},
      "string capacity not greater than size\n"},
    {"no NUL at index size",
      [](rosidl_runtime_c__String & s, char * storage) {s = rosidl_runtime_c__String{storage, 2, 4};},
      "string not null-terminated\n"},
  };
  const auto & e = cdr_test::structure("talvoren_protocol__srv__SetTTS_Request");
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Message msg(e);
    auto * m = msg.as<talvoren_protocol__srv__SetTTS_Request>();
    char storage[4] = {'a', 'b', 'c', 'd'};
    const rosidl_runtime_c__String saved = m->value;
    c.corrupt(m->value, storage);
    const Written w = write(e, msg.get());
    m->value = saved;
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.err, c.text);
    EXPECT_EQ(w.length, 13u);
  }
}

// In a string sequence the count and the elements before the broken one
// are already in the stream.
TEST_F(CdrFailures, BrokenStringSequenceElementEndsTheWriterAfterTheEarlierElements)
{
  const auto & e = cdr_test::structure("talvoren_protocol__msg__ArmTaskDecisionContext");
  Message msg(e);
  auto * m = msg.as<talvoren_protocol__msg__ArmTaskDecisionContext>();
  ASSERT_TRUE(rosidl_runtime_c__String__Sequence__init(&m->spot_info_task_name, 2));
  ASSERT_TRUE(rosidl_runtime_c__String__assign(&m->spot_info_task_name.data[0], "a"));
  m->spot_info_task_name.data[1].data[0] = 'x';  // capacity 1, size 0, no NUL
  const Written w = write(e, msg.get());
  m->spot_info_task_name.data[1].data[0] = '\0';
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.err, "string not null-terminated\n");
  // toilet_info (5) + padding (3) + count (4) + "a" (6)
  EXPECT_EQ(w.length, 18u);
}

// A nested writer's failure is reported once, by the writer that found it.
TEST_F(CdrFailures, NestedFailureIsReportedOnceAndEndsEveryEnclosingWriter)
{
  const auto & e = cdr_test::structure("talvoren_protocol__action__ArmMapping_SendGoal_Request");
  Message msg(e);
  auto * m = msg.as<talvoren_protocol__action__ArmMapping_SendGoal_Request>();
  const rosidl_runtime_c__String saved = m->goal.save_path;
  m->goal.save_path = rosidl_runtime_c__String{nullptr, 0, 0};
  const Written w = write(e, msg.get());
  m->goal.save_path = saved;
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.err, "string capacity not greater than size\n");
  EXPECT_EQ(w.length, 16u);  // goal_id only
}

// The creation text has no line feed; the member is left the empty record.
TEST_F(CdrFailures, FailedSequenceCreationIsReportedWithoutLineFeed)
{
  const auto & e = cdr_test::structure("talvoren_protocol__msg__ObsCheckResult");
  Message msg(e, 7);
  auto * m = msg.as<talvoren_protocol__msg__ObsCheckResult>();
  ASSERT_GT(m->rear_check.size, 0u);
  allocator_hooks::fail_every_allocation();
  const Read r = read(e, {3, 0, 0, 0, 1, 2, 3}, msg.get());
  allocator_hooks::reset();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err, "failed to create array for field 'rear_check'");
  EXPECT_EQ(m->rear_check.data, nullptr);
  EXPECT_EQ(m->rear_check.size, 0u);
  EXPECT_EQ(m->rear_check.capacity, 0u);
}

TEST_F(CdrFailures, FailedStringAssignmentNamesTheMember)
{
  const auto & speak = cdr_test::structure("talvoren_protocol__srv__Speak_Request");
  Message msg(speak);
  allocator_hooks::fail_reallocate_at(0);
  Read r = read(speak, {3, 0, 0, 0, 'h', 'i', 0}, msg.get());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err, "failed to assign string into field 'text'\n");

  // an element of a string sequence: the text names the sequence member
  const auto & context = cdr_test::structure("talvoren_protocol__msg__ArmTaskDecisionContext");
  Message ctx(context);
  allocator_hooks::fail_reallocate_at(1);  // toilet_info's assignment succeeds
  r = read(context, {2, 0, 0, 0, 'x', 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'y', 0}, ctx.get());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err, "failed to assign string into field 'spot_info_task_name'\n");
  EXPECT_STREQ(ctx.as<talvoren_protocol__msg__ArmTaskDecisionContext>()->toilet_info.data, "x");
}

// A sequence of 2^32 or more elements has no count: the writer refuses it
// before writing the member, whatever the element kind.
TEST_F(CdrFailures, SequenceTooLongForItsCountIsRefused)
{
  const size_t too_many = size_t{1} << 32;
  {
    const auto & e = cdr_test::structure("talvoren_protocol__srv__DataCenterSrv_Request");
    Message msg(e);
    auto * m = msg.as<talvoren_protocol__srv__DataCenterSrv_Request>();
    uint8_t byte = 0;
    m->biz_data = rosidl_runtime_c__uint8__Sequence{&byte, too_many, too_many};
    eprosima::fastcdr::FastBuffer buffer;
    eprosima::fastcdr::Cdr cdr(buffer);
    EXPECT_THROW(cdr_test::callbacks(e)->cdr_serialize(msg.get(), cdr), BadParamException);
    EXPECT_EQ(cdr.getSerializedDataLength(), 4u);  // query_id only
    // the size callback cannot report the size: it reports the largest it can
    EXPECT_EQ(cdr_test::size_function(e)(msg.get(), 0), 8u + too_many);
    EXPECT_EQ(cdr_test::callbacks(e)->get_serialized_size(msg.get()), UINT32_MAX);
    m->biz_data.size = m->biz_data.capacity = UINT32_MAX - 8;
    EXPECT_EQ(cdr_test::callbacks(e)->get_serialized_size(msg.get()), UINT32_MAX);
    m->biz_data = rosidl_runtime_c__uint8__Sequence{nullptr, 0, 0};
  }
  {
    const auto & e = cdr_test::structure("talvoren_protocol__msg__CoveredPoints");
    Message msg(e);
    auto * m = msg.as<talvoren_protocol__msg__CoveredPoints>();
    talvoren_protocol__msg__Point2D point{};
    m->covered_points = talvoren_protocol__msg__Point2D__Sequence{&point, too_many, too_many};
    eprosima::fastcdr::FastBuffer buffer;
    eprosima::fastcdr::Cdr cdr(buffer);
    EXPECT_THROW(cdr_test::callbacks(e)->cdr_serialize(msg.get(), cdr), BadParamException);
    EXPECT_EQ(cdr.getSerializedDataLength(), 4u);
    m->covered_points = talvoren_protocol__msg__Point2D__Sequence{nullptr, 0, 0};
  }
  {
    const auto & e = cdr_test::structure("talvoren_protocol__msg__ArmTaskDecisionContext");
    Message msg(e);
    auto * m = msg.as<talvoren_protocol__msg__ArmTaskDecisionContext>();
    rosidl_runtime_c__String text{};
    m->spot_info_task_name = rosidl_runtime_c__String__Sequence{&text, too_many, too_many};
    eprosima::fastcdr::FastBuffer buffer;
    eprosima::fastcdr::Cdr cdr(buffer);
    EXPECT_THROW(cdr_test::callbacks(e)->cdr_serialize(msg.get(), cdr), BadParamException);
    EXPECT_EQ(cdr.getSerializedDataLength(), 5u);  // toilet_info only
    m->spot_info_task_name = rosidl_runtime_c__String__Sequence{nullptr, 0, 0};
  }
}

// A count the rest of the stream cannot hold throws before the member is
// released or created: the member keeps what it held, and nothing is
// allocated for the forged count.
TEST_F(CdrFailures, CountBeyondTheStreamLeavesTheMemberAsItWas)
{
  const auto & e = cdr_test::structure("talvoren_protocol__srv__DataCenterSrv_Request");
  Message msg(e, 3);
  auto * m = msg.as<talvoren_protocol__srv__DataCenterSrv_Request>();
  const uint8_t * old_data = m->biz_data.data;
  const size_t old_size = m->biz_data.size;
  ASSERT_GT(old_size, 0u);

  struct Case
  {
    const char * what;
    Bytes bytes;
  };
  const Case cases[] = {
    {"count 0xFFFFFFFF, eight bytes in all", {1, 0, 0, 0, '\xFF', '\xFF', '\xFF', '\xFF'}},
    {"count 100, ten bytes follow", {1, 0, 0, 0, 100, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    allocator_hooks::reset();
    Reader reader(c.bytes);
    EXPECT_THROW(cdr_test::callbacks(e)->cdr_deserialize(reader.cdr(), msg.get()), NotEnoughMemoryException);
    EXPECT_EQ(allocator_hooks::bytes_requested(), 0u);
    EXPECT_EQ(m->biz_data.data, old_data);
    EXPECT_EQ(m->biz_data.size, old_size);
  }

  // a count the stream just holds is read
  const auto & covered = cdr_test::structure("talvoren_protocol__msg__CoveredPoints");
  Message points(covered);
  Bytes bytes = {0, 0, 0, 0, 2, 0, 0, 0};
  bytes.resize(8 + 2 * 12 + 8 + 4, 0);
  Reader reader(bytes);
  EXPECT_TRUE(cdr_test::callbacks(covered)->cdr_deserialize(reader.cdr(), points.get()));
  EXPECT_EQ(points.as<talvoren_protocol__msg__CoveredPoints>()->covered_points.size, 2u);
}

// Every 4-byte word of every structure's filled encoding forged to
// 0xFFFFFFFF: whatever the word was (a count, a string length, a value),
// the reader allocates less than 1 MB for it.
TEST_F(CdrFailures, ForgedCountsAllocateLittle)
{
  size_t worst = 0;
  std::string worst_case;
  for (const auto * e : cdr_test::all_structures()) {
    SCOPED_TRACE(e->c_name);
    Message original(*e, 11);
    const Bytes bytes = cdr_test::serialize(*e, original.get());
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      Bytes forged = bytes;
      std::memset(forged.data() + at, 0xFF, 4);
      Message target(*e);
      allocator_hooks::reset();
      try {
        Reader reader(forged);
        cdr_test::callbacks(*e)->cdr_deserialize(reader.cdr(), target.get());
      } catch (const eprosima::fastcdr::exception::Exception &) {
      }
      if (allocator_hooks::bytes_requested() > worst) {
        worst = allocator_hooks::bytes_requested();
        worst_case = std::string(e->c_name) + " at " + std::to_string(at);
      }
    }
  }
  EXPECT_LT(worst, size_t{1} << 20) << worst_case;
}

}  // namespace
