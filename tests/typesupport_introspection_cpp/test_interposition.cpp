// Every kind of call and record binding goes through the dynamic symbol
// table: this program defines its own versions of nested classes' getters
// (of another package, of this package in another interface file and in
// the same file; the load-time initializer stores what they return), a
// service's request and response getters (called by its service getter, in
// that order), a template service getter (called by its C-linkage getter),
// the element-address accessors (called by fetch and assign and stored in
// the member entries) and an init entry (stored in a member table); the
// library must use them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "introspection_cpp_support.hpp"
#include "std_msgs/msg/header.hpp"
#include "talvoren_protocol/action/planner.hpp"
#include "talvoren_protocol/msg/dect_object2_d.hpp"
#include "talvoren_protocol/srv/speak.hpp"
#include "talvoren_protocol/srv/trash_cloud.hpp"

namespace
{

rosidl_message_type_support_t replacement_header_handle{};
rosidl_message_type_support_t replacement_dect_object_handle{};
rosidl_message_type_support_t replacement_planner_goal_handle{};
rosidl_service_type_support_t replacement_trash_cloud_handle{};
int speak_request_getter_calls = 0;
// The calls of Speak's request and response getters, in order; the response
// getter notes whether the request table was stored before it was called.
std::vector<std::string> speak_getter_log;
const ::rosidl_typesupport_introspection_cpp::ServiceMembers * speak_table = nullptr;
int8_t replacement_element = 42;
int8_t assigned_element = 0;
int init_entry_calls = 0;

}  // namespace

namespace rosidl_typesupport_introspection_cpp
{

template<>
const rosidl_message_type_support_t * get_message_type_support_handle<std_msgs::msg::Header>()
{
  return &replacement_header_handle;
}

template<>
const rosidl_message_type_support_t * get_message_type_support_handle<talvoren_protocol::msg::DectObject2D>()
{
  return &replacement_dect_object_handle;
}

template<>
const rosidl_message_type_support_t * get_message_type_support_handle<talvoren_protocol::action::Planner_Goal>()
{
  return &replacement_planner_goal_handle;
}

// Counts its calls and hands on to the library's own getter.
template<>
const rosidl_message_type_support_t * get_message_type_support_handle<talvoren_protocol::srv::Speak_Request>()
{
  ++speak_request_getter_calls;
  speak_getter_log.push_back("request");
  using Getter = const rosidl_message_type_support_t * (*)();
  static auto next = reinterpret_cast<Getter>(dlsym(
      RTLD_NEXT,
      "_ZN36rosidl_typesupport_introspection_cpp31get_message_type_support_handleIN17talvoren_protocol3srv"
      "14Speak_Request_ISaIvEEEEEPK29rosidl_message_type_support_tv"));
  return next();
}

template<>
const rosidl_message_type_support_t * get_message_type_support_handle<talvoren_protocol::srv::Speak_Response>()
{
  speak_getter_log.push_back(
    speak_table && speak_table->request_members_ ? "response, request stored" : "response, request not stored");
  using Getter = const rosidl_message_type_support_t * (*)();
  static auto next = reinterpret_cast<Getter>(dlsym(
      RTLD_NEXT,
      "_ZN36rosidl_typesupport_introspection_cpp31get_message_type_support_handleIN17talvoren_protocol3srv"
      "15Speak_Response_ISaIvEEEEEPK29rosidl_message_type_support_tv"));
  return next();
}

template<>
const rosidl_service_type_support_t * get_service_type_support_handle<talvoren_protocol::srv::TrashCloud>()
{
  return &replacement_trash_cloud_handle;
}

}  // namespace rosidl_typesupport_introspection_cpp

namespace talvoren_protocol::msg::rosidl_typesupport_introspection_cpp
{

const void * get_const_function__ObsCheckResult__rear_check(const void *, size_t)
{
  return &replacement_element;
}

void * get_function__ObsCheckResult__rear_check(void *, size_t)
{
  return &assigned_element;
}

void AdjustmentPosture_init_function(void *, rosidl_runtime_cpp::MessageInitialization)
{
  ++init_entry_calls;
}

}  // namespace talvoren_protocol::msg::rosidl_typesupport_introspection_cpp

namespace
{

using namespace cpp_introspection;

const rosidl_message_type_support_t * c_linkage_message(const std::string & type)
{
  return call_exported<rosidl_message_type_support_t>(
    "rosidl_typesupport_introspection_cpp__get_message_type_support_handle__talvoren_protocol__" + type);
}

TEST(CppInterposition, LoadTimeInitializerStoresTheReplacedNestedHandle)
{
  const MessageMembers & objects = *members_of(c_linkage_message("msg__DectObjects2D"));
  EXPECT_EQ(member_named(objects, "header")->members_, &replacement_header_handle);
  EXPECT_EQ(member_named(objects, "objects")->members_, &replacement_dect_object_handle);
  const MessageMembers & send_goal = *members_of(c_linkage_message("action__Planner_SendGoal_Request"));
  EXPECT_EQ(member_named(send_goal, "goal")->members_, &replacement_planner_goal_handle);
  // The C-linkage getters of those classes return their own handles.
  EXPECT_NE(c_linkage_message("msg__DectObject2D"), &replacement_dect_object_handle);
  EXPECT_NE(c_linkage_message("action__Planner_Goal"), &replacement_planner_goal_handle);
}

TEST(CppInterposition, ServiceGetterCallsTheReplacedRequestGetterOnlyWhileTablesAreNull)
{
  // Nothing has asked for Speak yet: its tables are still null, so the
  // first call fetches them.
  EXPECT_EQ(speak_request_getter_calls, 0);
  const rosidl_service_type_support_t * speak = call_exported<rosidl_service_type_support_t>(
    "rosidl_typesupport_introspection_cpp__get_service_type_support_handle__talvoren_protocol__srv__Speak");
  EXPECT_EQ(speak_request_getter_calls, 1);
  const auto & table = *static_cast<const ServiceMembers *>(speak->data);
  EXPECT_EQ(table.request_members_, members_of(c_linkage_message("srv__Speak_Request")));
  ::rosidl_typesupport_introspection_cpp::get_service_type_support_handle<talvoren_protocol::srv::Speak>();
  EXPECT_EQ(speak_request_getter_calls, 1);
  // The C-linkage message getter returns its handle itself.
  c_linkage_message("srv__Speak_Request");
  EXPECT_EQ(speak_request_getter_calls, 1);
}

// While either table is null, a getter fetches and stores the request's
// table, then fetches and stores the response's, both anew.
TEST(CppInterposition, ServiceGetterFetchesAndStoresRequestThenResponse)
{
  namespace ts = ::rosidl_typesupport_introspection_cpp;
  const rosidl_service_type_support_t * speak = ts::get_service_type_support_handle<talvoren_protocol::srv::Speak>();
  auto & table = *static_cast<ServiceMembers *>(const_cast<void *>(speak->data));
  const MessageMembers * request = table.request_members_;
  const MessageMembers * response = table.response_members_;
  ASSERT_NE(request, nullptr);
  ASSERT_NE(response, nullptr);
  speak_table = &table;
  const std::vector<std::string> both = {"request", "response, request stored"};

  table.request_members_ = nullptr;
  table.response_members_ = nullptr;
  speak_getter_log.clear();
  ts::get_service_type_support_handle<talvoren_protocol::srv::Speak>();
  EXPECT_EQ(speak_getter_log, both);

  table.response_members_ = nullptr;
  speak_getter_log.clear();
  call_exported<rosidl_service_type_support_t>(
    "rosidl_typesupport_introspection_cpp__get_service_type_support_handle__talvoren_protocol__srv__Speak");
  EXPECT_EQ(speak_getter_log, both);
  EXPECT_EQ(table.request_members_, request);
  EXPECT_EQ(table.response_members_, response);

  speak_getter_log.clear();
  ts::get_service_type_support_handle<talvoren_protocol::srv::Speak>();
  EXPECT_TRUE(speak_getter_log.empty());
  speak_table = nullptr;
}

TEST(CppInterposition, CLinkageServiceGetterCallsTheReplacedTemplateGetter)
{
  EXPECT_EQ(
    call_exported<rosidl_service_type_support_t>(
      "rosidl_typesupport_introspection_cpp__get_service_type_support_handle__talvoren_protocol__srv__TrashCloud"),
    &replacement_trash_cloud_handle);
}

TEST(CppInterposition, AccessorsAndEntriesAreBoundByName)
{
  namespace own = talvoren_protocol::msg::rosidl_typesupport_introspection_cpp;
  const MessageMember & rear = *member_named(*members_of(c_linkage_message("msg__ObsCheckResult")), "rear_check");
  EXPECT_EQ(rear.get_const_function, &own::get_const_function__ObsCheckResult__rear_check);
  EXPECT_EQ(rear.get_function, &own::get_function__ObsCheckResult__rear_check);
  std::vector<int8_t> vector(1, 5);
  int8_t out = 0;
  rear.fetch_function(&vector, 0, &out);
  EXPECT_EQ(out, 42);
  const int8_t in = -3;
  rear.assign_function(&vector, 0, &in);
  EXPECT_EQ(assigned_element, -3);
  EXPECT_EQ(vector[0], 5);

  const MessageMembers & posture = *members_of(c_linkage_message("msg__AdjustmentPosture"));
  EXPECT_EQ(posture.init_function, &own::AdjustmentPosture_init_function);
  posture.init_function(nullptr, rosidl_runtime_cpp::MessageInitialization::ALL);
  EXPECT_EQ(init_entry_calls, 1);
}

}  // namespace
