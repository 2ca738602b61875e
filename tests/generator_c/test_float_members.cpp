// Comparison of floating point and boolean members, on a few structures
// where such a member sits at the start, in the middle (after strings,
// sequences and nested structures) and in an action structure: IEEE
// equality for float and double, the stored byte for booleans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "checked_test.h"
#include "structures.h"
#include "talvoren_protocol/action/planner.h"
#include "talvoren_protocol/msg/adjustment_posture.h"
#include "talvoren_protocol/msg/common_navigation.h"
#include "talvoren_protocol/msg/dect_objects2_d.h"
#include "talvoren_protocol/msg/point2_d.h"
#include "talvoren_protocol/msg/trash_info.h"

namespace {

// Tells store and load how to read the bytes at a member's offset; Bool members are written as a
// raw uint8_t.
enum class Kind { Float, Double, Bool };

// Ties a structure's registry name to one member's byte offset, so the test can write the member
// through untyped memory from the registry entry.
struct Member {
  const char * structure;
  const char * name;
  std::size_t offset;
  Kind kind;
};

// For example, MEMBER(msg, Point2D, x, Float) gives {"talvoren_protocol__msg__Point2D", "x",
// offsetof(talvoren_protocol__msg__Point2D, x), Kind::Float}; the string must equal an entry's
// c_name or find returns null.
#define MEMBER(kind, type, member, k) {"talvoren_protocol__" #kind "__" #type, #member, \
    offsetof(talvoren_protocol__ ## kind ## __ ## type, member), Kind::k}

const Member kMembers[] = {
  MEMBER(msg, AdjustmentPosture, x, Double),
  MEMBER(msg, AdjustmentPosture, y, Double),
  MEMBER(msg, AdjustmentPosture, theta, Double),
  MEMBER(msg, Point2D, x, Float),
  MEMBER(msg, Point2D, yaw, Float),
  MEMBER(msg, CommonNavigation, move_speed, Double),
  MEMBER(msg, DectObjects2D, infer_time, Float),
  MEMBER(msg, TrashInfo, is_transparent, Bool),
  MEMBER(action, Planner_Goal, goal_distance, Float),
  MEMBER(action, Planner_Goal, max_speed, Float),
  MEMBER(action, Planner_Goal, edge_flag, Bool),
};

template<class T>
void store(void * structure, std::size_t offset, T value)
{
  // memcpy writes through the raw pointer without a typed access to the structure.
  std::memcpy(static_cast<unsigned char *>(structure) + offset, &value, sizeof(value));
}

template<class T>
T load(const void * structure, std::size_t offset)
{
  T value;
  std::memcpy(&value, static_cast<const unsigned char *>(structure) + offset, sizeof(value));
  return value;
}

class FloatMembers : public CheckedTest {};

TEST_F(FloatMembers, IeeeEqualityAndStoredBooleans)
{
  for (const Member & m : kMembers) {
    SCOPED_TRACE(std::string(m.structure) + "." + m.name);
    const test_structure_entry * e = structures::find(m.structure);
    ASSERT_NE(e, nullptr);
    // Both objects come from create and only the member at m.offset is changed, so that member
    // alone decides are_equal.
    void * a = e->create();
    void * b = e->create();
    ASSERT_TRUE(a && b);
    if (m.kind == Kind::Bool) {
      store<uint8_t>(a, m.offset, 1);
      // 1 and 2 are both true as booleans, so an unequal result shows the stored byte is compared,
      // not its truth value.
      store<uint8_t>(b, m.offset, 2);
      EXPECT_FALSE(e->are_equal(a, b));
      store<uint8_t>(b, m.offset, 1);
      EXPECT_TRUE(e->are_equal(a, b));
    } else {
      auto set = [&](void * s, double v) {
          if (m.kind == Kind::Float) {
            store<float>(s, m.offset, static_cast<float>(v));
          } else {
            store<double>(s, m.offset, v);
          }
        };
      // signbit is needed because -0.0 == 0.0, so a comparison cannot tell which zero was copied.
      auto negative = [&](const void * s) {
          return m.kind == Kind::Float ? std::signbit(load<float>(s, m.offset)) :
                 std::signbit(load<double>(s, m.offset));
        };
      const double nan = std::numeric_limits<double>::quiet_NaN();
      set(a, nan);
      // NaN never equals itself, so even the same object compares unequal.
      EXPECT_FALSE(e->are_equal(a, a));
      EXPECT_FALSE(e->are_equal(a, b));
      EXPECT_FALSE(e->are_equal(b, a));
      set(b, nan);
      EXPECT_FALSE(e->are_equal(a, b));

      set(a, 0.0);
      set(b, -0.0);
      // IEEE equality treats +0.0 and -0.0 as equal, although their bytes differ.
      EXPECT_TRUE(e->are_equal(a, b));
      EXPECT_TRUE(e->are_equal(b, a));
      // __copy assigns the value itself, sign included
      EXPECT_TRUE(e->copy(b, a));
      // Only the value of b (-0.0) can make a's sign bit set here.
      EXPECT_TRUE(negative(a));
    }
    e->destroy(a);
    e->destroy(b);
  }
}

}  // namespace
