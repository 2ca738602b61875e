// This executable replaces some of the library's exported functions. The
// library's load-time initializer and its callbacks reach exported
// functions through the dynamic symbol table, so they call these instead:
// the recorded calls show the order in which the initializer walks the
// interface files (the reverse of the package's listing order), and the
// service records keep what the replacements returned.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdr_support.hpp"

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

}  // namespace
