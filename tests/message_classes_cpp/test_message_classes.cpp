// The C++ message classes: the sizes and offsets every C++ consumer of the
// package relies on, and what the constructor writes in each
// initialization mode (checked on memory filled with 0xAB beforehand).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "geometry_msgs/msg/pose_with_covariance_stamped.hpp"
#include "geometry_msgs/msg/transform_stamped.hpp"
#include "geometry_msgs/msg/twist.hpp"
#include "nav_msgs/msg/path.hpp"
#include "sensor_msgs/msg/image.hpp"
#include "sensor_msgs/msg/point_cloud2.hpp"
#include "std_msgs/msg/bool.hpp"
#include "std_msgs/msg/empty.hpp"
#include "std_msgs/msg/float64_multi_array.hpp"
#include "std_msgs/msg/string.hpp"
#include "talvoren_protocol/action/planner.hpp"
#include "talvoren_protocol/msg/adjustment_posture.hpp"
#include "talvoren_protocol/msg/dect_objects2_d.hpp"
#include "talvoren_protocol/msg/object.hpp"
#include "talvoren_protocol/msg/task_and_map_id.hpp"
#include "talvoren_protocol/srv/execute_local_cleaning.hpp"
#include "talvoren_protocol/srv/robot_base_param_get.hpp"
#include "trajectory_msgs/msg/joint_trajectory.hpp"
#include "trajectory_msgs/msg/multi_dof_joint_trajectory.hpp"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

using rosidl_runtime_cpp::MessageInitialization;

// Sizes of the foreign classes the package holds by value.
static_assert(sizeof(builtin_interfaces::msg::Time) == 8 && alignof(builtin_interfaces::msg::Time) == 4);
static_assert(sizeof(builtin_interfaces::msg::Duration) == 8);
static_assert(sizeof(unique_identifier_msgs::msg::UUID) == 16 && alignof(unique_identifier_msgs::msg::UUID) == 1);
static_assert(sizeof(std_msgs::msg::Bool) == 1 && sizeof(std_msgs::msg::Empty) == 1);
static_assert(sizeof(std_msgs::msg::Header) == 40);
static_assert(sizeof(std_msgs::msg::String) == 32);
static_assert(sizeof(std_msgs::msg::Float64MultiArray) == 56);
static_assert(sizeof(geometry_msgs::msg::Point) == 24);
static_assert(sizeof(geometry_msgs::msg::Polygon) == 24);
static_assert(sizeof(geometry_msgs::msg::Pose) == 56);
static_assert(sizeof(geometry_msgs::msg::Twist) == 48);
static_assert(sizeof(geometry_msgs::msg::PoseStamped) == 96);
static_assert(sizeof(geometry_msgs::msg::TransformStamped) == 128);
static_assert(sizeof(geometry_msgs::msg::PoseWithCovarianceStamped) == 384);
static_assert(sizeof(nav_msgs::msg::Path) == 64);
static_assert(sizeof(sensor_msgs::msg::Image) == 112);
static_assert(sizeof(sensor_msgs::msg::PointCloud2) == 120);
static_assert(sizeof(trajectory_msgs::msg::JointTrajectory) == 88);
static_assert(sizeof(trajectory_msgs::msg::MultiDOFJointTrajectory) == 88);
static_assert(sizeof(trajectory_msgs::msg::JointTrajectoryPoint) == 104);
static_assert(sizeof(trajectory_msgs::msg::MultiDOFJointTrajectoryPoint) == 80);

// Layout figures of the package's own classes.
using talvoren_protocol::msg::AdjustmentPosture;
using talvoren_protocol::msg::DectObjects2D;
using talvoren_protocol::srv::ExecuteLocalCleaning_Request;
using talvoren_protocol::action::Planner_SendGoal_Request;
using talvoren_protocol::action::Planner_SendGoal_Response;
// The C++ header is 40 bytes: an 8-byte Time plus a 32-byte std_msgs String. That is 8 more than
// the C header of 32, so every later member sits 8 bytes further on. img follows the 24-byte
// objects vector at 40 + 24 = 64 and spans 112 bytes to 176. infer_time then takes 4 bytes, plus 4
// padding, for 184.
static_assert(offsetof(DectObjects2D, header) == 0 && offsetof(DectObjects2D, objects) == 40 &&
              offsetof(DectObjects2D, img) == 64 && offsetof(DectObjects2D, infer_time) == 176 &&
              sizeof(DectObjects2D) == 184);
static_assert(offsetof(ExecuteLocalCleaning_Request, force_flags) == 104 &&
              offsetof(ExecuteLocalCleaning_Request, stiffness) == 144 &&
              sizeof(ExecuteLocalCleaning_Request) == 264);
// The 16-byte UUID has alignment 1, and the goal follows it directly at 16. The goal class
// therefore takes 464 - 16 = 448 bytes, against 416 for the C goal.
static_assert(offsetof(Planner_SendGoal_Request, goal_id) == 0 && offsetof(Planner_SendGoal_Request, goal) == 16 &&
              sizeof(Planner_SendGoal_Request) == 464);
// A Time has alignment 4, so stamp lands at 4 after the leading member and its padding. With 8
// bytes of Time the total is 12, as in the C structure.
static_assert(offsetof(Planner_SendGoal_Response, stamp) == 4 && sizeof(Planner_SendGoal_Response) == 12);
// AdjustmentPosture holds only numbers, so its C++ offsets and size equal the C figures of its
// layout test.
static_assert(offsetof(AdjustmentPosture, theta) == 24 && sizeof(AdjustmentPosture) == 32);
// A definition without fields becomes one uint8 member, so the class is 1 byte in C and in C++
// alike.
static_assert(sizeof(talvoren_protocol::srv::RobotBaseParamGet_Request) == 1);

// Moving and destroying never throw, so a growing vector of messages moves
// its elements instead of copying them.
static_assert(std::is_nothrow_move_constructible_v<DectObjects2D> &&
              std::is_nothrow_destructible_v<DectObjects2D>);
static_assert(std::is_nothrow_move_constructible_v<ExecuteLocalCleaning_Request> &&
              std::is_nothrow_destructible_v<ExecuteLocalCleaning_Request>);
static_assert(std::is_nothrow_move_constructible_v<Planner_SendGoal_Request> &&
              std::is_nothrow_destructible_v<Planner_SendGoal_Request>);
// This class holds a 36-double covariance by value inside its 384 bytes, and moving it must still
// not throw.
static_assert(std::is_nothrow_move_constructible_v<geometry_msgs::msg::PoseWithCovarianceStamped>);

// The service and action types name their structures.
static_assert(std::is_same_v<talvoren_protocol::srv::ExecuteLocalCleaning::Request, ExecuteLocalCleaning_Request>);
static_assert(std::is_same_v<talvoren_protocol::action::Planner_SendGoal::Request, Planner_SendGoal_Request>);
// An action's Impl names the services the action server answers, and these must be the generated
// and the shared cancel types.
static_assert(std::is_same_v<talvoren_protocol::action::Planner::Impl::GetResultService,
                             talvoren_protocol::action::Planner_GetResult>);
static_assert(std::is_same_v<talvoren_protocol::action::Planner::Impl::CancelGoalService,
                             action_msgs::srv::CancelGoal>);

// A buffer of the class's size filled with 0xAB, and the class built in it.
template <class T>
struct Filled {
  // The alignment lets placement new build a T at the start of the buffer, whatever T's alignment
  // is.
  alignas(T) unsigned char bytes[sizeof(T)];
  T* msg;
  explicit Filled(MessageInitialization mode) {
    // Filling before construction is what lets untouched() tell which bytes the constructor in the
    // given mode left alone.
    std::memset(bytes, 0xAB, sizeof bytes);
    // The object lives in the raw buffer, so it is never deleted, only destroyed explicitly in
    // ~Filled.
    msg = new (bytes) T(mode);
  }
  ~Filled() { msg->~T(); }
  template <class M>
  bool untouched(const M& member) const {
    // Every byte of the member is checked, padding included. A member passes only if the
    // constructor wrote none of its bytes, or wrote 0xAB back.
    const auto* p = reinterpret_cast<const unsigned char*>(&member);
    for (std::size_t i = 0; i < sizeof(M); ++i)
      if (p[i] != 0xAB) return false;
    return true;
  }
};

TEST(MessageClasses, ObjectInEveryMode) {
  using talvoren_protocol::msg::Object;
  // ALL and ZERO both clear every number. They differ only where a default exists: ALL sets
  // orientation.w to 1.0, while ZERO leaves it 0.
  const MessageInitialization all_modes[] = {MessageInitialization::ALL, MessageInitialization::ZERO};
  for (auto mode : all_modes) {
    Filled<Object> f(mode);
    const Object& o = *f.msg;
    EXPECT_EQ(o.pose.position.x, 0.0);
    EXPECT_EQ(o.pose.orientation.z, 0.0);
    EXPECT_EQ(o.pose.orientation.w, mode == MessageInitialization::ALL ? 1.0 : 0.0);
    EXPECT_EQ(o.box_2d_max_y, 0.0);
    EXPECT_EQ(o.cls, 0);
    EXPECT_EQ(o.height, 0.0);
    // Containers are built by their own constructors, so they start empty in every mode, even on
    // 0xAB memory.
    EXPECT_TRUE(o.polygon.points.empty());
    EXPECT_TRUE(o.features.empty());
  }
  {
    // DEFAULTS_ONLY writes just the members that carry defaults, here the orientation (x 0, w 1).
    // position, box_2d_min_x, cls and height keep their 0xAB bytes.
    Filled<Object> f(MessageInitialization::DEFAULTS_ONLY);
    const Object& o = *f.msg;
    EXPECT_EQ(o.pose.orientation.x, 0.0);
    EXPECT_EQ(o.pose.orientation.w, 1.0);
    EXPECT_TRUE(f.untouched(o.pose.position));
    EXPECT_TRUE(f.untouched(o.box_2d_min_x));
    EXPECT_TRUE(f.untouched(o.cls));
    EXPECT_TRUE(f.untouched(o.height));
    EXPECT_TRUE(o.features.empty());
  }
  {
    Filled<Object> f(MessageInitialization::SKIP);
    EXPECT_TRUE(f.untouched(f.msg->pose.orientation));
    EXPECT_TRUE(f.untouched(f.msg->cls));
    EXPECT_TRUE(f.msg->polygon.points.empty());
  }
}

TEST(MessageClasses, SkipWritesNothingIntoPlainNumbers) {
  // SKIP on a class of plain numbers writes no byte at all, padding included, so the whole object
  // still reads 0xAB.
  Filled<AdjustmentPosture> f(MessageInitialization::SKIP);
  EXPECT_TRUE(f.untouched(*f.msg));
}

TEST(MessageClasses, StringsAndStampsOfNestedHeaders) {
  using talvoren_protocol::msg::TaskAndMapId;
  // Strings are built empty in all four modes. The Time in the header has no defaults, so only ALL
  // and ZERO zero it.
  for (auto mode : {MessageInitialization::ALL, MessageInitialization::ZERO, MessageInitialization::SKIP,
                    MessageInitialization::DEFAULTS_ONLY}) {
    Filled<TaskAndMapId> f(mode);
    EXPECT_TRUE(f.msg->header.frame_id.empty());
    EXPECT_TRUE(f.msg->task_id.empty() && f.msg->map_id.empty() && f.msg->sub_task_id.empty());
    const bool zeroed = mode == MessageInitialization::ALL || mode == MessageInitialization::ZERO;
    // Together with the next check this is an if-and-only-if. In the zeroing modes the stamp is 0.
    // In SKIP and DEFAULTS_ONLY all 8 bytes stay 0xAB.
    EXPECT_EQ(zeroed, f.msg->header.stamp.sec == 0 && f.msg->header.stamp.nanosec == 0u);
    EXPECT_EQ(!zeroed, f.untouched(f.msg->header.stamp));
  }
}

TEST(MessageClasses, FixedArraysAndPlaceholder) {
  for (auto mode : {MessageInitialization::ALL, MessageInitialization::ZERO, MessageInitialization::SKIP,
                    MessageInitialization::DEFAULTS_ONLY}) {
    const bool zeroed = mode == MessageInitialization::ALL || mode == MessageInitialization::ZERO;
    Filled<Planner_SendGoal_Request> goal(mode);
    // A fixed array such as the 16-byte uuid is written element by element in the zeroing modes
    // only, and otherwise keeps 0xAB.
    for (auto byte : goal.msg->goal_id.uuid) EXPECT_EQ(byte, zeroed ? 0 : 0xAB);
    Filled<geometry_msgs::msg::PoseWithCovarianceStamped> pose(mode);
    // Index 35 is the last of the 36 covariance doubles. In the non-zeroing modes it holds 0xAB
    // bytes, which are not 0.0, so this check and the untouched one agree.
    EXPECT_EQ(zeroed, pose.msg->pose.covariance[35] == 0.0);
    EXPECT_EQ(!zeroed, pose.untouched(pose.msg->pose.covariance));
    Filled<talvoren_protocol::srv::RobotBaseParamGet_Request> empty(mode);
    // The placeholder member follows the same rule as any uint8: 0 when zeroed, the fill byte
    // otherwise.
    EXPECT_EQ(empty.msg->structure_needs_at_least_one_member, zeroed ? 0 : 0xAB);
  }
}

TEST(MessageClasses, CopyMoveAndCompare) {
  ExecuteLocalCleaning_Request a;
  a.force_flags = {true, false, true};
  // A string longer than the small-string buffer lives in its own allocation. Copying and moving
  // then have to duplicate or transfer that memory.
  a.tool_type = "mop with a name longer than the small string buffer";
  a.stiffness = {1.5, 2.5};
  ExecuteLocalCleaning_Request b = a;
  EXPECT_EQ(a, b);
  // b is a deep copy. Changing its flag leaves a alone, so the two now differ.
  b.force_flags[1] = true;
  EXPECT_NE(a, b);
  // The moved-to object carries b's changed flag and the same tool name as a.
  ExecuteLocalCleaning_Request c = std::move(b);
  EXPECT_EQ(c.tool_type, a.tool_type);
  EXPECT_TRUE(c.force_flags[1]);
  // The default constructor zeroes the number; vel_scale is expected at 0.0.
  EXPECT_EQ(ExecuteLocalCleaning_Request().vel_scale, 0.0);
}

}  // namespace
