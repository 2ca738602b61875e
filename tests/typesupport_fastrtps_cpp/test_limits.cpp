// Sizes beyond what CDR's 32-bit counts and the size callback's 32-bit
// result can hold, and received sequence counts at the exact limit the
// reader checks them against. In a program of its own, without
// AddressSanitizer: the sequence takes 512 MiB, and the program measures
// allocations through its own operator new, which the libraries' vectors
// use too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "fastcdr/exceptions/BadParamException.h"
#include "fastcdr/exceptions/NotEnoughMemoryException.h"
#include "largest_allocation.hpp"
#include "talvoren_protocol/msg/detail/board_report__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/index_pair__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/obs_check_result__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/robot_event__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/tof__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/armdh_paras__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/execute_local_cleaning__rosidl_typesupport_fastrtps_cpp.hpp"
#include "typed_cdr.hpp"

namespace {

using cpp_cdr_test::g_largest_allocation;

using eprosima::fastcdr::exception::NotEnoughMemoryException;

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

// A received sequence count is accepted when count * per_element bytes are
// left after it, and refused with NotEnoughMemoryException otherwise, before
// the vector changes or anything is allocated, with the stream put back
// before the count. per_element is 1 for numbers and booleans (Fast-CDR's
// own vector reader checks one byte per element whatever the width), 4 for
// a string (the length of an empty one) and the element type's shortest
// encoding for a message. Each case is one sequence of a class of the
// package, reached through hand-encoded members before it (little-endian
// words; an empty string is {1, 0}: its length, then the NUL and three bytes
// of padding).
constexpr uint32_t kCount = 1000;

// What a read of `bytes` into an object whose sequence holds three elements
// did to it.
struct CountOutcome
{
  enum Result { kTrue, kFalse, kNotEnoughMemory } result;
  size_t consumed;           // where the stream stands afterwards
  uint32_t next_word;        // what a count read from there gives, after a failure
  bool member_untouched;     // same data pointer, size, capacity and elements
  size_t member_size;
  size_t storage;            // the bytes kCount elements take in the vector
  size_t largest_allocation;  // during the read
};

struct CountCase
{
  const char * kind;
  std::vector<uint32_t> head;  // the members before the sequence
  size_t per_element;
  // At the limit the input is the whole structure, so the read succeeds
  // (else an element or a member after the sequence finds the stream short).
  bool completes;
  CountOutcome (* read)(const typed_cdr::Bytes & bytes);
};

template<class T, auto Member>
CountOutcome read_into_filled(const typed_cdr::Bytes & bytes)
{
  T message;
  auto & member = message.*Member;
  using Element = typename std::remove_reference_t<decltype(member)>::value_type;
  member.resize(3);
  const auto before = member;
  const size_t capacity = member.capacity();
  const void * data = nullptr;
  if constexpr (!std::is_same_v<Element, bool>) {
    data = member.data();
  }
  CountOutcome outcome{CountOutcome::kNotEnoughMemory, 0, 0, false, 0,
    std::is_same_v<Element, bool> ? kCount / 8 : kCount * sizeof(Element), 0};
  typed_cdr::Reader reader(bytes);
  g_largest_allocation = 0;
  try {
    outcome.result = reader.read(message) ? CountOutcome::kTrue : CountOutcome::kFalse;
  } catch (const NotEnoughMemoryException &) {
  }
  outcome.largest_allocation = g_largest_allocation;
  outcome.consumed = reader.consumed();
  outcome.member_untouched = member == before && member.capacity() == capacity;
  if constexpr (!std::is_same_v<Element, bool>) {
    outcome.member_untouched = outcome.member_untouched && member.data() == data;
  }
  outcome.member_size = member.size();
  if (outcome.result == CountOutcome::kNotEnoughMemory) {
    try {
      reader.cdr().deserialize(outcome.next_word);
    } catch (const NotEnoughMemoryException &) {
    }
  }
  return outcome;
}

namespace msg = talvoren_protocol::msg;
namespace srv = talvoren_protocol::srv;

const std::vector<CountCase> & count_cases()
{
  static const std::vector<CountCase> cases = {
    {"int8", {}, 1, true, read_into_filled<msg::ObsCheckResult, &msg::ObsCheckResult::rear_check>},
    // header, empty depth and is_valid
    {"uint16", {0, 0, 1, 0, 0, 0}, 1, false, read_into_filled<msg::TOF, &msg::TOF::intensity>},
    // key
    {"int32", {1, 0}, 1, false, read_into_filled<msg::IndexPair, &msg::IndexPair::value>},
    // empty d, a and alpha
    {"float64", {0, 0, 0}, 1, false, read_into_filled<srv::ArmdhParas_Response, &srv::ArmdhParas_Response::offset>},
    // four empty sequences and dof; seven members follow
    {"bool", {0, 0, 0, 0, 0}, 1, false,
      read_into_filled<srv::ExecuteLocalCleaning_Request, &srv::ExecuteLocalCleaning_Request::force_flags>},
    // header, event_source, event_id
    {"string", {0, 0, 1, 0, 0, 0}, 4, true, read_into_filled<msg::RobotEvent, &msg::RobotEvent::params>},
    // header and three strings; a KeyValue is two strings, 8 bytes at least
    {"message", {0, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 8, true,
      read_into_filled<msg::BoardReport, &msg::BoardReport::fields>},
  };
  return cases;
}

// The head, the count and `after` zero bytes (a zero number, a false, an
// empty string, a message of empty members).
typed_cdr::Bytes encode_count(const CountCase & c, uint32_t count, size_t after)
{
  typed_cdr::Bytes bytes;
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

TEST(Limits, SequenceCountAtItsLimitIsAccepted)
{
  for (const auto & c : count_cases()) {
    SCOPED_TRACE(c.kind);
    const typed_cdr::Bytes bytes = encode_count(c, kCount, kCount * c.per_element);
    const CountOutcome outcome = c.read(bytes);
    // the vector grew to every announced element
    EXPECT_EQ(outcome.member_size, kCount);
    EXPECT_GE(outcome.largest_allocation, outcome.storage);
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
    const CountOutcome outcome = c.read(encode_count(c, kCount, kCount * c.per_element - 1));
    EXPECT_EQ(outcome.result, CountOutcome::kNotEnoughMemory);
    // the stream is back before the count (and its padding)
    EXPECT_EQ(outcome.next_word, kCount);
    EXPECT_TRUE(outcome.member_untouched);
    // the exception's text is the only allocation
    EXPECT_LT(outcome.largest_allocation, outcome.storage);
  }
}

}  // namespace
