// The limits of the encoding: a text too long for a CDR string length, and
// received sequence counts at the exact limit the reader checks them
// against. In a program of its own, without AddressSanitizer, whose checks
// of every byte of a 4 GiB text would take far longer than the text itself;
// with this executable's allocator, which counts what the reader creates.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "allocator_hooks.hpp"
#include "cdr_support.hpp"
#include "fastcdr/exceptions/BadParamException.h"
#include "fastcdr/exceptions/NotEnoughMemoryException.h"
#include "talvoren_protocol/msg/board_report.h"
#include "talvoren_protocol/msg/index_pair.h"
#include "talvoren_protocol/msg/obs_check_result.h"
#include "talvoren_protocol/msg/robot_event.h"
#include "talvoren_protocol/msg/tof.h"
#include "talvoren_protocol/srv/armdh_paras.h"
#include "talvoren_protocol/srv/execute_local_cleaning.h"
#include "talvoren_protocol/srv/speak.h"

namespace {

using cdr_test::Bytes;
using cdr_test::Message;
using eprosima::fastcdr::exception::BadParamException;
using eprosima::fastcdr::exception::NotEnoughMemoryException;

// A text of 2^32 - 1 characters or more has no length. The long text lies in
// one 2 MiB block of 'a's mapped 2048 times in a row (4 GiB of address
// space, 2 MiB of memory), followed by a page of NULs.
TEST(Limits, StringTooLongForItsLengthIsRefused)
{
  const size_t block = size_t{2} << 20;
  const size_t length = size_t{1} << 32;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  char * base = static_cast<char *>(
    mmap(nullptr, length + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  const int fd = memfd_create("letters", 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, block), 0);
  void * letters = mmap(nullptr, block, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(letters, MAP_FAILED);
  std::memset(letters, 'a', block);
  munmap(letters, block);
  for (size_t offset = 0; offset < length; offset += block) {
    ASSERT_NE(mmap(base + offset, block, PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE, fd, 0), MAP_FAILED);
  }
  close(fd);
  ASSERT_NE(mmap(base + length, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0), MAP_FAILED);

  const auto & e = cdr_test::structure("talvoren_protocol__srv__Speak_Request");
  Message msg(e);
  auto * m = msg.as<talvoren_protocol__srv__Speak_Request>();
  const rosidl_runtime_c__String saved = m->text;
  m->text = rosidl_runtime_c__String{base, length, length + 1};
  {
    eprosima::fastcdr::FastBuffer buffer;
    eprosima::fastcdr::Cdr cdr(buffer);
    EXPECT_THROW(cdr_test::callbacks(e)->cdr_serialize(msg.get(), cdr), BadParamException);
    EXPECT_EQ(cdr.getSerializedDataLength(), 0u);
  }
  // a large `size` with an early NUL is a short text, written as such
  munmap(base, length + page);
  char * zeros = static_cast<char *>(
    mmap(nullptr, length + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  ASSERT_NE(zeros, MAP_FAILED);
  zeros[0] = 'a';
  zeros[1] = 'b';
  m->text = rosidl_runtime_c__String{zeros, length, length + 1};
  eprosima::fastcdr::FastBuffer buffer;
  eprosima::fastcdr::Cdr cdr(buffer);
  EXPECT_TRUE(cdr_test::callbacks(e)->cdr_serialize(msg.get(), cdr));
  EXPECT_EQ(cdr.getSerializedDataLength(), 7u);
  m->text = saved;
  munmap(zeros, length + page);
}

// A received sequence count is accepted when count * per_element bytes are
// left after it, and refused with NotEnoughMemoryException otherwise, before
// the member is released or anything is created. per_element is the width of
// a number, 1 for a boolean, 4 for a string (the length of an empty one) and
// the element type's shortest encoding for a message. Each case is one
// sequence of a structure of the package, reached through hand-encoded
// members before it (little-endian words; an empty string is {1, 0}: its
// length, then the NUL and three bytes of padding).

// What a read of `bytes` into a filled structure did to it.
struct CountOutcome
{
  enum Result { kTrue, kFalse, kNotEnoughMemory } result;
  size_t consumed;         // how far the stream got (on success)
  bool member_untouched;   // same data pointer, size and capacity
  size_t member_size;
  size_t element_size;     // sizeof one element in the structure
  size_t bytes_allocated;  // through the allocator during the read
};

struct CountCase
{
  const char * kind;
  const char * c_name;
  std::vector<uint32_t> head;  // the members before the sequence
  size_t per_element;
  // At the limit the input is the whole structure, so the read succeeds
  // (else a member after the sequence finds the stream empty).
  bool completes;
  CountOutcome (* read)(const char * c_name, const Bytes & bytes);
};

template<class S, auto Member>
CountOutcome read_into_filled(const char * c_name, const Bytes & bytes)
{
  const auto & e = cdr_test::structure(c_name);
  Message msg(e, 7);
  const auto & member = msg.as<S>()->*Member;
  const auto * data = member.data;
  const size_t size = member.size;
  const size_t capacity = member.capacity;
  EXPECT_GT(size, 0u);
  CountOutcome outcome{CountOutcome::kNotEnoughMemory, 0, false, 0, sizeof(*data), 0};
  allocator_hooks::reset();
  try {
    cdr_test::Reader reader(bytes);
    const bool ok = cdr_test::callbacks(e)->cdr_deserialize(reader.cdr(), msg.get());
    outcome.result = ok ? CountOutcome::kTrue : CountOutcome::kFalse;
    outcome.consumed = reader.consumed();
  } catch (const NotEnoughMemoryException &) {
  }
  outcome.bytes_allocated = allocator_hooks::bytes_requested();
  outcome.member_untouched = member.data == data && member.size == size && member.capacity == capacity;
  outcome.member_size = member.size;
  return outcome;
}

const std::vector<CountCase> & count_cases()
{
  static const std::vector<CountCase> cases = {
    {"int8", "talvoren_protocol__msg__ObsCheckResult", {}, 1, true,
      read_into_filled<talvoren_protocol__msg__ObsCheckResult, &talvoren_protocol__msg__ObsCheckResult::rear_check>},
    // header, empty depth and is_valid
    {"uint16", "talvoren_protocol__msg__TOF", {0, 0, 1, 0, 0, 0}, 2, true,
      read_into_filled<talvoren_protocol__msg__TOF, &talvoren_protocol__msg__TOF::intensity>},
    // key
    {"int32", "talvoren_protocol__msg__IndexPair", {1, 0}, 4, true,
      read_into_filled<talvoren_protocol__msg__IndexPair, &talvoren_protocol__msg__IndexPair::value>},
    // empty d, a and alpha: the elements start 8-aligned
    {"float64", "talvoren_protocol__srv__ArmdhParas_Response", {0, 0, 0}, 8, true,
      read_into_filled<talvoren_protocol__srv__ArmdhParas_Response,
      &talvoren_protocol__srv__ArmdhParas_Response::offset>},
    // four empty sequences and dof; seven members follow
    {"bool", "talvoren_protocol__srv__ExecuteLocalCleaning_Request", {0, 0, 0, 0, 0}, 1, false,
      read_into_filled<talvoren_protocol__srv__ExecuteLocalCleaning_Request,
      &talvoren_protocol__srv__ExecuteLocalCleaning_Request::force_flags>},
    // header, event_source, event_id
    {"string", "talvoren_protocol__msg__RobotEvent", {0, 0, 1, 0, 0, 0}, 4, true,
      read_into_filled<talvoren_protocol__msg__RobotEvent, &talvoren_protocol__msg__RobotEvent::params>},
    // header and three strings; a KeyValue is two strings, 8 bytes at least
    {"message", "talvoren_protocol__msg__BoardReport", {0, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 8, true,
      read_into_filled<talvoren_protocol__msg__BoardReport, &talvoren_protocol__msg__BoardReport::fields>},
  };
  return cases;
}

// The head, the count and `after` zero bytes (a zero number, a false, an
// empty string, a message of empty members).
Bytes encode_count(const CountCase & c, uint32_t count, size_t after)
{
  Bytes bytes;
  auto put = [&bytes](uint32_t word) {
      for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>(word >> (8 * i)));
      }
    };
  for (uint32_t word : c.head) {
    put(word);
  }
  put(count);
  bytes.resize(bytes.size() + after, 0);
  return bytes;
}

constexpr uint32_t kCount = 1000;

TEST(Limits, SequenceCountAtItsLimitIsAccepted)
{
  for (const auto & c : count_cases()) {
    SCOPED_TRACE(c.kind);
    const Bytes bytes = encode_count(c, kCount, kCount * c.per_element);
    const CountOutcome outcome = c.read(c.c_name, bytes);
    // the sequence was made anew with every announced element
    EXPECT_EQ(outcome.member_size, kCount);
    EXPECT_GE(outcome.bytes_allocated, kCount * outcome.element_size);
    if (c.completes) {
      EXPECT_EQ(outcome.result, CountOutcome::kTrue);
      EXPECT_EQ(outcome.consumed, bytes.size());
    } else {
      EXPECT_EQ(outcome.result, CountOutcome::kNotEnoughMemory);
    }
  }
}

TEST(Limits, SequenceCountOnePastItsLimitIsRefused)
{
  for (const auto & c : count_cases()) {
    SCOPED_TRACE(c.kind);
    // one byte short of kCount elements: kCount - 1 is the limit
    const CountOutcome outcome = c.read(c.c_name, encode_count(c, kCount, kCount * c.per_element - 1));
    EXPECT_EQ(outcome.result, CountOutcome::kNotEnoughMemory);
    EXPECT_TRUE(outcome.member_untouched);
    // the members before it may assign their strings, a few bytes
    EXPECT_LT(outcome.bytes_allocated, kCount * outcome.element_size);
  }
}

}  // namespace
