// Layout of the C structures: natural alignment, members in declaration
// order, nested structures, strings and sequence records by value. The
// expected offsets are worked out by hand from the member lists.
#include <gtest/gtest.h>

#include <cstddef>

#include "talvoren_protocol/action/planner.h"
#include "talvoren_protocol/msg/adjustment_posture.h"
#include "talvoren_protocol/msg/common_navigation.h"
#include "talvoren_protocol/msg/covered_points.h"
#include "talvoren_protocol/msg/dect_objects2_d.h"
#include "talvoren_protocol/msg/point2_d.h"
#include "talvoren_protocol/msg/trash.h"
#include "talvoren_protocol/msg/trash_info.h"
#include "talvoren_protocol/srv/trash_cloud.h"

namespace {

TEST(Layout, SizesOfMessages)
{
  // header 32, objects 24, img 96 (header 32, height/width 8, encoding 24,
  // is_bigendian + step 8, data 24), infer_time 4 + 4 padding
  EXPECT_EQ(sizeof(talvoren_protocol__msg__DectObjects2D), 160u);
  // img 96, x/y 8, three uint8 + 5 padding, two poses of 56, a point of 24
  EXPECT_EQ(sizeof(talvoren_protocol__msg__Trash), 248u);
  EXPECT_EQ(sizeof(talvoren_protocol__msg__CommonNavigation), 48u);
  EXPECT_EQ(sizeof(talvoren_protocol__msg__AdjustmentPosture), 32u);
  EXPECT_EQ(sizeof(talvoren_protocol__msg__Point2D), 12u);
  EXPECT_EQ(sizeof(talvoren_protocol__msg__CoveredPoints), 48u);
  EXPECT_EQ(sizeof(talvoren_protocol__msg__TrashInfo), 200u);
  EXPECT_EQ(sizeof(talvoren_protocol__srv__TrashCloud_Request), 1u);
}

TEST(Layout, OffsetsOfMessageMembers)
{
  EXPECT_EQ(offsetof(talvoren_protocol__msg__DectObjects2D, objects), 32u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__DectObjects2D, img), 56u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__DectObjects2D, infer_time), 152u);

  EXPECT_EQ(offsetof(talvoren_protocol__msg__Trash, x), 96u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__Trash, type), 104u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__Trash, mainaxis_type), 106u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__Trash, grab_pose), 112u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__Trash, obb_pose), 168u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__Trash, obb_size), 224u);

  EXPECT_EQ(offsetof(talvoren_protocol__msg__CommonNavigation, move_speed), 32u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__CommonNavigation, move_mode), 40u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__CommonNavigation, work_mode), 44u);

  EXPECT_EQ(offsetof(talvoren_protocol__msg__AdjustmentPosture, flag), 4u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__AdjustmentPosture, x), 8u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__AdjustmentPosture, theta), 24u);

  EXPECT_EQ(offsetof(talvoren_protocol__msg__CoveredPoints, covered_points), 8u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__CoveredPoints, remaining_area), 32u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__CoveredPoints, remaining_time), 40u);

  EXPECT_EQ(offsetof(talvoren_protocol__msg__TrashInfo, is_transparent), 3u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__TrashInfo, map_pose), 8u);
  EXPECT_EQ(offsetof(talvoren_protocol__msg__TrashInfo, obb_size), 176u);
}

TEST(Layout, SequenceRecords)
{
  using Sequence = talvoren_protocol__msg__Point2D__Sequence;
  EXPECT_EQ(sizeof(Sequence), 24u);
  EXPECT_EQ(offsetof(Sequence, data), 0u);
  EXPECT_EQ(offsetof(Sequence, size), 8u);
  EXPECT_EQ(offsetof(Sequence, capacity), 16u);
}

TEST(Layout, ActionStructures)
{
  // action_id, run_mode, vel (Twist, 48) at 8, four sequences from 56,
  // goal_distance at 152, ..., lift_inner_frame (Polygon) at 176,
  // recommand_work_points at 200, arm_expand at 224, two strings from 232,
  // cabin_map_transform (TransformStamped, 112) at 280, vertexs at 392.
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_Goal, vel), 8u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_Goal, covered_points), 128u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_Goal, goal_distance), 152u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_Goal, edge_flag), 160u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_Goal, lift_inner_frame), 176u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_Goal, arm_expand), 224u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_Goal, cabin_uuid), 232u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_Goal, cabin_map_transform), 280u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_Goal, vertexs), 392u);
  EXPECT_EQ(sizeof(talvoren_protocol__action__Planner_Goal), 416u);

  // The wrappers: a UUID is 16 bytes of alignment 1, a Time 8 of alignment 4.
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_SendGoal_Request, goal), 16u);
  EXPECT_EQ(sizeof(talvoren_protocol__action__Planner_SendGoal_Request), 432u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_SendGoal_Response, stamp), 4u);
  EXPECT_EQ(sizeof(talvoren_protocol__action__Planner_SendGoal_Response), 12u);
  EXPECT_EQ(sizeof(talvoren_protocol__action__Planner_GetResult_Request), 16u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_GetResult_Response, result), 8u);
  // feedback: current_pose (PoseStamped, 88), index 4, 4 padding
  EXPECT_EQ(sizeof(talvoren_protocol__action__Planner_Feedback), 96u);
  EXPECT_EQ(offsetof(talvoren_protocol__action__Planner_FeedbackMessage, feedback), 16u);
  EXPECT_EQ(sizeof(talvoren_protocol__action__Planner_FeedbackMessage), 112u);
}

}  // namespace
