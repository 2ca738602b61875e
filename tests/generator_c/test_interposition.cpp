// Every call from one exported function to another goes through the dynamic
// symbol table, so a definition in the executable replaces the library's
// everywhere. This executable replaces functions of the package's library
// (Point2D's __init, __fini and __copy) and of rosidl_runtime_c (the string
// functions); the replacements record their calls, can be told to fail,
// and otherwise forward to the library's definition.
//
// The failures they inject also drive the element and member failure paths
// of the structure and sequence functions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rosidl_runtime_c/string_functions.h"
#include "talvoren_protocol/msg/arm_controller_state.h"
#include "talvoren_protocol/msg/covered_points.h"
#include "talvoren_protocol/msg/point2_d.h"
#include "talvoren_protocol/msg/task_and_map_id.h"

namespace {

// What a replaced function saw, and when it is to fail.
struct Hook {
  int calls = 0;
  int fail_at_call = -1;  // index of the call that returns false
  std::vector<const void *> arguments;

  void reset(int fail = -1)
  {
    calls = 0;
    fail_at_call = fail;
    arguments.clear();
  }
  // Records one call; true when this call is to fail.
  bool record(const void * argument)
  {
    arguments.push_back(argument);
    return calls++ == fail_at_call;
  }
};

Hook point_init, point_fini, point_copy;
Hook string_init, string_fini, string_copy, string_are_equal;

template<class F>
F next_definition(const char * name)
{
  void * p = dlsym(RTLD_NEXT, name);
  if (!p) {
    std::abort();
  }
  return reinterpret_cast<F>(p);
}

}  // namespace

extern "C" {

bool talvoren_protocol__msg__Point2D__init(talvoren_protocol__msg__Point2D * msg)
{
  static auto real = next_definition<bool (*)(talvoren_protocol__msg__Point2D *)>(
    "talvoren_protocol__msg__Point2D__init");
  return point_init.record(msg) ? false : real(msg);
}

void talvoren_protocol__msg__Point2D__fini(talvoren_protocol__msg__Point2D * msg)
{
  static auto real = next_definition<void (*)(talvoren_protocol__msg__Point2D *)>(
    "talvoren_protocol__msg__Point2D__fini");
  point_fini.record(msg);
  real(msg);
}

bool talvoren_protocol__msg__Point2D__copy(
  const talvoren_protocol__msg__Point2D * input, talvoren_protocol__msg__Point2D * output)
{
  static auto real = next_definition<bool (*)(const talvoren_protocol__msg__Point2D *,
      talvoren_protocol__msg__Point2D *)>("talvoren_protocol__msg__Point2D__copy");
  return point_copy.record(output) ? false : real(input, output);
}

bool rosidl_runtime_c__String__init(rosidl_runtime_c__String * str)
{
  static auto real = next_definition<bool (*)(rosidl_runtime_c__String *)>(
    "rosidl_runtime_c__String__init");
  return string_init.record(str) ? false : real(str);
}

void rosidl_runtime_c__String__fini(rosidl_runtime_c__String * str)
{
  static auto real = next_definition<void (*)(rosidl_runtime_c__String *)>(
    "rosidl_runtime_c__String__fini");
  string_fini.record(str);
  real(str);
}

bool rosidl_runtime_c__String__copy(
  const rosidl_runtime_c__String * input, rosidl_runtime_c__String * output)
{
  static auto real = next_definition<bool (*)(const rosidl_runtime_c__String *,
      rosidl_runtime_c__String *)>("rosidl_runtime_c__String__copy");
  return string_copy.record(output) ? false : real(input, output);
}

bool rosidl_runtime_c__String__are_equal(
  const rosidl_runtime_c__String * lhs, const rosidl_runtime_c__String * rhs)
{
  static auto real = next_definition<bool (*)(const rosidl_runtime_c__String *,
      const rosidl_runtime_c__String *)>("rosidl_runtime_c__String__are_equal");
  string_are_equal.record(lhs);
  return real(lhs, rhs);
}

}  // extern "C"

namespace {

class Interposition : public ::testing::Test {
 protected:
  void SetUp() override
  {
    for (Hook * h : {&point_init, &point_fini, &point_copy, &string_init, &string_fini,
        &string_copy, &string_are_equal})
    {
      h->reset();
    }
  }
};

using Points = talvoren_protocol__msg__Point2D__Sequence;

std::string text(const rosidl_runtime_c__String & s) {return s.data ? s.data : "";}

TEST_F(Interposition, PackageFunctionsReachTheReplacement)
{
  auto * point = talvoren_protocol__msg__Point2D__create();
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point_init.arguments, std::vector<const void *>{point});
  talvoren_protocol__msg__Point2D__destroy(point);
  EXPECT_EQ(point_fini.arguments, std::vector<const void *>{point});

  Points s{nullptr, 0, 0};
  ASSERT_TRUE(talvoren_protocol__msg__Point2D__Sequence__init(&s, 3));
  EXPECT_EQ(point_init.calls, 4);

  // from another structure's __copy, through the sequence copy
  auto * a = talvoren_protocol__msg__CoveredPoints__create();
  auto * b = talvoren_protocol__msg__CoveredPoints__create();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(talvoren_protocol__msg__Point2D__Sequence__copy(&s, &a->covered_points));
  EXPECT_EQ(point_copy.calls, 3);
  ASSERT_TRUE(talvoren_protocol__msg__CoveredPoints__copy(a, b));
  EXPECT_EQ(point_copy.calls, 6);
  EXPECT_EQ(point_copy.arguments.back(), &b->covered_points.data[2]);
  talvoren_protocol__msg__CoveredPoints__destroy(a);
  talvoren_protocol__msg__CoveredPoints__destroy(b);
  talvoren_protocol__msg__Point2D__Sequence__fini(&s);
}

TEST_F(Interposition, RuntimeFunctionsReachTheReplacement)
{
  talvoren_protocol__msg__TaskAndMapId msg;
  ASSERT_TRUE(talvoren_protocol__msg__TaskAndMapId__init(&msg));
  // the header's frame_id (from the std_msgs library), then the three strings
  EXPECT_EQ(string_init.arguments, (std::vector<const void *>{
    &msg.header.frame_id, &msg.task_id, &msg.map_id, &msg.sub_task_id}));
  talvoren_protocol__msg__TaskAndMapId__fini(&msg);
  EXPECT_EQ(string_fini.arguments, (std::vector<const void *>{
    &msg.header.frame_id, &msg.task_id, &msg.map_id, &msg.sub_task_id}));
}

// The third member fails: the first two are finalized again, in
// declaration order; the failing and later members keep their bytes.
TEST_F(Interposition, FailedInitFinalizesOnlyWhatItInitialized)
{
  talvoren_protocol__msg__TaskAndMapId msg;
  std::memset(&msg, 0x5C, sizeof(msg));
  string_init.reset(2);  // the third string: map_id
  EXPECT_FALSE(talvoren_protocol__msg__TaskAndMapId__init(&msg));
  EXPECT_EQ(string_fini.arguments, (std::vector<const void *>{&msg.header.frame_id, &msg.task_id}));
  const unsigned char * tail = reinterpret_cast<const unsigned char *>(&msg.map_id);
  const std::size_t tail_size = sizeof(msg) - offsetof(talvoren_protocol__msg__TaskAndMapId, map_id);
  for (std::size_t i = 0; i < tail_size; ++i) {
    ASSERT_EQ(tail[i], 0x5C) << "byte " << i << " after the failing member";
  }
}

// A member copy fails: earlier members are copied, the later ones keep
// their values; primitives after a failing sequence are not assigned.
TEST_F(Interposition, FailedCopyStopsAtTheFailingMember)
{
  talvoren_protocol__msg__TaskAndMapId in, out;
  ASSERT_TRUE(talvoren_protocol__msg__TaskAndMapId__init(&in));
  ASSERT_TRUE(talvoren_protocol__msg__TaskAndMapId__init(&out));
  const char * const source[] = {"frame", "task", "map", "sub"};
  const char * const previous[] = {"f0", "t0", "m0", "s0"};
  rosidl_runtime_c__String * in_strings[] = {&in.header.frame_id, &in.task_id, &in.map_id,
    &in.sub_task_id};
  rosidl_runtime_c__String * out_strings[] = {&out.header.frame_id, &out.task_id, &out.map_id,
    &out.sub_task_id};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(rosidl_runtime_c__String__assign(in_strings[i], source[i]));
    ASSERT_TRUE(rosidl_runtime_c__String__assign(out_strings[i], previous[i]));
  }
  string_copy.reset(2);  // map_id
  EXPECT_FALSE(talvoren_protocol__msg__TaskAndMapId__copy(&in, &out));
  EXPECT_EQ(text(out.header.frame_id), "frame");
  EXPECT_EQ(text(out.task_id), "task");
  EXPECT_EQ(text(out.map_id), "m0");
  EXPECT_EQ(text(out.sub_task_id), "s0");
  talvoren_protocol__msg__TaskAndMapId__fini(&in);
  talvoren_protocol__msg__TaskAndMapId__fini(&out);

  auto * a = talvoren_protocol__msg__CoveredPoints__create();
  auto * b = talvoren_protocol__msg__CoveredPoints__create();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(talvoren_protocol__msg__Point2D__Sequence__init(&a->covered_points, 2));
  a->action_id = 7;
  a->remaining_area = 1.5;
  a->remaining_time = 9;
  point_copy.reset(1);
  EXPECT_FALSE(talvoren_protocol__msg__CoveredPoints__copy(a, b));
  EXPECT_EQ(b->action_id, 7);
  EXPECT_EQ(b->covered_points.size, 2u);  // the sequence's size is set before its elements
  EXPECT_EQ(b->remaining_area, 0.0);
  EXPECT_EQ(b->remaining_time, 0);
  talvoren_protocol__msg__CoveredPoints__destroy(a);
  talvoren_protocol__msg__CoveredPoints__destroy(b);
}

TEST_F(Interposition, AreEqualStopsAtTheFirstDifference)
{
  talvoren_protocol__msg__ArmControllerState a, b;
  ASSERT_TRUE(talvoren_protocol__msg__ArmControllerState__init(&a));
  ASSERT_TRUE(talvoren_protocol__msg__ArmControllerState__init(&b));
  a.state_id = 1;
  b.state_id = 2;
  a.error_code = b.error_code = 0;
  a.force_ctrl_error = b.force_ctrl_error = 0.0f;
  EXPECT_FALSE(talvoren_protocol__msg__ArmControllerState__are_equal(&a, &b));
  EXPECT_EQ(string_are_equal.calls, 0);
  b.state_id = 1;
  EXPECT_TRUE(talvoren_protocol__msg__ArmControllerState__are_equal(&a, &b));
  EXPECT_EQ(string_are_equal.arguments, std::vector<const void *>{&a.state_name});
  talvoren_protocol__msg__ArmControllerState__fini(&a);
  talvoren_protocol__msg__ArmControllerState__fini(&b);
}

// Element 2 of 4 fails: elements 1 and 0 are finalized, in that order, and
// the record is not written.
TEST_F(Interposition, FailedElementInitInSequenceInit)
{
  Points s{reinterpret_cast<talvoren_protocol__msg__Point2D *>(0x5C), 5, 6};
  point_init.reset(2);
  EXPECT_FALSE(talvoren_protocol__msg__Point2D__Sequence__init(&s, 4));
  ASSERT_EQ(point_init.arguments.size(), 3u);
  const auto * data = static_cast<const talvoren_protocol__msg__Point2D *>(point_init.arguments[0]);
  EXPECT_EQ(point_fini.arguments, (std::vector<const void *>{&data[1], &data[0]}));
  EXPECT_EQ(s.data, reinterpret_cast<talvoren_protocol__msg__Point2D *>(0x5C));
  EXPECT_EQ(s.size, 5u);
  EXPECT_EQ(s.capacity, 6u);
}

// A growth whose element __init fails: into an empty destination the new
// array is released and the record stays {null, 0, 0}; into a destination
// with elements, its size, capacity and elements are kept.
TEST_F(Interposition, FailedElementInitInSequenceCopyGrowth)
{
  Points source{nullptr, 0, 0};
  ASSERT_TRUE(talvoren_protocol__msg__Point2D__Sequence__init(&source, 4));
  for (std::size_t i = 0; i < 4; ++i) {
    source.data[i].x = static_cast<float>(i + 1);
  }

  Points empty{nullptr, 0, 0};
  point_init.reset(1);  // the second new element
  point_fini.reset();
  EXPECT_FALSE(talvoren_protocol__msg__Point2D__Sequence__copy(&source, &empty));
  ASSERT_EQ(point_init.arguments.size(), 2u);
  EXPECT_EQ(point_fini.arguments, std::vector<const void *>{point_init.arguments[0]});
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.size, 0u);
  EXPECT_EQ(empty.capacity, 0u);

  Points two{nullptr, 0, 0};
  point_init.reset();
  ASSERT_TRUE(talvoren_protocol__msg__Point2D__Sequence__init(&two, 2));
  two.size = 1;
  two.data[0].x = 10;
  two.data[1].x = 20;
  point_init.reset(1);  // new elements 2 and 3: element 3 fails
  point_fini.reset();
  EXPECT_FALSE(talvoren_protocol__msg__Point2D__Sequence__copy(&source, &two));
  ASSERT_EQ(point_init.arguments.size(), 2u);
  EXPECT_EQ(point_init.arguments[0], &two.data[2]);
  EXPECT_EQ(point_fini.arguments, std::vector<const void *>{&two.data[2]});
  EXPECT_EQ(two.size, 1u);
  EXPECT_EQ(two.capacity, 2u);
  EXPECT_EQ(two.data[0].x, 10);
  EXPECT_EQ(two.data[1].x, 20);

  // an element copy fails after the growth: the size is already the source's
  point_init.reset();
  point_copy.reset(2);
  EXPECT_FALSE(talvoren_protocol__msg__Point2D__Sequence__copy(&source, &two));
  EXPECT_EQ(two.size, 4u);
  EXPECT_EQ(two.capacity, 4u);
  EXPECT_EQ(two.data[0].x, 1);
  EXPECT_EQ(two.data[1].x, 2);
  EXPECT_EQ(two.data[2].x, 0);  // cleared and initialized, never copied into
  EXPECT_EQ(two.data[3].x, 0);

  point_fini.reset();
  talvoren_protocol__msg__Point2D__Sequence__fini(&two);
  EXPECT_EQ(point_fini.arguments.size(), 4u);
  talvoren_protocol__msg__Point2D__Sequence__fini(&source);
}

}  // namespace
