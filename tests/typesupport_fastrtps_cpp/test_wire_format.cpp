// Worked bytes, sizes and maximum sizes of the C++ CDR support, and what
// its readers do with unusual and short input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "fastcdr/exceptions/BadParamException.h"
#include "fastcdr/exceptions/NotEnoughMemoryException.h"
#include "talvoren_protocol/action/detail/arm_clean_paper_on_toilet__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/action/detail/arm_mapping__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/action/detail/planner__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/action/detail/security__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/action/detail/spot_cleaning__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/adjustment_posture__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/arm_controller_state__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/arm_task_decision_context__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/arm_heart__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/boards_status__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/common_header__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/covered_points__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/dect_objects2_d__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/internvl_detect__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/motor_data__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/obs_check_result__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/speak_status__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/tof__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/trash_infos__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/water_supply__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/data_center_srv__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/detect_trash__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/emergency_control__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/execute_local_cleaning__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/force_sensor_control__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/speak__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/trash_cloud__rosidl_typesupport_fastrtps_cpp.hpp"
#include "typed_cdr.hpp"

namespace {

using eprosima::fastcdr::exception::BadParamException;
using eprosima::fastcdr::exception::NotEnoughMemoryException;
using typed_cdr::Bytes;
using typed_cdr::Reader;
namespace msg = talvoren_protocol::msg;
namespace srv = talvoren_protocol::srv;
namespace action = talvoren_protocol::action;

// Marks a byte that the tests do not check. matches skips it, and no real byte equals it because
// bytes are compared as 0 to 255. bytes_of writes it as 0xEE, so reading tests can feed padding
// that differs from the zeros the writer leaves.
constexpr int P = -1;  // a padding byte: any value

::testing::AssertionResult matches(const Bytes & actual, const std::vector<int> & expected, size_t from = 0)
{
  // The output must end exactly where the expected bytes end. The first `from` bytes only count
  // toward the length; they are never compared. For example, from 4 with 36 expected bytes
  // requires 40 bytes in all.
  if (actual.size() != from + expected.size()) {
    return ::testing::AssertionFailure() << actual.size() - from << " bytes, expected " << expected.size();
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    // The cast through unsigned char makes a written 0xFF compare as 255 rather than as -1 where
    // char is signed.
    const int byte = static_cast<unsigned char>(actual[from + i]);
    if (expected[i] != P && byte != expected[i]) {
      return ::testing::AssertionFailure() << "byte " << from + i << " is " << byte << ", expected " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// Turns a pattern into input bytes, with 0xEE in each P position. For example, {3, 0, P} becomes
// 03 00 EE.
Bytes bytes_of(const std::vector<int> & pattern)
{
  Bytes out;
  for (int b : pattern) {
    out.push_back(static_cast<char>(b == P ? 0xEE : b));
  }
  return out;
}

// A worked example: a message, where it starts, and the bytes it is written
// as (from that start); it reads back into a message that writes the same.
struct WireExample
{
  const char * what;
  // Writes the message after `prefix` zero bytes and returns all of them, prefix included.
  std::function<Bytes(size_t prefix)> write;
  // Skips `prefix` bytes of the input, reads a message, and writes that message again from the
  // same prefix.
  std::function<Bytes(const Bytes & input, size_t prefix)> read_and_write_again;
  // The number of leading bytes before the message. Alignment is counted from the buffer start, so
  // this shifts the padding: "begun at offset 4" puts four padding bytes before the first double.
  size_t prefix;
  // The expected bytes from `prefix` on. P stands for padding.
  std::vector<int> bytes;
};

// The setter is copied into the writing closure, so each call to write builds and fills a fresh
// message.
template<class T>
WireExample example(const char * what, std::function<void(T &)> set, size_t prefix, std::vector<int> bytes)
{
  return {
    what,
    [set](size_t p) {T m; set(m); return typed_cdr::write(m, p);},
    [](const Bytes & input, size_t p) {
      T back;
      Reader reader(input);
      // Consumes the prefix one char at a time. The stream then stands where the writer began, so
      // the reader aligns each field exactly as the writer did.
      for (size_t i = 0; i < p; ++i) {
        char c;
        reader.cdr().deserialize(c);
      }
      EXPECT_TRUE(reader.read(back));
      // The read must consume every input byte, padding after the last field included. A reader
      // stopping early would fail here even if the fields came out right.
      EXPECT_EQ(reader.consumed(), input.size());
      // Writing the read message again and comparing the bytes shows that every field made the
      // round trip without listing the fields.
      return typed_cdr::write(back, p);
    },
    prefix, bytes};
}

class WireExamples : public ::testing::TestWithParam<WireExample>
{
};

TEST_P(WireExamples, WritesTheBytesAndReadsThemBack)
{
  const WireExample & ex = GetParam();
  const Bytes bytes = ex.write(ex.prefix);
  // The prefix zeros are not compared; only the length and the bytes from the prefix on are
  // checked.
  ASSERT_TRUE(matches(bytes, ex.bytes, ex.prefix));
  // padding carries nothing: read the example with other padding bytes
  Bytes input = bytes;
  const Bytes pattern = bytes_of(ex.bytes);
  for (size_t i = 0; i < ex.bytes.size(); ++i) {
    // Only padding positions are changed. Fields keep the writer's bytes.
    if (ex.bytes[i] == P) {
      input[ex.prefix + i] = pattern[i];
    }
  }
  // The rewritten bytes must equal the first write, zero padding included. So the 0xEE padding
  // that was read must not reach the message.
  EXPECT_EQ(ex.read_and_write_again(input, ex.prefix), bytes);
}

// All examples are little-endian. In the first one, the uint8 7 sits at 0, one padding byte
// follows, and 500 = 0x01F4 is written as F4 01 at 2. In InternvlDetect, "ab" takes a length of 3
// (NUL counted) at 0 and characters at 4 to 6, then one padding byte. The second, empty string
// takes length 1 at 8 and its NUL at 12. Three padding bytes then bring the int64 to 16, for 24
// bytes in all.
const WireExample kWireExamples[] = {
  example<srv::ForceSensorControl_Request>(
    "uint8 and uint16", [](auto & m) {m.command = 7; m.sample_rate_ms = 500;}, 0, {7, P, 0xF4, 1}),
  example<msg::InternvlDetect>(
    "two strings and an int64",
    [](auto & m) {m.picture_path = "ab"; m.time_sec = 1;}, 0,
    {3, 0, 0, 0, 'a', 'b', 0, P, 1, 0, 0, 0, 0, P, P, P, 1, 0, 0, 0, 0, 0, 0, 0}),
  example<action::ArmMapping_SendGoal_Response>(
    "boolean and a nested Time",
    [](auto & m) {m.accepted = true; m.stamp.sec = 2; m.stamp.nanosec = 3;}, 0,
    {1, P, P, P, 2, 0, 0, 0, 3, 0, 0, 0}),
  example<srv::ExecuteLocalCleaning_Request>(
    "every sequence and the string empty", [](auto &) {}, 0,
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, P, P, P, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
  example<msg::AdjustmentPosture>(
    "begun at offset 4",
    [](auto & m) {m.task_id = 1; m.flag = 2; m.x = 1.0; m.y = 2.0; m.theta = -2.0;}, 4,
    {1, 0, 0, 0, 2, 0, 0, 0, P, P, P, P, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40,
      0, 0, 0, 0, 0, 0, 0, 0xC0}),
  example<msg::AdjustmentPosture>(
    "begun at offset 0", [](auto & m) {m.task_id = 1; m.flag = 2; m.x = 1.0;}, 0,
    {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
  example<srv::Speak_Request>("an empty string", [](auto &) {}, 0, {1, 0, 0, 0, 0}),
  example<srv::Speak_Request>(
    "a string with a NUL travels up to it", [](auto & m) {m.text = std::string("a\0b", 3);}, 0,
    {2, 0, 0, 0, 'a', 0}),
  example<srv::TrashCloud_Request>(
    "placeholder only", [](auto & m) {m.structure_needs_at_least_one_member = 0x2A;}, 0, {0x2A}),
  example<action::Security_Feedback>(
    "placeholder only, at offset 3", [](auto & m) {m.structure_needs_at_least_one_member = 9;}, 3, {9}),
  example<srv::ExecuteLocalCleaning_Request>(
    "boolean sequence", [](auto & m) {m.force_flags = {true, false, true};}, 0,
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 1, P,
      0, 0, 0, 0, 0, 0, 0, 0, P, P, P, P, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, P, P, P,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
  example<msg::MotorData>(
    "unsigned values keep their bits",
    [](auto & m) {m.motor_rpm = 4294967295u; m.motor_current = 1; m.motor_pwm = 0x80000000u;}, 0,
    {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0x80}),
  example<msg::ArmHeart>(
    "int64, boolean, uint16 65535",
    [](auto & m) {m.time_sec = 0x0102030405060708; m.lock = true; m.model = 65535;}, 0,
    {8, 7, 6, 5, 4, 3, 2, 1, 1, P, 0xFF, 0xFF}),
  example<srv::EmergencyControl_Response>(
    "uint8 255", [](auto & m) {m.success = false; m.affected_boards = 255; m.message = "x";}, 0,
    {0, 0xFF, P, P, 2, 0, 0, 0, 'x', 0}),
  example<msg::ObsCheckResult>(
    "int8 sequence", [](auto & m) {m.rear_check = {-1, 5};}, 0, {2, 0, 0, 0, 0xFF, 5}),
  example<msg::TOF>(
    "uint32, uint8 and uint16 sequences",
    [](auto & m) {m.header.frame_id = "f"; m.depth = {7}; m.is_valid = {1, 0, 1}; m.intensity = {0xBEEF};}, 0,
    {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'f', 0, P, P, 1, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 1, 0, 1, P,
      1, 0, 0, 0, 0xEF, 0xBE}),
  example<msg::CoveredPoints>(
    "a message sequence, the double after it aligned again",
    [](auto & m) {
      m.action_id = 5;
      m.covered_points.resize(1);
      m.covered_points[0].x = 1.0f;
      m.covered_points[0].y = 2.0f;
      m.covered_points[0].yaw = 0.5f;
      // Four floats' worth of content ends at 20: action_id, the count and the three floats of one
      // point. So four padding bytes bring this double to 24, and remaining_time follows at 32,
      // for 36 bytes.
      m.remaining_area = 2.0;
      m.remaining_time = -2;
    }, 0,
    {5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0x3F, P, P, P, P,
      0, 0, 0, 0, 0, 0, 0, 0x40, 0xFE, 0xFF, 0xFF, 0xFF}),
  example<action::Security_GetResult_Response>(
    "a nested structure ending at an odd offset", [](auto & m) {m.status = 4; m.result.state = true;}, 0,
    {4, 1}),
};

// Tests are named by index because the `what` texts contain spaces, which gtest does not accept in
// parameter names.
INSTANTIATE_TEST_SUITE_P(
  Examples, WireExamples, ::testing::ValuesIn(kWireExamples),
  [](const ::testing::TestParamInfo<WireExample> & info) {return "example_" + std::to_string(info.index);});

// ---------------------------------------------------------------------------
// Reading

TEST(Reading, AnyNonZeroBooleanByteIsTrue)
{
  // The boolean follows the eight bytes of time_sec. Values 2 and 255 are accepted here as true,
  // unlike the boolean sequence further down, which rejects them.
  for (int byte : {1, 2, 255}) {
    msg::ArmHeart m;
    Reader reader(bytes_of({0, 0, 0, 0, 0, 0, 0, 0, byte, P, 0, 0}));
    ASSERT_TRUE(reader.read(m));
    EXPECT_TRUE(m.lock) << byte;
  }
  msg::ArmHeart m;
  // The boolean is preset to true so that reading a 0 byte must actually overwrite it.
  m.lock = true;
  Reader reader(bytes_of({0, 0, 0, 0, 0, 0, 0, 0, 0, P, 0, 0}));
  ASSERT_TRUE(reader.read(m));
  EXPECT_FALSE(m.lock);
}

TEST(Reading, AllOnesReadAsUnsignedAndSigned)
{
  msg::MotorData unsigned_values;
  Reader reader(bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(reader.read(unsigned_values));
  EXPECT_EQ(unsigned_values.motor_rpm, 4294967295u);
  msg::SpeakStatus signed_values;
  // status is the single byte at 0; three padding bytes bring speak_id to 4.
  Reader signed_reader(bytes_of({0xFF, P, P, P, 0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(signed_reader.read(signed_values));
  EXPECT_EQ(signed_values.status, -1);
  EXPECT_EQ(signed_values.speak_id, -1);
}

// The reader keeps exactly the received characters, also after a NUL; the
// writer sends such a text up to its first NUL.
TEST(Reading, StringsReplaceThePreviousTextWithTheReceivedCharacters)
{
  srv::Speak_Request m;
  // The long previous text shows that a shorter received string replaces it rather than
  // overwriting its start.
  m.text = "a much longer previous text";
  {
    Reader reader(bytes_of({1, 0, 0, 0, 0}));
    ASSERT_TRUE(reader.read(m));
    EXPECT_EQ(m.text, "");
  }
  {
    Reader reader(bytes_of({3, 0, 0, 0, 'h', 'i', 0}));
    ASSERT_TRUE(reader.read(m));
    EXPECT_EQ(m.text, "hi");
  }
  {
    // The length 6 covers x, y, NUL, z, w and the final NUL. All 6 characters are kept and all 10
    // bytes consumed. Writing the result again sends only "xy" with length 3.
    Reader reader(bytes_of({6, 0, 0, 0, 'x', 'y', 0, 'z', 'w', 0}));
    ASSERT_TRUE(reader.read(m));
    EXPECT_EQ(m.text, std::string("xy\0zw", 5));
    EXPECT_EQ(reader.consumed(), 10u);
    EXPECT_TRUE(matches(typed_cdr::write(m), {3, 0, 0, 0, 'x', 'y', 0}));
  }
}

TEST(Reading, EmptyPrimitiveSequenceKeepsTheVectorsCapacity)
{
  msg::ObsCheckResult m;
  // 100 elements make the capacity large enough that a reallocation on reading would show in the
  // capacity comparison.
  m.rear_check.assign(100, 3);
  const size_t capacity = m.rear_check.capacity();
  Reader reader(bytes_of({0, 0, 0, 0}));
  ASSERT_TRUE(reader.read(m));
  EXPECT_TRUE(m.rear_check.empty());
  EXPECT_EQ(m.rear_check.capacity(), capacity);
  // Only the four bytes of the count are read for an empty sequence.
  EXPECT_EQ(reader.consumed(), 4u);
}

// A double sequence of count 10 (ArmToiletLidPlanning-like layout in
// SpotCleaning_Goal: the sequence is its first member).
TEST(Reading, ShortPrimitiveSequencePutsTheStreamBackBeforeTheCount)
{
  // The four bytes after the count are padding up to the first double. With 9 bytes left, 5
  // remain, so not even one double fits. With 12 bytes left, one double fits, but ten need 80. The
  // old content is checked only in the 9-byte case.
  for (size_t left : {9u, 12u}) {
    SCOPED_TRACE(std::to_string(left) + " bytes after the count");
    std::vector<int> input = {10, 0, 0, 0};
    input.resize(4 + left, 0);
    action::SpotCleaning_Goal m;
    m.transformatrix = {1.0, 2.0};
    Reader reader(bytes_of(input));
    EXPECT_THROW(reader.read(m), NotEnoughMemoryException);
    // Zero consumed shows that the stream is put back before the count, not left after it.
    EXPECT_EQ(reader.consumed(), 0u);
    if (left == 9) {
      EXPECT_EQ(m.transformatrix, (std::vector<double>{1.0, 2.0}));
    }
  }
}

TEST(Reading, MessageSequencesResizeToTheReceivedCount)
{
  msg::CoveredPoints m;
  m.covered_points.resize(5);
  m.covered_points[1].x = 9.0f;
  std::vector<int> two = {0, 0, 0, 0, 2, 0, 0, 0};
  // The input is action_id, a count of 2, two 12-byte points ending at 32, the double at 32 and
  // the int32 at 40, for 44 bytes.
  two.resize(8 + 2 * 12 + 8 + 4, 0);
  Reader reader(bytes_of(two));
  ASSERT_TRUE(reader.read(m));
  ASSERT_EQ(m.covered_points.size(), 2u);
  // The zeros read replace the 9.0 in element 1, and elements 2 to 4 are dropped.
  EXPECT_EQ(m.covered_points[1].x, 0.0f);

  // new elements are built as default-constructed classes, then read
  msg::BoardsStatus boards;
  Bytes encoding;
  {
    // The source is written in its own scope, so the target starts empty and grows from 0 to 3
    // elements while reading.
    msg::BoardsStatus source;
    source.boards.resize(3);
    source.boards[2].board_name = "arm";
    source.boards[2].heartbeat_ok = true;
    encoding = typed_cdr::write(source);
  }
  Reader again(encoding);
  ASSERT_TRUE(again.read(boards));
  ASSERT_EQ(boards.boards.size(), 3u);
  EXPECT_EQ(boards.boards[2].board_name, "arm");
  EXPECT_TRUE(boards.boards[2].heartbeat_ok);
  // Element 0 was never set in the source, so its empty name comes back as written rather than
  // from the reader.
  EXPECT_EQ(boards.boards[0].board_name, "");
}

// A forged count of a message sequence that the rest of the input cannot
// hold is refused before the vector grows: the vector is untouched and the
// stream stands before the count again.
TEST(Reading, ForgedMessageSequenceCountIsRefusedBeforeTheVectorGrows)
{
  msg::TrashInfos m;
  // The same message is used across all three counts, so its size of 2 also shows that each
  // earlier refusal left the vector alone.
  m.trashinfos.resize(2);
  for (uint32_t count : {0xFFFFFFFFu, 1000u, 2u}) {
    SCOPED_TRACE(count);
    // The count is laid out little-endian, followed by only 4 more bytes. Even 2 elements are
    // refused with that little input.
    std::vector<int> input = {static_cast<int>(count & 0xFF), static_cast<int>((count >> 8) & 0xFF),
      static_cast<int>((count >> 16) & 0xFF), static_cast<int>(count >> 24), 0, 0, 0, 0};
    Reader reader(bytes_of(input));
    EXPECT_THROW(reader.read(m), NotEnoughMemoryException);
    EXPECT_EQ(reader.consumed(), 0u);
    EXPECT_EQ(m.trashinfos.size(), 2u);
  }
}

// A string sequence's count is checked at four bytes per string (each
// takes at least its length): a count the rest cannot hold is refused with
// the vector untouched; a failing element puts the stream back before the
// count too. ArmTaskDecisionContext: an empty toilet_info (8 bytes), then
// the string sequence spot_info_task_name.
TEST(Reading, StringSequenceCountIsCheckedAtFourBytesPerString)
{
  msg::ArmTaskDecisionContext m;
  m.spot_info_task_name = {"kept"};
  {
    // 3 strings, 8 bytes after the count: more than 3 bytes, less than 12
    Reader reader(bytes_of({1, 0, 0, 0, 0, P, P, P, 3, 0, 0, 0, 1, 0, 0, 0, 0, P, P, P}));
    EXPECT_THROW(reader.read(m), NotEnoughMemoryException);
    EXPECT_EQ(reader.consumed(), 5u);  // toilet_info, before the count's padding
    EXPECT_EQ(m.spot_info_task_name, (std::vector<std::string>{"kept"}));
  }
  {
    // 2 strings, the second longer than the input
    Reader reader(bytes_of({1, 0, 0, 0, 0, P, P, P, 2, 0, 0, 0, 2, 0, 0, 0, 'a', 0, P, P, 100, 0, 0, 0, 'b', 0}));
    EXPECT_THROW(reader.read(m), NotEnoughMemoryException);
    EXPECT_EQ(reader.consumed(), 5u);  // toilet_info, before the count's padding
  }
  {
    msg::ArmTaskDecisionContext source;
    // The empty middle string checks that a length-1 string with no characters in between does not
    // upset the strings after it.
    source.spot_info_task_name = {"a", "", "bcd"};
    Reader reader(typed_cdr::write(source));
    ASSERT_TRUE(reader.read(m));
    EXPECT_EQ(m.spot_info_task_name, source.spot_info_task_name);
  }
  {
    // count 0 empties the vector
    msg::ArmTaskDecisionContext empty;
    // A default message writes a count of 0, which must empty the {"a", "", "bcd"} left by the
    // previous block.
    Reader reader(typed_cdr::write(empty));
    ASSERT_TRUE(reader.read(m));
    EXPECT_TRUE(m.spot_info_task_name.empty());
  }
}

// The boolean sequence goes through the stream's own reader, which accepts
// only 0 and 1.
TEST(Reading, BooleanSequenceAcceptsOnlyZeroAndOne)
{
  srv::ExecuteLocalCleaning_Request m;
  // The default request is written as 76 bytes (see the SerializedSize test), so offsets 20 and 24
  // lie inside it.
  Bytes bytes = typed_cdr::write(srv::ExecuteLocalCleaning_Request{});
  // force_flags' count is at 20; make it 1 element of value 2 (the next
  // count's first byte is reused as the element)
  bytes[20] = 1;
  bytes[24] = 2;
  Reader reader(bytes);
  // A whole-read failure with BadParamException, rather than a true element, shows that this path
  // rejects the value 2, unlike the single boolean above.
  EXPECT_THROW(reader.read(m), BadParamException);
}

// ---------------------------------------------------------------------------
// Writing into a buffer that cannot grow

TEST(Writing, FailedPrimitiveSequencePutsTheStreamBackBeforeTheCount)
{
  msg::ObsCheckResult m;
  m.rear_check.assign(10, 1);
  // The content is a count of 4 bytes and ten int8s, 14 bytes, which do not fit in 8. Because the
  // buffer is fixed, the stream cannot grow to absorb it.
  char storage[8];
  eprosima::fastcdr::FastBuffer buffer(storage, sizeof(storage));
  eprosima::fastcdr::Cdr cdr(buffer);
  EXPECT_THROW(typed_cdr::callbacks<msg::ObsCheckResult>().cdr_serialize(&m, cdr), NotEnoughMemoryException);
  // A length of 0 means that the four count bytes, which did fit, were taken back as well.
  EXPECT_EQ(cdr.getSerializedDataLength(), 0u);
}

TEST(Writing, FailedMessageSequenceElementLeavesTheCountAndTheElementsBefore)
{
  msg::CoveredPoints m;
  m.covered_points.resize(3);
  // action_id ends at 4 and the count at 8. The first point takes 8 to 20, and the second point's
  // x fits in 20 to 24 before y fails.
  char storage[24];  // action_id, count, one Point2D and 4 bytes of the next
  eprosima::fastcdr::FastBuffer buffer(storage, sizeof(storage));
  eprosima::fastcdr::Cdr cdr(buffer);
  EXPECT_THROW(typed_cdr::callbacks<msg::CoveredPoints>().cdr_serialize(&m, cdr), NotEnoughMemoryException);
  // 24 means nothing is taken back here: the count, the first point and the part of the second
  // that fit stay written, unlike the primitive sequence above.
  EXPECT_EQ(cdr.getSerializedDataLength(), 24u);
}

// ---------------------------------------------------------------------------
// Serialized sizes

// The exported size function of any class of the package.
template<class T>
size_t size_of(const T & message, size_t current_alignment)
{
  using namespace talvoren_protocol::msg::typesupport_fastrtps_cpp;
  using namespace talvoren_protocol::srv::typesupport_fastrtps_cpp;
  using namespace talvoren_protocol::action::typesupport_fastrtps_cpp;
  // The using-directives let this unqualified call find the overload for T in whichever of the
  // three namespaces declares it.
  return get_serialized_size(message, current_alignment);
}

struct SizeExample
{
  const char * what;
  // Takes the position the encoding starts from, so alignment padding at the start is counted.
  std::function<size_t(size_t)> size_from;  // the exported function
  // Takes no position, so it can only be compared with examples starting at 0.
  std::function<uint32_t()> entry_point;    // the record's entry point, from 0
  size_t position;
  size_t size;
};

template<class T>
SizeExample sized(const char * what, std::function<void(T &)> set, size_t position, size_t size)
{
  // The message is shared so that both closures see the same filled message, and it lives as long
  // as the array entries that copy them.
  auto message = std::make_shared<T>();
  set(*message);
  return {
    what,
    [message](size_t p) {return size_of(*message, p);},
    [message]() {return typed_cdr::callbacks<T>().get_serialized_size(message.get());},
    position, size};
}

class SizeExamples : public ::testing::TestWithParam<SizeExample>
{
};

TEST_P(SizeExamples, SerializedSizeFromPosition)
{
  const SizeExample & ex = GetParam();
  EXPECT_EQ(ex.size_from(ex.position), ex.size);
  if (ex.position == 0) {
    // The record's size function is checked only at position 0, the one position it can represent.
    EXPECT_EQ(ex.entry_point(), ex.size);
  }
}

const auto kEmpty = [](auto &) {};
const auto kWaypointsAndFlags = [](srv::ExecuteLocalCleaning_Request & m) {
    m.joint_waypoints = {1.0};
    m.force_flags = {true, false, true};
  };
const auto kStateName = [](msg::ArmControllerState & m) {m.state_name = "idle";};
const auto kTwoCharacters = [](srv::EmergencyControl_Response & m) {m.message = "ok";};
// Returns a setter that resizes to n default points, so one size table line serves each count.
const auto kPoints = [](size_t n) {return [n](msg::CoveredPoints & m) {m.covered_points.resize(n);};};

// In AdjustmentPosture from 1, three padding bytes put task_id at 4 and flag at 8. x is aligned to
// 16, and theta ends at 40, so the size is 40 - 1 = 39. From 8 the layout matches 0, giving 32. In
// EmergencyControl_Response from 3, the bytes are at 4, padding fills 5 to 7, the length is at 8
// and "ok" plus NUL ends at 15, so 15 - 3 = 12. In CoveredPoints, each extra point adds 12 bytes,
// but the first also adds 4 bytes of padding before the double, so the sizes are 20, 36 and 44.
const SizeExample kSizeExamples[] = {
  sized<srv::ExecuteLocalCleaning_Request>("empty", kEmpty, 0, 92),
  sized<srv::ExecuteLocalCleaning_Request>("one double, three booleans", kWaypointsAndFlags, 0, 108),
  sized<srv::ExecuteLocalCleaning_Request>("empty from 1", kEmpty, 1, 91),
  sized<srv::ExecuteLocalCleaning_Request>("empty from 5", kEmpty, 5, 95),
  sized<msg::AdjustmentPosture>("from 0", kEmpty, 0, 32),
  sized<msg::AdjustmentPosture>("from 1", kEmpty, 1, 39),
  sized<msg::AdjustmentPosture>("from 2", kEmpty, 2, 38),
  sized<msg::AdjustmentPosture>("from 3", kEmpty, 3, 37),
  sized<msg::AdjustmentPosture>("from 4", kEmpty, 4, 36),
  sized<msg::AdjustmentPosture>("from 5", kEmpty, 5, 35),
  sized<msg::AdjustmentPosture>("from 6", kEmpty, 6, 34),
  sized<msg::AdjustmentPosture>("from 7", kEmpty, 7, 33),
  sized<msg::AdjustmentPosture>("from 8", kEmpty, 8, 32),
  sized<msg::ArmControllerState>("four characters", kStateName, 0, 28),
  sized<msg::ArmControllerState>("four characters from 3", kStateName, 3, 33),
  sized<msg::ArmControllerState>("empty name", kEmpty, 0, 28),
  sized<srv::EmergencyControl_Response>("two characters", kTwoCharacters, 0, 11),
  sized<srv::EmergencyControl_Response>("two characters from 3", kTwoCharacters, 3, 12),
  sized<msg::CoveredPoints>("no points", kPoints(0), 0, 20),
  sized<msg::CoveredPoints>("one point", kPoints(1), 0, 36),
  sized<msg::CoveredPoints>("two points", kPoints(2), 0, 44),
  sized<msg::CoveredPoints>("one point from 2", kPoints(1), 2, 34),
  sized<srv::TrashCloud_Request>("placeholder", kEmpty, 0, 1),
  sized<srv::TrashCloud_Request>("placeholder from 7", kEmpty, 7, 1),
  sized<srv::Speak_Request>("empty string", kEmpty, 0, 5),
  sized<srv::Speak_Request>("empty string from 1", kEmpty, 1, 8),
  // the whole size() counts, while the text travels up to its first NUL
  sized<srv::Speak_Request>("a, NUL, b", [](auto & m) {m.text = std::string("a\0b", 3);}, 0, 8),
  sized<srv::ExecuteLocalCleaning_Request>(
    "65 booleans: 4 + 65 bytes at 32, the rest shifted",
    [](auto & m) {m.force_flags.assign(65, true);}, 0, 164),
};

// Named by index for the same reason as the wire examples.
INSTANTIATE_TEST_SUITE_P(
  Examples, SizeExamples, ::testing::ValuesIn(kSizeExamples),
  [](const ::testing::TestParamInfo<SizeExample> & info) {return "example_" + std::to_string(info.index);});

// For all content but strings with a NUL and empty double sequences whose
// count ends at 4 modulo 8, the size is what the serializer writes.
TEST(SerializedSize, OverCountsOnlyWhereTheRulesSay)
{
  srv::ExecuteLocalCleaning_Request m;
  EXPECT_EQ(typed_cdr::write(m).size(), 76u);
  // 92 against the 76 written: the default request is one of the over-counted cases named above.
  EXPECT_EQ(size_of(m, 0), 92u);
  srv::Speak_Request nul;
  nul.text = std::string("a\0b", 3);
  // 6 bytes are written: a length of 2, 'a' and NUL. The size function gives 8 for this text,
  // counting all three characters and a NUL.
  EXPECT_EQ(typed_cdr::write(nul).size(), 6u);
}

// ---------------------------------------------------------------------------
// Maximum sizes

struct MaxExample
{
  const char * what;
  // Reports through the two references whether the type is bounded and plain from this position,
  // and returns the maximum size.
  size_t (* max)(bool &, bool &, size_t);
  // The record's max_serialized_size reports both flags in one char, from position 0 only.
  const message_type_support_callbacks_t & (* record)();
  size_t position;
  size_t max_size;
  bool full_bounded;
  bool is_plain;
};

// The TYPE is pasted onto max_serialized_size_ to name the exported function. The callbacks
// template names itself the record getter, so one line per type fills both pointers.
#define MAX_EXAMPLE(KIND, TYPE, POSITION, SIZE, BOUNDED, PLAIN) \
  MaxExample { \
    #TYPE " from " #POSITION, talvoren_protocol::KIND::typesupport_fastrtps_cpp::max_serialized_size_ ## TYPE, \
    typed_cdr::callbacks<talvoren_protocol::KIND::TYPE>, POSITION, SIZE, BOUNDED, PLAIN}

class MaxSizeExamples : public ::testing::TestWithParam<MaxExample>
{
};

TEST_P(MaxSizeExamples, MaximumSizeAndFlagsFromPosition)
{
  const MaxExample & ex = GetParam();
  // the flags are written whatever the caller put there
  for (bool preset : {false, true}) {
    // Both flags are preset to true and then to false, so a function that only cleared or only set
    // them would fail one of the two passes.
    bool full_bounded = preset;
    bool is_plain = preset;
    EXPECT_EQ(ex.max(full_bounded, is_plain, ex.position), ex.max_size);
    EXPECT_EQ(full_bounded, ex.full_bounded);
    EXPECT_EQ(is_plain, ex.is_plain);
  }
  if (ex.position == 0) {
    // Preset to 99 so that a value left untouched cannot pass as one of 0, 1 or 3.
    char bounds_info = 99;
    EXPECT_EQ(ex.record().max_serialized_size(bounds_info), ex.max_size);
    // 3 stands for plain and 1 for bounded but not plain. A plain type is also bounded in every
    // example here.
    EXPECT_EQ(bounds_info, ex.is_plain ? 3 : ex.full_bounded ? 1 : 0);
  }
}

// In ForceSensorControl_Request from 1, the uint8 sits at 1 and the uint16 at 2 with no padding,
// ending at 4, so the size is 3 and the type is not plain. From 2, one padding byte comes back
// before the uint16 at 4, so it is 4 bytes again and plain. AdjustmentPosture from 4 needs four
// padding bytes before x, giving 36 and not plain. WaterSupply gives 32 and plain both from 0 and
// from 4.
const MaxExample kMaxExamples[] = {
  MAX_EXAMPLE(msg, AdjustmentPosture, 0, 32, true, true),
  MAX_EXAMPLE(msg, AdjustmentPosture, 4, 36, true, false),
  MAX_EXAMPLE(msg, AdjustmentPosture, 3, 37, true, false),
  MAX_EXAMPLE(action, Security_Goal, 0, 4, true, true),
  MAX_EXAMPLE(action, Security_Goal, 2, 6, true, false),
  MAX_EXAMPLE(srv, DetectTrash_Request, 0, 5, true, true),
  MAX_EXAMPLE(srv, ForceSensorControl_Request, 0, 4, true, true),
  MAX_EXAMPLE(srv, ForceSensorControl_Request, 1, 3, true, false),
  MAX_EXAMPLE(srv, ForceSensorControl_Request, 2, 4, true, true),
  MAX_EXAMPLE(msg, ArmHeart, 0, 12, true, true),
  MAX_EXAMPLE(msg, ArmHeart, 4, 16, true, false),
  MAX_EXAMPLE(msg, SpeakStatus, 0, 8, true, true),
  MAX_EXAMPLE(msg, SpeakStatus, 1, 7, true, false),
  MAX_EXAMPLE(msg, WaterSupply, 0, 32, true, true),
  MAX_EXAMPLE(msg, WaterSupply, 4, 32, true, true),
  MAX_EXAMPLE(action, Security_GetResult_Response, 0, 2, true, true),
  MAX_EXAMPLE(action, Security_GetResult_Response, 5, 2, true, true),
  MAX_EXAMPLE(action, ArmMapping_Feedback, 0, 1, true, true),
  MAX_EXAMPLE(action, ArmMapping_Feedback, 3, 1, true, true),
  MAX_EXAMPLE(srv, TrashCloud_Request, 0, 1, true, true),
  MAX_EXAMPLE(msg, CommonHeader, 0, 13, false, false),
  MAX_EXAMPLE(msg, CommonHeader, 1, 16, false, false),
  MAX_EXAMPLE(action, SpotCleaning_Goal, 0, 60, false, false),
  MAX_EXAMPLE(msg, CoveredPoints, 0, 20, false, false),
  MAX_EXAMPLE(msg, TrashInfos, 0, 4, false, false),
  MAX_EXAMPLE(action, ArmCleanPaperOnToilet_GetResult_Response, 0, 13, false, false),
  MAX_EXAMPLE(action, ArmMapping_FeedbackMessage, 0, 17, true, true),
  MAX_EXAMPLE(action, ArmMapping_FeedbackMessage, 8, 17, true, true),
  // the stamp lies at offset 4 of the class while its encoding starts at 1
  MAX_EXAMPLE(action, ArmMapping_SendGoal_Response, 0, 12, true, false),
  MAX_EXAMPLE(action, Planner_SendGoal_Response, 4, 12, true, false),
};

INSTANTIATE_TEST_SUITE_P(
  Examples, MaxSizeExamples, ::testing::ValuesIn(kMaxExamples),
  [](const ::testing::TestParamInfo<MaxExample> & info) {return "example_" + std::to_string(info.index);});

// A position close to 2^64 wraps: a structure of primitives gives what it
// gives from the position's remainder modulo 8.
TEST(MaximumSize, PositionNearTheTopWraps)
{
  // SIZE_MAX + 1 is a power of two and a multiple of 8, so SIZE_MAX - 7 + r leaves the remainder r
  // modulo 8. Alignment then pads exactly as from r.
  for (size_t r = 0; r < 8; ++r) {
    // Separate flag variables for each call keep one call's output from feeding the other. Only
    // the sizes are compared.
    bool fb = false, plain = false, fb_r = false, plain_r = false;
    EXPECT_EQ(
      talvoren_protocol::msg::typesupport_fastrtps_cpp::max_serialized_size_AdjustmentPosture(
        fb, plain, std::numeric_limits<size_t>::max() - 7 + r),
      talvoren_protocol::msg::typesupport_fastrtps_cpp::max_serialized_size_AdjustmentPosture(fb_r, plain_r, r));
  }
}

}  // namespace
