// The init and fini entries of every class, in the four initialization
// modes, on memory filled with 0xAB beforehand: what each mode writes is
// read back through the member tables alone (numbers and booleans, the
// quaternions' defaults, fixed arrays, empty strings and vectors without
// storage), and under SKIP every byte outside strings and vectors keeps
// what the memory held.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "introspection_cpp_support.hpp"

namespace
{

using namespace cpp_introspection;
using rosidl_runtime_cpp::MessageInitialization;
namespace ts = ::rosidl_typesupport_introspection_cpp;

constexpr unsigned char kFill = 0xAB;

const MessageInitialization kModes[] = {
  MessageInitialization::ALL, MessageInitialization::SKIP, MessageInitialization::ZERO,
  MessageInitialization::DEFAULTS_ONLY};

bool zeroing(MessageInitialization mode)
{
  return mode == MessageInitialization::ALL || mode == MessageInitialization::ZERO;
}

// The one class with default values: the quaternion of geometry_msgs
// (identity rotation: x, y, z 0 and w 1).
bool is_quaternion(const MessageMembers & table)
{
  return std::string(table.message_namespace_) == "geometry_msgs::msg" &&
         std::string(table.message_name_) == "Quaternion";
}

struct Checker
{
  MessageInitialization mode = MessageInitialization::ALL;
  std::vector<bool> may_change;  // bytes of strings and vectors, which are constructed in every mode
  bool saw_identity_w = false;
  std::string failure;

  void fail(const std::string & path, const std::string & what)
  {
    if (failure.empty()) {
      failure = path + ": " + what;
    }
  }

  bool bytes_are(const unsigned char * at, std::size_t n, unsigned char value) const
  {
    for (std::size_t i = 0; i < n; ++i) {
      if (at[i] != value) {
        return false;
      }
    }
    return true;
  }

  void expect_number(
    const MessageMembers & table, const MessageMember & m, const unsigned char * at, std::size_t n,
    const std::string & path)
  {
    if (is_quaternion(table) && mode != MessageInitialization::SKIP) {
      double value;
      std::memcpy(&value, at, sizeof value);
      const bool w = std::string(m.name_) == "w";
      const double expected = (w && mode != MessageInitialization::ZERO) ? 1.0 : 0.0;
      if (value != expected) {
        fail(path, "quaternion component " + std::to_string(value));
      }
      saw_identity_w |= w && value == 1.0;
      return;
    }
    if (!bytes_are(at, n, zeroing(mode) ? 0 : kFill)) {
      fail(path, zeroing(mode) ? "not zero" : "written");
    }
  }

  void mark(const unsigned char * base, const unsigned char * at, std::size_t n)
  {
    for (std::size_t i = 0; i < n; ++i) {
      may_change[static_cast<std::size_t>(at - base) + i] = true;
    }
  }

  void check(const MessageMembers & table, const unsigned char * base, const unsigned char * object, const std::string & path)
  {
    for (uint32_t i = 0; i < table.member_count_; ++i) {
      const MessageMember & m = table.members_[i];
      const unsigned char * at = object + m.offset_;
      const std::string where = path + "." + m.name_;
      if (m.is_array_ && m.resize_function == nullptr) {
        // a fixed array of numbers (the UUID's bytes, the covariance)
        const std::size_t n = m.array_size_ * cpp_element_size(m);
        if (!bytes_are(at, n, zeroing(mode) ? 0 : kFill)) {
          fail(where, "fixed array");
        }
      } else if (m.is_array_) {
        if (m.size_function(at) != 0) {
          fail(where, "vector not empty");
        }
        const bool bits = m.type_id_ == ts::ROS_TYPE_BOOLEAN;
        const std::size_t n = bits ? sizeof(std::vector<bool>) : sizeof(std::vector<int>);
        if (!bits && !bytes_are(at, n, 0)) {
          fail(where, "vector with storage");
        }
        mark(base, at, n);
      } else if (m.type_id_ == ts::ROS_TYPE_STRING) {
        if (!reinterpret_cast<const std::string *>(at)->empty()) {
          fail(where, "string not empty");
        }
        mark(base, at, sizeof(std::string));
      } else if (m.type_id_ == ts::ROS_TYPE_MESSAGE) {
        check(*members_of(m.members_), base, at, where);
      } else {
        expect_number(table, m, at, cpp_element_size(m), where);
      }
    }
  }
};

// Whether an object of the class holds a string or a vector anywhere.
bool owns_memory(const MessageMembers & table)
{
  for (uint32_t i = 0; i < table.member_count_; ++i) {
    const MessageMember & m = table.members_[i];
    if ((m.is_array_ && m.resize_function) || m.type_id_ == ts::ROS_TYPE_STRING) {
      return true;
    }
    if (!m.is_array_ && m.type_id_ == ts::ROS_TYPE_MESSAGE && owns_memory(*members_of(m.members_))) {
      return true;
    }
  }
  return false;
}

struct FreeDeleter
{
  void operator()(unsigned char * p) const {std::free(p);}
};

TEST(CppInitFini, EveryClassInEveryMode)
{
  std::size_t with_identity = 0, plain = 0;
  for (std::size_t i = 0; i < talvoren_protocol__cpp_layout_size; ++i) {
    const TestCppStructureLayout & layout = talvoren_protocol__cpp_layout[i];
    SCOPED_TRACE(layout.c_name);
    const MessageMembers & table = *members_of(layout.getter());
    plain += !owns_memory(table);
    for (MessageInitialization mode : kModes) {
      SCOPED_TRACE(static_cast<int>(mode));
      std::unique_ptr<unsigned char, FreeDeleter> memory(
        static_cast<unsigned char *>(std::aligned_alloc(16, (table.size_of_ + 15) / 16 * 16)));
      std::memset(memory.get(), kFill, table.size_of_);
      table.init_function(memory.get(), mode);

      Checker checker;
      checker.mode = mode;
      checker.may_change.assign(table.size_of_, false);
      checker.check(table, memory.get(), memory.get(), table.message_name_);
      EXPECT_EQ(checker.failure, "");
      if (mode == MessageInitialization::SKIP) {
        // padding included: nothing outside strings and vectors is written
        for (std::size_t b = 0; b < table.size_of_; ++b) {
          if (!checker.may_change[b]) {
            ASSERT_EQ(memory.get()[b], kFill) << "byte " << b;
          }
        }
      }
      if (mode == MessageInitialization::ALL) {
        with_identity += checker.saw_identity_w;
      }
      table.fini_function(memory.get());
    }
  }
  EXPECT_EQ(with_identity, 46u);
  EXPECT_EQ(plain, 141u);
}

// The fini entry runs the destructor: the strings and vectors an object
// gained are released (the sanitizer reports a leak otherwise), and a class
// with nothing to release leaves its memory as it was.
TEST(CppInitFini, FiniReleasesWhatTheObjectHolds)
{
  const MessageMembers & table = table_of("talvoren_protocol__msg__BoardsStatus");
  std::vector<unsigned char> memory(table.size_of_ + 16);
  void * object = memory.data() + (16 - reinterpret_cast<uintptr_t>(memory.data()) % 16) % 16;
  table.init_function(object, MessageInitialization::ALL);
  const MessageMember & boards = *member_named(table, "boards");
  void * vector = static_cast<unsigned char *>(object) + boards.offset_;
  boards.resize_function(vector, 2);
  const MessageMembers & board = *members_of(boards.members_);
  for (std::size_t i = 0; i < 2; ++i) {
    auto * element = static_cast<unsigned char *>(boards.get_function(vector, i));
    *reinterpret_cast<std::string *>(element + member_named(board, "board_name")->offset_) =
      "a board name too long for the small string buffer " + std::to_string(i);
    *reinterpret_cast<std::string *>(element + member_named(board, "state")->offset_) =
      "a state text too long for the small string buffer";
  }
  const MessageMember & header = *member_named(table, "header");
  const std::size_t frame_id = header.offset_ + member_named(*members_of(header.members_), "frame_id")->offset_;
  *reinterpret_cast<std::string *>(static_cast<unsigned char *>(object) + frame_id) =
    "a frame id too long for the small string buffer";
  table.fini_function(object);

  const MessageMembers & posture = table_of("talvoren_protocol__msg__AdjustmentPosture");
  std::vector<double> raw(posture.size_of_ / sizeof(double));
  std::memset(raw.data(), kFill, posture.size_of_);
  posture.init_function(raw.data(), MessageInitialization::SKIP);
  posture.fini_function(raw.data());
  for (std::size_t b = 0; b < posture.size_of_; ++b) {
    EXPECT_EQ(reinterpret_cast<unsigned char *>(raw.data())[b], kFill);
  }
}

}  // namespace
