// The bytes of worked examples, and the sizes the size functions give for
// them from various stream positions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cdr_support.hpp"
#include "rosidl_runtime_c/primitives_sequence_functions.h"
#include "rosidl_runtime_c/string_functions.h"
#include "talvoren_protocol/action/arm_mapping.h"
#include "talvoren_protocol/action/door_task.h"
#include "talvoren_protocol/action/planner.h"
#include "talvoren_protocol/action/security.h"
#include "talvoren_protocol/msg/adjustment_posture.h"
#include "talvoren_protocol/msg/arm_heart.h"
#include "talvoren_protocol/msg/covered_points.h"
#include "talvoren_protocol/msg/index_pair.h"
#include "talvoren_protocol/msg/obs_check_result.h"
#include "talvoren_protocol/msg/point2_d.h"
#include "talvoren_protocol/srv/arm_toilet_lid_planning.h"
#include "talvoren_protocol/srv/data_center_srv.h"
#include "talvoren_protocol/srv/execute_local_cleaning.h"
#include "talvoren_protocol/srv/robot_common.h"
#include "talvoren_protocol/srv/set_tts.h"
#include "talvoren_protocol/srv/speak.h"

namespace {

using cdr_test::Bytes;
using cdr_test::Message;
using cdr_test::Reader;

// matches never compares an expected entry equal to P, because -1 is not a byte value in 0..255;
// from_pattern turns it into 0xEE.
constexpr int P = -1;  // a padding byte: any value

// On failure, ASSERT_TRUE returns from this helper only: the test is marked failed, but the caller
// goes on.
void assign(rosidl_runtime_c__String & s, const char * text)
{
  ASSERT_TRUE(rosidl_runtime_c__String__assign(&s, text));
}

// fini releases whatever the sequence held, and init creates exactly values.size() elements, so
// size and capacity both equal the count. The Point2D values are then copied in by value.
void set_points(talvoren_protocol__msg__Point2D__Sequence & seq, std::initializer_list<talvoren_protocol__msg__Point2D> values)
{
  talvoren_protocol__msg__Point2D__Sequence__fini(&seq);
  ASSERT_TRUE(talvoren_protocol__msg__Point2D__Sequence__init(&seq, values.size()));
  std::copy(values.begin(), values.end(), seq.data);
}

// The same release-then-create order as set_points, so earlier contents never survive into the
// example.
void set_int32s(rosidl_runtime_c__int32__Sequence & seq, std::initializer_list<int32_t> values)
{
  rosidl_runtime_c__int32__Sequence__fini(&seq);
  ASSERT_TRUE(rosidl_runtime_c__int32__Sequence__init(&seq, values.size()));
  std::copy(values.begin(), values.end(), seq.data);
}

// The same as set_int32s. Each double is 8 bytes on the wire and is aligned to 8 from the stream's
// origin.
void set_doubles(rosidl_runtime_c__double__Sequence & seq, std::initializer_list<double> values)
{
  rosidl_runtime_c__double__Sequence__fini(&seq);
  ASSERT_TRUE(rosidl_runtime_c__double__Sequence__init(&seq, values.size()));
  std::copy(values.begin(), values.end(), seq.data);
}

// Only the element count matters to the size examples that use this, so the elements keep whatever
// init gives them.
void set_uint8s(rosidl_runtime_c__uint8__Sequence & seq, size_t n)
{
  rosidl_runtime_c__uint8__Sequence__fini(&seq);
  ASSERT_TRUE(rosidl_runtime_c__uint8__Sequence__init(&seq, n));
}

::testing::AssertionResult matches(const Bytes & actual, const std::vector<int> & expected, bool prefix_only)
{
  // A prefix example may be shorter than what was written, so there only a too-short result fails;
  // otherwise the lengths must be equal.
  if (prefix_only ? actual.size() < expected.size() : actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    // The cast to unsigned char lets bytes above 0x7F, such as 0xFF, compare equal to the expected
    // values in 0..255.
    if (expected[i] != P && static_cast<unsigned char>(actual[i]) != expected[i]) {
      // Masking with 0xFF prints the byte as a value in 0..255 even where char is signed.
      return ::testing::AssertionFailure() << "byte " << i << " is " << (static_cast<unsigned>(actual[i]) & 0xFF)
                                           << ", expected " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

Bytes from_pattern(const std::vector<int> & pattern)
{
  Bytes out;
  for (int b : pattern) {
    // Padding positions get 0xEE rather than zero, so a reader that took meaning from padding
    // would no longer give back the message.
    out.push_back(static_cast<char>(b == P ? 0xEE : b));
  }
  return out;
}

// One hand-worked encoding: set fills a message that Message(e) created, and bytes lists the
// expected stream from the alignment origin, with P for each padding byte.
struct WireExample
{
  const char * what;
  const char * c_name;
  std::function<void(void *)> set;
  std::vector<int> bytes;
  // When true, bytes beyond the pattern are not checked, though the size callback must still count
  // all of them.
  bool prefix_only;  // the example gives the first bytes only
};

class WireExamples : public ::testing::TestWithParam<WireExample>
{
};

// Little-endian stream, structure at the alignment origin: the writer gives
// exactly these bytes and the reader gives the same values back.
TEST_P(WireExamples, WritesTheBytesAndReadsThemBack)
{
  const WireExample & ex = GetParam();
  const auto & e = cdr_test::structure(ex.c_name);
  Message msg(e);
  ex.set(msg.get());
  // cdr_test::serialize with no further arguments writes from position 0 in little-endian order,
  // which matches the patterns below.
  const Bytes bytes = cdr_test::serialize(e, msg.get());
  EXPECT_TRUE(matches(bytes, ex.bytes, ex.prefix_only));
  // The size callback must equal the byte count exactly, not merely bound it, for every example.
  EXPECT_EQ(cdr_test::callbacks(e)->get_serialized_size(msg.get()), bytes.size());

  // padding carries nothing: read the example with other padding bytes
  Bytes input = bytes;
  // Only P positions change; for a prefix example, the bytes past the pattern stay as written.
  const Bytes pattern = from_pattern(ex.bytes);
  for (size_t i = 0; i < ex.bytes.size(); ++i) {
    if (ex.bytes[i] == P) {
      input[i] = pattern[i];
    }
  }
  Message back(e);
  Reader reader(input);
  ASSERT_TRUE(cdr_test::callbacks(e)->cdr_deserialize(reader.cdr(), back.get()));
  // The reader must stop exactly at the end; leftover bytes would mean it read fewer members than
  // the writer wrote.
  EXPECT_EQ(reader.consumed(), input.size());
  EXPECT_TRUE(e.are_equal(msg.get(), back.get()));
}

const WireExample kWireExamples[] = {
  {"SetTTS_Request", "talvoren_protocol__srv__SetTTS_Request",
    [](void * p) {
      // Trace: cmd at 0..4, turn as one byte at 4, three padding bytes, volume 80 (0x50) at 8..12,
      // language_type as one byte at 12, then three padding bytes align the string length 3 ("hi"
      // plus NUL) to 16. The text ends at 23, with no trailing padding.
      auto * m = static_cast<talvoren_protocol__srv__SetTTS_Request *>(p);
      m->cmd = 1;
      m->turn = true;
      m->volume = 80;
      m->language_type = 2;
      assign(m->value, "hi");
    },
    {1, 0, 0, 0, 1, P, P, P, 0x50, 0, 0, 0, 2, P, P, P, 3, 0, 0, 0, 0x68, 0x69, 0}, false},
  {"IndexPair", "talvoren_protocol__msg__IndexPair",
    [](void * p) {
      // Trace: key length 3 at 0, "ab" and NUL at 4..7, one padding byte to align the count 2 to
      // 8, then 7 at 12 and -1 as four 0xFF bytes at 16; 20 bytes in all.
      auto * m = static_cast<talvoren_protocol__msg__IndexPair *>(p);
      assign(m->key, "ab");
      set_int32s(m->value, {7, -1});
    },
    {3, 0, 0, 0, 0x61, 0x62, 0, P, 2, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false},
  {"DoorTask_Goal, one double", "talvoren_protocol__action__DoorTask_Goal",
    [](void * p) {set_doubles(static_cast<talvoren_protocol__action__DoorTask_Goal *>(p)->transformatrix, {1.0});},
    // the double is aligned to 8; the length of `file` (empty) follows at 16
    {1, 0, 0, 0, P, P, P, P, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 1, 0, 0, 0, 0}, true},
  {"DoorTask_Goal, no doubles", "talvoren_protocol__action__DoorTask_Goal",
    [](void *) {},
    // no padding for an empty array: the length of `file` follows at 4
    {0, 0, 0, 0, 1, 0, 0, 0, 0}, true},
  {"ArmMapping_Feedback, placeholder only", "talvoren_protocol__action__ArmMapping_Feedback",
    [](void * p) {
      // The placeholder is the only member, so the whole encoding is its single byte, with no
      // padding.
      static_cast<talvoren_protocol__action__ArmMapping_Feedback *>(p)->structure_needs_at_least_one_member = 0x2A;
    },
    {0x2A}, false},
  {"Speak_Request, empty string", "talvoren_protocol__srv__Speak_Request",
    [](void *) {}, {1, 0, 0, 0, 0}, false},
  {"ArmHeart: int64, boolean, uint16", "talvoren_protocol__msg__ArmHeart",
    [](void * p) {
      // Trace: the int64 is written low byte first at 0..8, lock as 01 at 8, one padding byte
      // aligns model to 10, and 0xBEEF goes out as EF BE. That makes 12 bytes, since nothing pads
      // the end.
      auto * m = static_cast<talvoren_protocol__msg__ArmHeart *>(p);
      m->time_sec = 0x0102030405060708;
      m->lock = true;
      m->model = 0xBEEF;
    },
    {8, 7, 6, 5, 4, 3, 2, 1, 1, P, 0xEF, 0xBE}, false},
  {"CoveredPoints, one point", "talvoren_protocol__msg__CoveredPoints",
    [](void * p) {
      // Trace: action_id at 0, count 1 at 4, the point's three floats 1.0f, 2.0f and 0.5f at 8, 12
      // and 16, four padding bytes to align remaining_area to 24, then -2 at 32 as FE FF FF FF; 36
      // bytes.
      auto * m = static_cast<talvoren_protocol__msg__CoveredPoints *>(p);
      m->action_id = 5;
      set_points(m->covered_points, {{1.0f, 2.0f, 0.5f}});
      m->remaining_area = 2.0;
      m->remaining_time = -2;
    },
    {5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0x3F, P, P, P, P,
      0, 0, 0, 0, 0, 0, 0, 0x40, 0xFE, 0xFF, 0xFF, 0xFF}, false},
};

// Each example is named by its index, because the `what` texts hold spaces and commas, which gtest
// does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(
  Examples, WireExamples, ::testing::ValuesIn(kWireExamples),
  [](const ::testing::TestParamInfo<WireExample> & info) {return "example_" + std::to_string(info.index);});

// A boolean goes out as 01 for any non-zero stored byte and 00 for zero,
// alone and as every element of a boolean sequence; it reads back as true
// or false.
TEST(WireFormat, BooleansTravelAsOneOrZeroWhateverByteTheyHold)
{
  // ArmHeart's lock sits at offset 8, and the elements of ExecuteLocalCleaning_Request's
  // force_flags start at offset 24.
  const auto & heart = cdr_test::structure("talvoren_protocol__msg__ArmHeart");
  const auto & cleaning = cdr_test::structure("talvoren_protocol__srv__ExecuteLocalCleaning_Request");
  for (const unsigned char stored : {0x00, 0x01, 0x02, 0xFF}) {
    SCOPED_TRACE(static_cast<int>(stored));
    // wire is the byte expected on the stream: 0 for a stored 0x00, and 1 for 0x01, 0x02 and 0xFF.
    const int wire = stored != 0 ? 1 : 0;

    Message msg(heart);
    auto * m = msg.as<talvoren_protocol__msg__ArmHeart>();
    // memcpy puts the raw byte into the bool; an assignment would convert it to true or false and
    // never store 0x02 or 0xFF.
    std::memcpy(&m->lock, &stored, 1);
    const Bytes bytes = cdr_test::serialize(heart, msg.get());
    // All other members stay zero, so only offset 8 varies from round to round.
    EXPECT_TRUE(matches(bytes, {0, 0, 0, 0, 0, 0, 0, 0, wire, P, 0, 0}, false));
    Message back(heart);
    Reader reader(bytes);
    ASSERT_TRUE(cdr_test::callbacks(heart)->cdr_deserialize(reader.cdr(), back.get()));
    EXPECT_EQ(back.as<talvoren_protocol__msg__ArmHeart>()->lock, wire == 1);

    // every element of the sequence holds the byte; the members before
    // force_flags are empty sequences and a zero int32
    Message request(cleaning);
    auto * r = request.as<talvoren_protocol__srv__ExecuteLocalCleaning_Request>();
    ASSERT_TRUE(rosidl_runtime_c__boolean__Sequence__init(&r->force_flags, 3));
    std::memset(r->force_flags.data, stored, 3);
    const Bytes request_bytes = cdr_test::serialize(cleaning, request.get());
    // Five zero words fill bytes 0..20, the count 3 sits at 20 and the three element bytes at
    // 24..27; only this prefix is compared.
    EXPECT_TRUE(matches(
      request_bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, wire, wire, wire},
      true));
  }

  // a sequence that holds mixed bytes writes each as 1 or 0
  Message request(cleaning);
  auto * r = request.as<talvoren_protocol__srv__ExecuteLocalCleaning_Request>();
  ASSERT_TRUE(rosidl_runtime_c__boolean__Sequence__init(&r->force_flags, 4));
  // Expected on the wire and after reading back: 1, 0, 1, 1.
  const unsigned char mixed[4] = {0x02, 0x00, 0xFF, 0x01};
  std::memcpy(r->force_flags.data, mixed, 4);
  const Bytes bytes = cdr_test::serialize(cleaning, request.get());
  EXPECT_TRUE(matches(
    bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 0, 1, 1}, true));
  Message back(cleaning);
  Reader reader(bytes);
  ASSERT_TRUE(cdr_test::callbacks(cleaning)->cdr_deserialize(reader.cdr(), back.get()));
  const auto & flags = back.as<talvoren_protocol__srv__ExecuteLocalCleaning_Request>()->force_flags;
  ASSERT_EQ(flags.size, 4u);
  const unsigned char expected[4] = {1, 0, 1, 1};
  // The read stores exactly 1 for true, so a byte-wise compare with {1, 0, 1, 1} holds.
  EXPECT_EQ(std::memcmp(flags.data, expected, 4), 0);

  // a long sequence, written in several blocks
  Message long_request(cleaning);
  auto * l = long_request.as<talvoren_protocol__srv__ExecuteLocalCleaning_Request>();
  ASSERT_TRUE(rosidl_runtime_c__boolean__Sequence__init(&l->force_flags, 1000));
  for (size_t i = 0; i < 1000; ++i) {
    // Every third element is 0, and the rest lie in 0x80..0x86, so each non-zero byte has its high
    // bit set. For example, i = 1 stores 0x81 and must go out as 1, while i = 3 stores 0 and goes
    // out as 0.
    const unsigned char byte = static_cast<unsigned char>(i % 3 == 0 ? 0 : 0x80 + i % 7);
    std::memcpy(&l->force_flags.data[i], &byte, 1);
  }
  const Bytes long_bytes = cdr_test::serialize(cleaning, long_request.get());
  // 20 bytes of earlier members and the 4-byte count put element i at offset 24 + i.
  ASSERT_GE(long_bytes.size(), 24u + 1000u);
  for (size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(long_bytes[24 + i], i % 3 == 0 ? 0 : 1) << i;
  }
}

// A string whose text ends at a NUL before `size`: both checks pass, the
// text up to the NUL travels, and it reads back as that text. The size
// function counts the stored size.
TEST(WireFormat, StringTravelsUpToItsFirstNul)
{
  const auto & e = cdr_test::structure("talvoren_protocol__srv__Speak_Request");
  Message msg(e);
  auto * m = msg.as<talvoren_protocol__srv__Speak_Request>();
  // assignn copies all five bytes, the embedded NUL included, so the stored size counts "cd" as
  // well.
  ASSERT_TRUE(rosidl_runtime_c__String__assignn(&m->text, "ab\0cd", 5));
  ASSERT_EQ(m->text.size, 5u);
  ASSERT_EQ(m->text.capacity, 6u);
  const Bytes bytes = cdr_test::serialize(e, msg.get());
  // The length 3 covers "ab" and its NUL; "cd" and the final NUL are not written.
  EXPECT_TRUE(matches(bytes, {3, 0, 0, 0, 0x61, 0x62, 0}, false));
  // 4 for the length, 5 stored characters and 1 NUL give 10, three more than the 7 bytes written,
  // so here the size only bounds the output.
  EXPECT_EQ(cdr_test::size_function(e)(msg.get(), 0), 4u + 5u + 1u);

  Message back(e);
  Reader reader(bytes);
  ASSERT_TRUE(cdr_test::callbacks(e)->cdr_deserialize(reader.cdr(), back.get()));
  EXPECT_STREQ(back.as<talvoren_protocol__srv__Speak_Request>()->text.data, "ab");
  EXPECT_EQ(back.as<talvoren_protocol__srv__Speak_Request>()->text.size, 2u);
}

// A received string with a NUL inside keeps the characters before it.
TEST(WireFormat, ReceivedStringIsCutAtItsFirstNul)
{
  const auto & e = cdr_test::structure("talvoren_protocol__srv__Speak_Request");
  Message back(e);
  // The length 6 covers x, y, NUL, z, w and the final NUL.
  Reader reader({6, 0, 0, 0, 'x', 'y', 0, 'z', 'w', 0});
  ASSERT_TRUE(cdr_test::callbacks(e)->cdr_deserialize(reader.cdr(), back.get()));
  EXPECT_STREQ(back.as<talvoren_protocol__srv__Speak_Request>()->text.data, "xy");
  // The stream advances over all ten bytes, so the dropped "zw" leaves no bytes for later members
  // to misread.
  EXPECT_EQ(reader.consumed(), 10u);
}

// Any non-zero byte reads as true; true is written back as 1.
TEST(WireFormat, BooleanByteTwoReadsAsTrue)
{
  const auto & e = cdr_test::structure("talvoren_protocol__msg__ArmHeart");
  Message back(e);
  // Byte 2 at offset 8 is lock; the int64 before it and the uint16 after it are zero.
  Reader reader({0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0});
  ASSERT_TRUE(cdr_test::callbacks(e)->cdr_deserialize(reader.cdr(), back.get()));
  const auto * m = back.as<talvoren_protocol__msg__ArmHeart>();
  unsigned char stored;
  // The byte is copied out raw, so the check sees the stored byte itself rather than its
  // conversion to bool.
  std::memcpy(&stored, &m->lock, 1);
  EXPECT_EQ(stored, 1u);
  EXPECT_TRUE(matches(cdr_test::serialize(e, back.get()), {0, 0, 0, 0, 0, 0, 0, 0, 1, P, 0, 0}, false));
}

// Reading a sequence member that holds elements releases them and creates
// exactly the received count, also for the same count and for 0; reading
// into all-zero records initializes strings and releases nothing.
TEST(WireFormat, ReadingReplacesSequencesWithExactlyTheReceivedCount)
{
  const auto & e = cdr_test::structure("talvoren_protocol__msg__IndexPair");
  const auto * cb = cdr_test::callbacks(e);
  Message msg(e);
  auto * m = msg.as<talvoren_protocol__msg__IndexPair>();
  // fini, then init with 8, then size 2, leaves a capacity larger than the size, so the checks
  // below can tell a recreated sequence from one whose storage was reused.
  set_int32s(m->value, {1, 2, 3, 4});
  rosidl_runtime_c__int32__Sequence__fini(&m->value);
  ASSERT_TRUE(rosidl_runtime_c__int32__Sequence__init(&m->value, 8));
  m->value.size = 2;  // capacity 8, two in use

  {
    // Empty key: length 1 at 0, NUL at 4, padding to 8; then count 2 with elements 9 and 8.
    Reader reader({1, 0, 0, 0, 0, P, P, P, 2, 0, 0, 0, 9, 0, 0, 0, 8, 0, 0, 0});
    ASSERT_TRUE(cb->cdr_deserialize(reader.cdr(), msg.get()));
    EXPECT_EQ(m->value.size, 2u);
    // Capacity 2, not 8: the old storage was released and exactly two elements were created.
    EXPECT_EQ(m->value.capacity, 2u);
    EXPECT_EQ(m->value.data[0], 9);
    EXPECT_EQ(m->value.data[1], 8);
  }
  {
    // The same empty key, then count 0.
    Reader reader({1, 0, 0, 0, 0, P, P, P, 0, 0, 0, 0});
    ASSERT_TRUE(cb->cdr_deserialize(reader.cdr(), msg.get()));
    // A received count of 0 leaves no storage at all, rather than an empty allocation.
    EXPECT_EQ(m->value.data, nullptr);
    EXPECT_EQ(m->value.size, 0u);
    EXPECT_EQ(m->value.capacity, 0u);
  }
  {
    // The package's init function never ran on this record, so the reader must set up key and
    // value from all-zero fields without releasing anything.
    talvoren_protocol__msg__IndexPair zeroed;
    std::memset(&zeroed, 0, sizeof(zeroed));
    // Key "ab" (length 3, one padding byte), then count 1 and element 6.
    Reader reader({3, 0, 0, 0, 'a', 'b', 0, P, 1, 0, 0, 0, 6, 0, 0, 0});
    ASSERT_TRUE(cb->cdr_deserialize(reader.cdr(), &zeroed));
    EXPECT_STREQ(zeroed.key.data, "ab");
    ASSERT_EQ(zeroed.value.size, 1u);
    EXPECT_EQ(zeroed.value.data[0], 6);
    // Releases what the reader created in the record.
    talvoren_protocol__msg__IndexPair__fini(&zeroed);
  }
}

// ---------------------------------------------------------------------------
// Sizes

struct SizeExample
{
  const char * c_name;
  std::function<void(void *)> set;
  // position is a stream offset measured from the alignment origin; size counts the bytes from
  // there to the end, alignment padding included.
  size_t position;
  size_t size;
};

class SizeExamples : public ::testing::TestWithParam<SizeExample>
{
};

TEST_P(SizeExamples, SerializedSizeFromPosition)
{
  const SizeExample & ex = GetParam();
  const auto & e = cdr_test::structure(ex.c_name);
  Message msg(e);
  ex.set(msg.get());
  EXPECT_EQ(cdr_test::size_function(e)(msg.get(), ex.position), ex.size);
  // The callback takes no position, so it is checked only against the examples that start at 0.
  if (ex.position == 0) {
    EXPECT_EQ(cdr_test::callbacks(e)->get_serialized_size(msg.get()), ex.size);
  }
}

// Leaves the message as Message(e) created it.
const auto kNothing = [](void *) {};

void robot_common_errmsg(void * p, const char * text)
{
  assign(static_cast<talvoren_protocol__srv__RobotCommon_Response *>(p)->errmsg, text);
}

// Sets file to "abc" and the double sequence to `values`.
void lid_planning(void * p, std::initializer_list<double> values)
{
  auto * m = static_cast<talvoren_protocol__srv__ArmToiletLidPlanning_Request *>(p);
  assign(m->file, "abc");
  set_doubles(m->transformatrix, values);
}

// Only the count matters: n points holding whatever init gives them.
void covered(void * p, size_t n)
{
  auto * m = static_cast<talvoren_protocol__msg__CoveredPoints *>(p);
  talvoren_protocol__msg__Point2D__Sequence__fini(&m->covered_points);
  ASSERT_TRUE(talvoren_protocol__msg__Point2D__Sequence__init(&m->covered_points, n));
}

void index_pair_abc(void * p)
{
  auto * m = static_cast<talvoren_protocol__msg__IndexPair *>(p);
  assign(m->key, "abc");
  set_int32s(m->value, {1, 2});
}

// Traces: IndexPair with "abc" and {1, 2} from 0 takes 8 for the key, 4 for the count and 8 for
// the values, 20 in all; from 1, three padding bytes come first and it ends at 24, so 23.
// CoveredPoints from 0 has its count at 4 and 12 bytes per point from 8, and the double after the
// points is aligned to 8: 0 points end at 20, 1 point ends at 20, pads to 24 and ends at 36, 2
// points end at 44, and 3 points end at 44, pad to 48 and end at 60. Position 2^32 + 4 gives the
// same as 4.
const SizeExample kSizeExamples[] = {
  {"talvoren_protocol__msg__AdjustmentPosture", kNothing, 0, 32},
  {"talvoren_protocol__msg__AdjustmentPosture", kNothing, 4, 36},
  {"talvoren_protocol__msg__AdjustmentPosture", kNothing, 1, 39},
  {"talvoren_protocol__msg__AdjustmentPosture", kNothing, (size_t{1} << 32) + 4, 36},
  {"talvoren_protocol__msg__SpeakStatus", kNothing, 0, 8},
  {"talvoren_protocol__msg__SpeakStatus", kNothing, 1, 7},
  {"talvoren_protocol__msg__SpeakStatus", kNothing, 4, 8},
  {"talvoren_protocol__msg__IndexPair", index_pair_abc, 0, 20},
  {"talvoren_protocol__msg__IndexPair", index_pair_abc, 1, 23},
  {"talvoren_protocol__msg__IndexPair", kNothing, 0, 12},
  {"talvoren_protocol__msg__CoveredPoints", [](void * p) {covered(p, 0);}, 0, 20},
  {"talvoren_protocol__msg__CoveredPoints", [](void * p) {covered(p, 1);}, 0, 36},
  {"talvoren_protocol__msg__CoveredPoints", [](void * p) {covered(p, 2);}, 0, 44},
  {"talvoren_protocol__msg__CoveredPoints", [](void * p) {covered(p, 3);}, 0, 60},
  {"talvoren_protocol__action__Security_Feedback", kNothing, 0, 1},
  {"talvoren_protocol__action__Security_Feedback", kNothing, 5, 1},
  {"talvoren_protocol__action__Security_GetResult_Response", kNothing, 0, 2},
  {"talvoren_protocol__action__Security_GetResult_Response", kNothing, 3, 2},
  {"talvoren_protocol__srv__RobotCommon_Response", [](void * p) {robot_common_errmsg(p, "abcde");}, 0, 20},
  {"talvoren_protocol__srv__RobotCommon_Response", [](void * p) {robot_common_errmsg(p, "abcde");}, 1, 23},
  {"talvoren_protocol__srv__RobotCommon_Response", [](void * p) {robot_common_errmsg(p, "abcde");}, 3, 21},
  {"talvoren_protocol__srv__RobotCommon_Response", kNothing, 0, 16},
  {"talvoren_protocol__srv__RobotCommon_Response", kNothing, 1, 19},
  // an empty double sequence still counts the alignment of its elements
  {"talvoren_protocol__srv__ArmToiletLidPlanning_Request", [](void * p) {lid_planning(p, {});}, 0, 16},
  {"talvoren_protocol__srv__ArmToiletLidPlanning_Request", [](void * p) {lid_planning(p, {});}, 4, 12},
  {"talvoren_protocol__srv__ArmToiletLidPlanning_Request", [](void * p) {lid_planning(p, {1, 2});}, 0, 32},
  {"talvoren_protocol__srv__ArmToiletLidPlanning_Request", [](void * p) {lid_planning(p, {1, 2});}, 4, 28},
  {"talvoren_protocol__srv__DataCenterSrv_Request",
    [](void * p) {set_uint8s(static_cast<talvoren_protocol__srv__DataCenterSrv_Request *>(p)->biz_data, 3);}, 0, 11},
  {"talvoren_protocol__srv__DataCenterSrv_Request",
    [](void * p) {set_uint8s(static_cast<talvoren_protocol__srv__DataCenterSrv_Request *>(p)->biz_data, 3);}, 2, 13},
  {"talvoren_protocol__srv__TrashCloud_Request", kNothing, 0, 1},
  {"talvoren_protocol__srv__TrashCloud_Request", kNothing, 1, 1},
  {"talvoren_protocol__srv__TrashCloud_Request", kNothing, 7, 1},
  {"talvoren_protocol__msg__SixForce", kNothing, 0, 48},
  {"talvoren_protocol__msg__SixForce", kNothing, 1, 55},
};

// Indexed names, as for the wire examples.
INSTANTIATE_TEST_SUITE_P(
  Examples, SizeExamples, ::testing::ValuesIn(kSizeExamples),
  [](const ::testing::TestParamInfo<SizeExample> & info) {return "example_" + std::to_string(info.index);});

// The serialized size of `<Action>_SendGoal_Response` from 0 is 1 plus the
// Time function's size of `stamp` from 1.
TEST(SerializedSize, NestedMemberIsSizedFromTheRunningPosition)
{
  // A one-byte member comes first, so stamp starts at position + 1, and Time counts its own
  // padding from there.
  const auto & e = cdr_test::structure("talvoren_protocol__action__Planner_SendGoal_Response");
  const auto & time = cdr_test::structure("builtin_interfaces__msg__Time");
  Message msg(e);
  const auto * m = msg.as<talvoren_protocol__action__Planner_SendGoal_Response>();
  for (size_t position = 0; position < 8; ++position) {
    EXPECT_EQ(cdr_test::size_function(e)(msg.get(), position),
      1 + cdr_test::size_function(time)(&m->stamp, position + 1));
  }
}

struct MaxExample
{
  const char * c_name;
  size_t position;
  size_t max_size;
  // max_size is the bound counted from position; full_bounded and is_plain are the flags that the
  // max-size function reports.
  bool full_bounded;
  bool is_plain;
};

class MaxSizeExamples : public ::testing::TestWithParam<MaxExample>
{
};

TEST_P(MaxSizeExamples, MaximumSizeAndFlagsFromPosition)
{
  const MaxExample & ex = GetParam();
  const auto & e = cdr_test::structure(ex.c_name);
  // the flags are written whatever the caller put there
  for (bool preset : {false, true}) {
    bool full_bounded = preset;
    bool is_plain = preset;
    EXPECT_EQ(cdr_test::max_size_function(e)(full_bounded, is_plain, ex.position), ex.max_size);
    EXPECT_EQ(full_bounded, ex.full_bounded);
    EXPECT_EQ(is_plain, ex.is_plain);
  }
  if (ex.position == 0) {
    char bounds_info = 99;
    EXPECT_EQ(cdr_test::callbacks(e)->max_serialized_size(bounds_info), ex.max_size);
    // bounds_info is 3 when plain, 1 when only fully bounded and 0 otherwise; the preset 99 shows
    // that the callback writes it.
    EXPECT_EQ(bounds_info, ex.is_plain ? 3 : ex.full_bounded ? 1 : 0);
  }
}

// In this table, is_plain holds only at positions where the maximum equals the one from 0.
// AdjustmentPosture from 4 needs 4 more bytes and is not plain; SpeakStatus from 4 needs 8, as
// from 0, and is plain. The unbounded rows report neither flag.
const MaxExample kMaxExamples[] = {
  {"talvoren_protocol__msg__AdjustmentPosture", 0, 32, true, true},
  {"talvoren_protocol__msg__AdjustmentPosture", 4, 36, true, false},
  {"talvoren_protocol__msg__SpeakStatus", 0, 8, true, true},
  {"talvoren_protocol__msg__SpeakStatus", 1, 7, true, false},
  {"talvoren_protocol__msg__SpeakStatus", 4, 8, true, true},
  // the stamp's C offset is 4 while its encoding starts at 1: never plain
  {"talvoren_protocol__action__Planner_SendGoal_Response", 0, 12, true, false},
  {"talvoren_protocol__action__Planner_SendGoal_Response", 4, 12, true, false},
  {"talvoren_protocol__msg__IndexPair", 0, 12, false, false},
  {"talvoren_protocol__msg__CoveredPoints", 0, 20, false, false},
  {"talvoren_protocol__action__Security_Feedback", 0, 1, true, true},
  {"talvoren_protocol__action__Security_Feedback", 3, 1, true, true},
  {"talvoren_protocol__action__Security_GetResult_Response", 0, 2, true, true},
  {"talvoren_protocol__action__Security_GetResult_Response", 5, 2, true, true},
  {"talvoren_protocol__srv__RobotCommon_Response", 0, 16, false, false},
  {"talvoren_protocol__srv__RobotCommon_Response", 1, 19, false, false},
  {"talvoren_protocol__srv__ArmToiletLidPlanning_Request", 0, 13, false, false},
  {"talvoren_protocol__srv__ArmToiletLidPlanning_Request", 4, 9, false, false},
  {"talvoren_protocol__srv__DataCenterSrv_Request", 0, 8, false, false},
  {"talvoren_protocol__msg__ArmHeart", 0, 12, true, true},
  {"talvoren_protocol__msg__ArmHeart", 4, 16, true, false},
  {"talvoren_protocol__msg__ArmHeart", 1, 19, true, false},
  {"talvoren_protocol__msg__ArmHeart", 2, 18, true, false},
  {"talvoren_protocol__srv__ForceSensorControl_Request", 0, 4, true, true},
  {"talvoren_protocol__srv__ForceSensorControl_Request", 2, 4, true, true},
  {"talvoren_protocol__srv__ForceSensorControl_Request", 4, 4, true, true},
  {"talvoren_protocol__srv__ForceSensorControl_Request", 1, 3, true, false},
  {"talvoren_protocol__msg__SixForce", 0, 48, true, true},
  {"talvoren_protocol__msg__SixForce", 1, 55, true, false},
  {"talvoren_protocol__msg__SixForce", 2, 54, true, false},
  {"talvoren_protocol__msg__SixForce", 4, 52, true, false},
  {"talvoren_protocol__msg__CleaningComponent", 0, 156, true, true},
  {"talvoren_protocol__msg__CleaningComponent", 4, 156, true, true},
  {"talvoren_protocol__msg__CleaningComponent", 1, 159, true, false},
  {"talvoren_protocol__msg__CleaningComponent", 2, 158, true, false},
  {"talvoren_protocol__srv__BottomInteractSrv_Request", 0, 280, true, true},
  {"talvoren_protocol__srv__TrashCloud_Request", 0, 1, true, true},
  {"talvoren_protocol__srv__TrashCloud_Request", 7, 1, true, true},
};

INSTANTIATE_TEST_SUITE_P(
  Examples, MaxSizeExamples, ::testing::ValuesIn(kMaxExamples),
  [](const ::testing::TestParamInfo<MaxExample> & info) {return "example_" + std::to_string(info.index);});

}  // namespace
