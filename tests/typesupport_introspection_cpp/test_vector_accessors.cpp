// The vector accessors on a table of vector kinds (numbers, strings,
// messages of this package and of another, the boolean vector): element
// addresses, deep fetch and assign, resize growth and shrinking, and the
// standard library's failure for a size beyond max_size().
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "introspection_cpp_support.hpp"
#include "talvoren_protocol/msg/boards_status.hpp"
#include "talvoren_protocol/msg/obs_check_result.hpp"
#include "talvoren_protocol/msg/robot_event.hpp"
#include "talvoren_protocol/srv/dirty_det.hpp"
#include "talvoren_protocol/srv/execute_local_cleaning.hpp"

namespace
{

using namespace cpp_introspection;

// The entry of member `name` of the class with C name `c_name`.
const MessageMember & entry(const char * c_name, const char * name)
{
  // Looks the member up by name in the class's table, and reports which class and member were
  // missing if the lookup fails.
  const MessageMember * m = member_named(table_of(c_name), name);
  EXPECT_NE(m, nullptr) << c_name << "." << name;
  return *m;
}

struct VectorCase
{
  const char * c_name;
  const char * member;
  // The byte distance expected between consecutive elements of the vector.
  std::size_t element_size;
};

// One member of every element kind that has addressable elements.
const VectorCase kCases[] = {
  {"talvoren_protocol__srv__ExecuteLocalCleaning_Request", "stiffness", sizeof(double)},
  {"talvoren_protocol__msg__ObsCheckResult", "rear_check", sizeof(int8_t)},
  {"talvoren_protocol__msg__RobotEvent", "params", sizeof(std::string)},
  {"talvoren_protocol__msg__BoardsStatus", "boards", sizeof(talvoren_protocol::msg::BoardStatus)},
  {"talvoren_protocol__srv__DirtyDet_Request", "poses", sizeof(geometry_msgs::msg::PoseStamped)},
};

TEST(CppVectorAccessors, SizeAndElementAddresses)
{
  for (const VectorCase & c : kCases) {
    SCOPED_TRACE(c.member);
    const MessageMember & m = entry(c.c_name, c.member);
    const MessageMembers & table = table_of(c.c_name);
    // The 16 spare bytes let the start be rounded up to a 16-byte boundary. If data() ends in 8,
    // (16 - 8) % 16 = 8 bytes are skipped, and if it is already aligned, (16 - 0) % 16 = 0.
    std::vector<unsigned char> memory(table.size_of_ + 16);
    void * object = memory.data() + (16 - reinterpret_cast<uintptr_t>(memory.data()) % 16) % 16;
    // Full initialization makes every vector start empty, which the size check below relies on.
    table.init_function(object, rosidl_runtime_cpp::MessageInitialization::ALL);
    // The member is found only through the table's offset, as a caller holding a raw object would
    // find it.
    void * vector = static_cast<unsigned char *>(object) + m.offset_;
    EXPECT_EQ(m.size_function(vector), 0u);
    EXPECT_EQ(cpp_element_size(m), c.element_size);
    m.resize_function(vector, 3);
    EXPECT_EQ(m.size_function(vector), 3u);
    auto * first = static_cast<unsigned char *>(m.get_function(vector, 0));
    for (std::size_t i = 0; i < 3; ++i) {
      // Elements sit at a fixed stride of element_size, and get and get_const must return the same
      // address for each index.
      EXPECT_EQ(m.get_function(vector, i), first + i * c.element_size);
      EXPECT_EQ(m.get_const_function(vector, i), first + i * c.element_size);
    }
    table.fini_function(object);
  }
}

TEST(CppVectorAccessors, StringsAreCopiedDeeply)
{
  talvoren_protocol::msg::RobotEvent event;
  // The second string is longer than the small-string buffer and so lives on the heap, where a
  // shallow copy would share its storage.
  event.params = {"first", "second element, longer than the small string buffer"};
  const MessageMember & m = entry("talvoren_protocol__msg__RobotEvent", "params");
  std::string out = "a destination that held a much longer text before the fetch";
  m.fetch_function(&event.params, 1, &out);
  EXPECT_EQ(out, event.params[1]);
  // Changing the fetched copy must leave the source element untouched.
  out[0] = 'X';
  EXPECT_EQ(event.params[1][0], 's');

  std::string in = "assigned text, longer than the small string buffer";
  m.assign_function(&event.params, 0, &in);
  // Changing the source after assign must not reach the stored element.
  in[0] = 'X';
  EXPECT_EQ(event.params[0], "assigned text, longer than the small string buffer");
}

TEST(CppVectorAccessors, MessagesAreCopiedDeeply)
{
  talvoren_protocol::msg::BoardsStatus status;
  status.boards.resize(2);
  const MessageMember & m = entry("talvoren_protocol__msg__BoardsStatus", "boards");
  talvoren_protocol::msg::BoardStatus source;
  source.board_name = "arm board, with a name longer than the small string buffer";
  source.node_id = 7;
  m.assign_function(&status.boards, 0, &source);
  source.board_name = "changed";
  EXPECT_EQ(status.boards[0].board_name, "arm board, with a name longer than the small string buffer");
  EXPECT_EQ(status.boards[0].node_id, 7);

  talvoren_protocol::msg::BoardStatus fetched;
  // fetched starts with a different state. Comparing equal after the fetch shows that the whole
  // message was overwritten.
  fetched.state = "old";
  m.fetch_function(&status.boards, 0, &fetched);
  EXPECT_EQ(fetched, status.boards[0]);
  fetched.board_name = "changed again";
  EXPECT_EQ(status.boards[0].board_name, "arm board, with a name longer than the small string buffer");
}

TEST(CppVectorAccessors, GrowthValueInitializesAndKeepsElements)
{
  talvoren_protocol::srv::DirtyDet_Request response;
  response.poses.resize(2);
  // shrink_to_fit requests a capacity equal to the size, so growing to 5 must reallocate and move
  // the two elements already present.
  response.poses.shrink_to_fit();
  response.poses[0].header.frame_id = "map, with a name longer than the small string buffer";
  response.poses[1].pose.position.x = 4.5;
  const auto * old_storage = response.poses.data();
  const MessageMember & m = entry("talvoren_protocol__srv__DirtyDet_Request", "poses");
  m.resize_function(&response.poses, 5);
  ASSERT_EQ(response.poses.size(), 5u);
  EXPECT_NE(response.poses.data(), old_storage);  // grown beyond its capacity
  EXPECT_EQ(response.poses[0].header.frame_id, "map, with a name longer than the small string buffer");
  EXPECT_EQ(response.poses[1].pose.position.x, 4.5);
  // The new elements come from the message's default constructor. Stamps and position are zero,
  // the frame is empty, and orientation w is 1.
  for (std::size_t i = 2; i < 5; ++i) {
    const auto & p = response.poses[i];
    EXPECT_EQ(p.header.stamp.sec, 0);
    EXPECT_EQ(p.header.stamp.nanosec, 0u);
    EXPECT_TRUE(p.header.frame_id.empty());
    EXPECT_EQ(p.pose.position.x, 0.0);
    EXPECT_EQ(p.pose.orientation.z, 0.0);
    EXPECT_EQ(p.pose.orientation.w, 1.0);
  }
}

TEST(CppVectorAccessors, ShrinkKeepsCapacityAndDropsValues)
{
  talvoren_protocol::srv::ExecuteLocalCleaning_Request request;
  request.stiffness = {1.0, 2.0, 3.0};
  const MessageMember & m = entry("talvoren_protocol__srv__ExecuteLocalCleaning_Request", "stiffness");
  // Shrinking through resize must not release storage, so the capacity is recorded here for
  // comparison.
  const std::size_t capacity = request.stiffness.capacity();
  m.resize_function(&request.stiffness, 1);
  EXPECT_EQ(request.stiffness.capacity(), capacity);
  m.resize_function(&request.stiffness, 3);
  // Growing again fills with 0.0, not with the old 2.0 and 3.0 that remain in the kept storage.
  EXPECT_EQ(request.stiffness, (std::vector<double>{1.0, 0.0, 0.0}));
  // Resizing to the current size changes nothing.
  m.resize_function(&request.stiffness, 3);
  EXPECT_EQ(request.stiffness.size(), 3u);
  m.resize_function(&request.stiffness, 0);
  EXPECT_TRUE(request.stiffness.empty());
  EXPECT_EQ(request.stiffness.capacity(), capacity);

  double value = 0.0;
  request.stiffness = {1.0, 2.5};
  m.fetch_function(&request.stiffness, 1, &value);
  EXPECT_EQ(value, 2.5);
  value = -7.0;
  m.assign_function(&request.stiffness, 0, &value);
  EXPECT_EQ(request.stiffness[0], -7.0);
}

TEST(CppVectorAccessors, BooleanVectorBitsAcrossWords)
{
  talvoren_protocol::srv::ExecuteLocalCleaning_Request request;
  const MessageMember & m = entry("talvoren_protocol__srv__ExecuteLocalCleaning_Request", "force_flags");
  EXPECT_EQ(m.get_function, nullptr);
  EXPECT_EQ(m.get_const_function, nullptr);
  request.force_flags = {true, false, true};
  // Growing from 3 to 130 elements keeps the first three values and adds false for the rest.
  // Positions 64, 100 and 129 lie beyond the first 64 elements.
  m.resize_function(&request.force_flags, 130);
  EXPECT_EQ(m.size_function(&request.force_flags), 130u);
  for (std::size_t i = 3; i < 130; ++i) {
    ASSERT_FALSE(request.force_flags[i]) << i;
  }
  const bool yes = true, no = false;
  m.assign_function(&request.force_flags, 64, &yes);
  m.assign_function(&request.force_flags, 129, &yes);
  m.assign_function(&request.force_flags, 0, &no);
  // The source is read as one byte: any non-zero byte sets the bit.
  const unsigned char two = 2;
  m.assign_function(&request.force_flags, 100, &two);
  for (std::size_t i = 0; i < 130; ++i) {
    const bool expected = i == 2 || i == 64 || i == 100 || i == 129;
    // fetched starts as the opposite of the expected value, so a fetch that wrote nothing would
    // fail the check.
    bool fetched = !expected;
    m.fetch_function(&request.force_flags, i, &fetched);
    ASSERT_EQ(fetched, expected) << i;
    unsigned char byte;
    // The fetched bool must be stored as the byte 1 or 0, even when it was set from the byte 2.
    std::memcpy(&byte, &fetched, 1);
    ASSERT_EQ(byte, expected ? 1 : 0);
  }
}

TEST(CppVectorAccessors, ResizeBeyondMaxSizeThrowsAndKeepsTheVector)
{
  talvoren_protocol::srv::ExecuteLocalCleaning_Request request;
  request.stiffness = {1.0, 2.0};
  request.force_flags = {true, false, true};
  struct Case
  {
    const char * member;
    std::size_t max_size;
    const char * text;
  };
  // The expected texts are the std::length_error messages that libstdc++ gives, so this test
  // depends on that library.
  const Case cases[] = {
    {"stiffness", request.stiffness.max_size(), "vector::_M_default_append"},
    {"force_flags", request.force_flags.max_size(), "vector<bool>::_M_fill_insert"},
  };
  for (const Case & c : cases) {
    const MessageMember & m = entry("talvoren_protocol__srv__ExecuteLocalCleaning_Request", c.member);
    // The vector's address is derived from the table's offset, as a caller holding only the object
    // would derive it.
    void * vector = reinterpret_cast<unsigned char *>(&request) + m.offset_;
    try {
      // max_size() + 1 must throw before the vector changes. Both vectors are compared with their
      // old contents after the loop.
      m.resize_function(vector, c.max_size + 1);
      ADD_FAILURE() << c.member << ": no exception";
    } catch (const std::length_error & e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  EXPECT_EQ(request.stiffness, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(request.force_flags, (std::vector<bool>{true, false, true}));
}

TEST(CppVectorAccessors, SmallElementKinds)
{
  talvoren_protocol::msg::ObsCheckResult result;
  const MessageMember & m = entry("talvoren_protocol__msg__ObsCheckResult", "rear_check");
  // Resizing to 2 gives two zeros. Assigning index 1 must leave index 0 at 0, and the negative
  // 8-bit value must come back unchanged.
  m.resize_function(&result.rear_check, 2);
  const int8_t value = -5;
  m.assign_function(&result.rear_check, 1, &value);
  int8_t out = 0;
  m.fetch_function(&result.rear_check, 1, &out);
  EXPECT_EQ(out, -5);
  EXPECT_EQ(result.rear_check[0], 0);
}

}  // namespace
