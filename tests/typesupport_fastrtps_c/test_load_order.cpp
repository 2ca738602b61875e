// This executable replaces some of the library's exported functions. The
// library's load-time initializer and its callbacks reach exported
// functions through the dynamic symbol table, so they call these instead:
// the recorded calls show the order in which the initializer walks the
// interface files (the reverse of the package's listing order), the
// service records keep what the replacements returned, and the callbacks
// use the nested type's record that the replaced getter hands out.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cdr_support.hpp"
#include "talvoren_protocol/msg/covered_points.h"
#include "talvoren_protocol/msg/point2_d.h"

namespace {

// Filled while the library loads, before main: plain static storage only.
const char * g_calls[64];
int g_call_count = 0;

size_t g_security_result_position = 0;
int g_sixforce_size_calls = 0;

}  // namespace

#define REPLACE_GETTER(KIND, NAME) \
  static rosidl_message_type_support_t replaced_ ## NAME; \
  extern "C" const rosidl_message_type_support_t * \
  rosidl_typesupport_fastrtps_c__get_message_type_support_handle__talvoren_protocol__ ## KIND ## __ ## NAME() \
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
REPLACE_SERVICE(srv, ForceSensorControl)

extern "C" size_t get_serialized_size_talvoren_protocol__action__Security_Result(
  const void * message, size_t current_alignment)
{
  g_security_result_position = current_alignment;
  using Fn = size_t (*)(const void *, size_t);
  static Fn next = reinterpret_cast<Fn>(
    dlsym(RTLD_NEXT, "get_serialized_size_talvoren_protocol__action__Security_Result"));
  return next(message, current_alignment);
}

extern "C" size_t get_serialized_size_talvoren_protocol__msg__SixForce(const void *, size_t)
{
  ++g_sixforce_size_calls;
  return 4242;
}

// Point2D's getter, replaced: it counts its calls and hands out a handle of
// its own, whose record counts the element callbacks and forwards them to
// the library's record.
namespace {

int g_point_getter_calls = 0;
int g_point_writes = 0;
int g_point_reads = 0;

const message_type_support_callbacks_t * library_point_callbacks()
{
  using Getter = const rosidl_message_type_support_t * (*)();
  static const auto * library = static_cast<const message_type_support_callbacks_t *>(
    reinterpret_cast<Getter>(dlsym(
      RTLD_NEXT,
      "rosidl_typesupport_fastrtps_c__get_message_type_support_handle__talvoren_protocol__msg__Point2D"))()->data);
  return library;
}

bool counting_point_serialize(const void * message, eprosima::fastcdr::Cdr & cdr)
{
  ++g_point_writes;
  return library_point_callbacks()->cdr_serialize(message, cdr);
}

bool counting_point_deserialize(eprosima::fastcdr::Cdr & cdr, void * message)
{
  ++g_point_reads;
  return library_point_callbacks()->cdr_deserialize(cdr, message);
}

uint32_t counting_point_size(const void * message)
{
  return library_point_callbacks()->get_serialized_size(message);
}

size_t counting_point_max_size(char & bounds_info)
{
  return library_point_callbacks()->max_serialized_size(bounds_info);
}

const message_type_support_callbacks_t g_counting_point_callbacks = {
  "talvoren_protocol::msg", "Point2D", counting_point_serialize, counting_point_deserialize,
  counting_point_size, counting_point_max_size,
};

const rosidl_message_type_support_t g_counting_point_handle = {
  "rosidl_typesupport_fastrtps_c", &g_counting_point_callbacks, get_message_typesupport_handle_function,
};

}  // namespace

extern "C" const rosidl_message_type_support_t *
rosidl_typesupport_fastrtps_c__get_message_type_support_handle__talvoren_protocol__msg__Point2D()
{
  ++g_point_getter_calls;
  return &g_counting_point_handle;
}

namespace {

TEST(LoadTimeInitializer, WalksTheInterfaceFilesInReverseListingOrder)
{
  const std::vector<std::string> expected = {
    "ForceSensorControl_Request", "ForceSensorControl_Response",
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
  const std::vector<std::string> calls(g_calls, g_calls + g_call_count);
  EXPECT_EQ(calls, expected);
}

TEST(LoadTimeInitializer, ServiceRecordsKeepWhatTheExportedGettersReturned)
{
  for (const auto & s : cdr_test::services_of("talvoren_protocol")) {
    if (s.name != "Speak" && s.name != "Planner_GetResult" && s.name != "ArmMapping") {
      continue;
    }
    SCOPED_TRACE(s.name);
    const auto * record =
      static_cast<const service_type_support_callbacks_t *>(cdr_test::service_handle(s)->data);
    using Getter = const rosidl_message_type_support_t * (*)();
    auto request_getter = reinterpret_cast<Getter>(cdr_test::exported(
      std::string("rosidl_typesupport_fastrtps_c__get_message_type_support_handle__") + s.request->c_name));
    auto response_getter = reinterpret_cast<Getter>(cdr_test::exported(
      std::string("rosidl_typesupport_fastrtps_c__get_message_type_support_handle__") + s.response->c_name));
    const int calls_before = g_call_count;
    EXPECT_EQ(record->request_members_, request_getter());
    EXPECT_EQ(record->response_members_, response_getter());
    if (s.name == "Speak") {
      EXPECT_EQ(record->request_members_, &replaced_Speak_Request);
      EXPECT_EQ(record->response_members_, &replaced_Speak_Response);
    }
    g_call_count = calls_before;
  }
}

// The size functions reach nested structures' size functions, and the
// size callback its structure's exported function, by exported name.
TEST(SizeFunctions, CallExportedFunctionsThroughTheDynamicSymbolTable)
{
  const auto & e = cdr_test::structure("talvoren_protocol__action__Security_GetResult_Response");
  cdr_test::Message msg(e);
  EXPECT_EQ(cdr_test::size_function(e)(msg.get(), 3), 2u);
  EXPECT_EQ(g_security_result_position, 4u);  // the absolute running position

  const auto & six = cdr_test::structure("talvoren_protocol__msg__SixForce");
  cdr_test::Message six_msg(six);
  EXPECT_EQ(cdr_test::callbacks(six)->get_serialized_size(six_msg.get()), 4242u);
  EXPECT_EQ(g_sixforce_size_calls, 1);
}

// The callbacks reach a nested type's record through its exported getter,
// afresh on every call and nothing cached: once per nested member, also
// when several members share one type (GetDoorAngle_Request holds three
// Point2D), and once per message sequence whatever its length
// (CoveredPoints); the elements go through the record that getter returned.
TEST(Callbacks, ReachNestedTypesThroughTheirExportedGettersOnEveryCall)
{
  struct Case
  {
    const char * c_name;
    std::function<void(void *)> set;
    int getter_calls;
    int element_calls;
  };
  const auto points = [](size_t n) {
      return [n](void * p) {
               auto & seq = static_cast<talvoren_protocol__msg__CoveredPoints *>(p)->covered_points;
               talvoren_protocol__msg__Point2D__Sequence__fini(&seq);
               ASSERT_TRUE(talvoren_protocol__msg__Point2D__Sequence__init(&seq, n));
             };
    };
  const Case cases[] = {
    {"talvoren_protocol__srv__GetDoorAngle_Request", [](void *) {}, 3, 3},
    {"talvoren_protocol__msg__CoveredPoints", points(3), 1, 3},
    {"talvoren_protocol__msg__CoveredPoints", points(0), 1, 0},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.c_name + std::string(" with ") + std::to_string(c.element_calls) + " elements");
    const auto & e = cdr_test::structure(c.c_name);
    const auto * cb = cdr_test::callbacks(e);
    cdr_test::Message msg(e);
    c.set(msg.get());
    for (int round = 0; round < 2; ++round) {
      g_point_getter_calls = g_point_writes = g_point_reads = 0;
      const cdr_test::Bytes bytes = cdr_test::serialize(e, msg.get());
      EXPECT_EQ(g_point_getter_calls, c.getter_calls);
      EXPECT_EQ(g_point_writes, c.element_calls);

      g_point_getter_calls = 0;
      cdr_test::Message back(e);
      cdr_test::Reader reader(bytes);
      EXPECT_TRUE(cb->cdr_deserialize(reader.cdr(), back.get()));
      EXPECT_EQ(g_point_getter_calls, c.getter_calls);
      EXPECT_EQ(g_point_reads, c.element_calls);
      EXPECT_TRUE(e.are_equal(msg.get(), back.get()));
    }
  }
}

}  // namespace
