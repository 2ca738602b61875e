// This executable replaces some of the library's exported functions. The
// library's load-time initializer and its callbacks reach exported
// functions through the dynamic symbol table, so they call these instead:
// the recorded getter calls show the order in which the initializer walks
// the interface files (the reverse of the package's listing order) and the
// service records keep what the replacements returned; the record's entry
// points and the functions of enclosing structures reach the replaced CDR
// functions of a structure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpp_cdr_support.hpp"
#include "talvoren_protocol/msg/detail/covered_points__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/motor_command__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/msg/detail/water_supply__rosidl_typesupport_fastrtps_cpp.hpp"
#include "typed_cdr.hpp"

namespace {

// Filled while the library loads, before main: plain static storage only.
const char * g_calls[64];
int g_call_count = 0;

int g_point_writes = 0;
int g_point_reads = 0;
int g_point_sizes = 0;
int g_motor_command_max = 0;

}  // namespace

#define REPLACE_GETTER(KIND, NAME) \
  static rosidl_message_type_support_t replaced_ ## NAME; \
  extern "C" const rosidl_message_type_support_t * \
  rosidl_typesupport_fastrtps_cpp__get_message_type_support_handle__talvoren_protocol__ ## KIND ## __ ## NAME() \
  { \
    if (g_call_count < 64) {g_calls[g_call_count++] = #NAME;} \
    return &replaced_ ## NAME; \
  }

#define REPLACE_SERVICE(KIND, NAME) REPLACE_GETTER(KIND, NAME ## _Request) REPLACE_GETTER(KIND, NAME ## _Response)

REPLACE_SERVICE(srv, Speak)
REPLACE_SERVICE(srv, CloudInfer)
REPLACE_SERVICE(action, Planner_SendGoal)
REPLACE_SERVICE(action, Planner_GetResult)
REPLACE_SERVICE(srv, RobotCommon)
REPLACE_SERVICE(action, ArmTask_SendGoal)
REPLACE_SERVICE(action, ArmTask_GetResult)
REPLACE_SERVICE(srv, ArmPlace)
REPLACE_SERVICE(action, SpotCleaning_SendGoal)
REPLACE_SERVICE(action, SpotCleaning_GetResult)
REPLACE_SERVICE(srv, EmergencyControl)
REPLACE_SERVICE(srv, ForceSensorControl)

// Point2D's CDR functions and MotorCommand's maximum size, replaced: each
// counts its calls and does something the library's own never does.
namespace talvoren_protocol::msg::typesupport_fastrtps_cpp
{

bool cdr_serialize(const talvoren_protocol::msg::Point2D &, eprosima::fastcdr::Cdr & cdr)
{
  ++g_point_writes;
  cdr.serialize('P');
  return true;
}

bool cdr_deserialize(eprosima::fastcdr::Cdr & cdr, talvoren_protocol::msg::Point2D & message)
{
  ++g_point_reads;
  char marker = 0;
  cdr.deserialize(marker);
  message.x = marker;
  return true;
}

size_t get_serialized_size(const talvoren_protocol::msg::Point2D &, size_t)
{
  ++g_point_sizes;
  return 1000;
}

size_t max_serialized_size_MotorCommand(bool & full_bounded, bool & is_plain, size_t)
{
  ++g_motor_command_max;
  full_bounded = true;
  is_plain = true;
  return 100;
}

}  // namespace talvoren_protocol::msg::typesupport_fastrtps_cpp

namespace {

namespace msg = talvoren_protocol::msg;

TEST(LoadTimeInitializer, WalksTheInterfaceFilesInReverseListingOrder)
{
  const std::vector<std::string> expected = {
    "ForceSensorControl_Request", "ForceSensorControl_Response",
    "EmergencyControl_Request", "EmergencyControl_Response",
    "SpotCleaning_SendGoal_Request", "SpotCleaning_SendGoal_Response",
    "SpotCleaning_GetResult_Request", "SpotCleaning_GetResult_Response",
    "ArmPlace_Request", "ArmPlace_Response",
    "ArmTask_SendGoal_Request", "ArmTask_SendGoal_Response",
    "ArmTask_GetResult_Request", "ArmTask_GetResult_Response",
    "RobotCommon_Request", "RobotCommon_Response",
    "Planner_SendGoal_Request", "Planner_SendGoal_Response",
    "Planner_GetResult_Request", "Planner_GetResult_Response",
    "CloudInfer_Request", "CloudInfer_Response",
    "Speak_Request", "Speak_Response",
  };
  EXPECT_EQ(std::vector<std::string>(g_calls, g_calls + g_call_count), expected);
}

TEST(LoadTimeInitializer, ServiceRecordsKeepWhatTheExportedGettersReturned)
{
  const auto * speak = static_cast<const service_type_support_callbacks_t *>(
    cpp_cdr_test::service_handle("talvoren_protocol__srv__Speak")->data);
  EXPECT_EQ(speak->request_members_, &replaced_Speak_Request);
  EXPECT_EQ(speak->response_members_, &replaced_Speak_Response);
  const auto * get_result = static_cast<const service_type_support_callbacks_t *>(
    cpp_cdr_test::service_handle("talvoren_protocol__action__Planner_GetResult")->data);
  EXPECT_EQ(get_result->request_members_, &replaced_Planner_GetResult_Request);
  EXPECT_EQ(get_result->response_members_, &replaced_Planner_GetResult_Response);
}

// The record's entry points call the structure's exported functions, and
// the functions of CoveredPoints call Point2D's for every element, through
// the dynamic symbol table.
TEST(Interposition, EntryPointsAndNestedCallsReachTheReplacedFunctions)
{
  msg::Point2D point;
  point.x = 3.0f;
  g_point_writes = 0;
  EXPECT_EQ(typed_cdr::write(point), (typed_cdr::Bytes{'P'}));
  EXPECT_EQ(g_point_writes, 1);
  EXPECT_EQ(g_point_sizes, 1);  // the entry point's size, which write() asks for

  msg::CoveredPoints covered;
  covered.covered_points.resize(2);
  g_point_writes = g_point_sizes = 0;
  const typed_cdr::Bytes bytes = typed_cdr::write(covered);
  EXPECT_EQ(g_point_writes, 2);
  EXPECT_EQ(g_point_sizes, 2);
  // action_id, the count, two markers, padding, the double, the int32
  ASSERT_EQ(bytes.size(), 4u + 4u + 2u + 6u + 8u + 4u);
  EXPECT_EQ(bytes[8], 'P');
  EXPECT_EQ(bytes[9], 'P');

  // one element (the count is checked against Point2D's own encoding,
  // which takes 12 bytes, and the rest of this input holds 20)
  typed_cdr::Bytes one(4 + 4 + 8 + 8 + 4, 0);
  one[4] = 1;
  one[8] = 'P';
  msg::CoveredPoints back;
  typed_cdr::Reader reader(one);
  EXPECT_TRUE(reader.read(back));
  EXPECT_EQ(g_point_reads, 1);
  ASSERT_EQ(back.covered_points.size(), 1u);
  EXPECT_EQ(back.covered_points[0].x, static_cast<float>('P'));
  EXPECT_EQ(reader.consumed(), one.size());

  msg::Point2D read_point;
  typed_cdr::Reader point_reader(typed_cdr::Bytes{'Q'});
  EXPECT_TRUE(point_reader.read(read_point));
  EXPECT_EQ(read_point.x, static_cast<float>('Q'));

  // WaterSupply holds a MotorCommand and two MultiplexMotor (each holding a
  // MotorCommand and an int32): three calls, 100 + (100 + 4) + (100 + 4)
  char bounds_info = 0;
  g_motor_command_max = 0;
  EXPECT_EQ(typed_cdr::callbacks<msg::WaterSupply>().max_serialized_size(bounds_info), 308u);
  EXPECT_EQ(g_motor_command_max, 3);
  // MotorCommand's own record reaches the replacement too
  bounds_info = 0;
  EXPECT_EQ(typed_cdr::callbacks<msg::MotorCommand>().max_serialized_size(bounds_info), 100u);
  EXPECT_EQ(bounds_info, 3);
  EXPECT_EQ(g_motor_command_max, 4);
}

}  // namespace
