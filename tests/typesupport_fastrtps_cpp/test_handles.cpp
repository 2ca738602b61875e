// The callbacks records, handles and getters of every structure and service
// type, as the load-time initializer leaves them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "cpp_cdr_support.hpp"
#include "rosidl_typesupport_fastrtps_cpp/identifier.hpp"
#include "rosidl_typesupport_fastrtps_cpp/service_type_support_decl.hpp"
#include "talvoren_protocol/action/detail/arm_mapping__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/action/detail/planner__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/arm_mapping__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/force_sensor_control__rosidl_typesupport_fastrtps_cpp.hpp"
#include "talvoren_protocol/srv/detail/speak__rosidl_typesupport_fastrtps_cpp.hpp"

namespace {

using rosidl_typesupport_fastrtps_cpp::get_service_type_support_handle;

// Checks every structure in turn, each under its own trace. The handle found by C name must match
// the entry's own getter, a second lookup, the library's identifier and handle function, and the
// identifier-based lookup. Its record must carry the right namespace, name and all four callbacks.
TEST(Handles, EveryStructureHasItsRecordAndHandle)
{
  // Handles and records go into one set. A pointer shared by two structures, or a record at the
  // same address as any handle, makes an insert fail.
  std::set<const void *> distinct;
  for (const auto * e : cpp_cdr_test::all_structures()) {
    SCOPED_TRACE(e->c_name);
    const auto & c = cdr_test::structure(e->c_name);
    const auto * handle = cpp_cdr_test::message_handle(e->c_name);
    ASSERT_NE(handle, nullptr);
    // both getters, on every call, give the one handle
    EXPECT_EQ(e->message_handle(), handle);
    EXPECT_EQ(cpp_cdr_test::message_handle(e->c_name), handle);
    EXPECT_EQ(handle->typesupport_identifier, rosidl_typesupport_fastrtps_cpp::typesupport_identifier);
    EXPECT_EQ(handle->func, &get_message_typesupport_handle_function);
    // A lookup with the identifier's own text must give back the handle unchanged, not a different
    // one reached through func.
    EXPECT_EQ(get_message_typesupport_handle(handle, "rosidl_typesupport_fastrtps_cpp"), handle);
    const auto * record = static_cast<const message_type_support_callbacks_t *>(handle->data);
    // The namespace is the package and kind joined by "::". For example, package talvoren_protocol
    // and kind srv give "talvoren_protocol::srv".
    EXPECT_EQ(std::string(record->message_namespace_), cdr_test::package_of(c) + "::" + c.kind);
    EXPECT_STREQ(record->message_name_, c.name);
    EXPECT_TRUE(record->cdr_serialize && record->cdr_deserialize && record->get_serialized_size &&
      record->max_serialized_size);
    // insert(...).second is false for a pointer already present, so a duplicate fails here.
    EXPECT_TRUE(distinct.insert(handle).second);
    EXPECT_TRUE(distinct.insert(record).second);
  }
}

// Walks the services of every package. Each service handle must carry the library's identifier and
// service function. Its record must name the service and hold the exact message handles of its
// request and response.
TEST(Handles, EveryServiceRecordHoldsItsRequestAndResponseHandles)
{
  std::set<const void *> distinct;
  size_t services = 0;
  for (const auto & package : cdr_test::packages()) {
    for (const auto & s : cdr_test::services_of(package)) {
      SCOPED_TRACE(s.name);
      // The lookup key joins package, kind and name with "__", for example
      // "talvoren_protocol__srv__Speak".
      const auto * handle = cpp_cdr_test::service_handle(s.package + "__" + s.kind + "__" + s.name);
      ASSERT_NE(handle, nullptr);
      EXPECT_EQ(handle->typesupport_identifier, rosidl_typesupport_fastrtps_cpp::typesupport_identifier);
      EXPECT_EQ(handle->func, &get_service_typesupport_handle_function);
      const auto * record = static_cast<const service_type_support_callbacks_t *>(handle->data);
      EXPECT_EQ(std::string(record->service_namespace_), s.package + "::" + s.kind);
      EXPECT_EQ(record->service_name_, s.name);
      // The record must hold the same pointer the message lookup returns, not a copy of that
      // handle.
      EXPECT_EQ(record->request_members_, cpp_cdr_test::message_handle(s.request->c_name));
      EXPECT_EQ(record->response_members_, cpp_cdr_test::message_handle(s.response->c_name));
      EXPECT_TRUE(distinct.insert(handle).second);
      // The bool adds 1 only for talvoren_protocol. Other packages are still checked but not
      // counted.
      services += package == "talvoren_protocol";
    }
  }
  // Both counts are fixed for this package. Adding or removing an interface file changes them.
  EXPECT_EQ(services, 119u);
  EXPECT_EQ(cpp_cdr_test::structures_of("talvoren_protocol").size(), 398u);
}

// Each template getter must return the same pointer as its extern "C" getter, whose name joins
// package, kind and type.
TEST(Handles, ServiceGetterTemplatesAndTheirCLinkageTwins)
{
  namespace tp = talvoren_protocol;
  const auto * speak = get_service_type_support_handle<tp::srv::Speak>();
  EXPECT_EQ(speak, rosidl_typesupport_fastrtps_cpp__get_service_type_support_handle__talvoren_protocol__srv__Speak());
  const auto * speak_record = static_cast<const service_type_support_callbacks_t *>(speak->data);
  EXPECT_STREQ(speak_record->service_namespace_, "talvoren_protocol::srv");
  EXPECT_EQ(speak_record->request_members_,
    rosidl_typesupport_fastrtps_cpp::get_message_type_support_handle<tp::srv::Speak_Request>());
  EXPECT_EQ(speak_record->response_members_,
    rosidl_typesupport_fastrtps_cpp::get_message_type_support_handle<tp::srv::Speak_Response>());

  // An action's SendGoal is a service of kind action. Its record's namespace ends in "::action",
  // and its name keeps the action prefix.
  const auto * send_goal = get_service_type_support_handle<tp::action::Planner_SendGoal>();
  EXPECT_EQ(send_goal,
    rosidl_typesupport_fastrtps_cpp__get_service_type_support_handle__talvoren_protocol__action__Planner_SendGoal());
  const auto * send_goal_record = static_cast<const service_type_support_callbacks_t *>(send_goal->data);
  EXPECT_STREQ(send_goal_record->service_namespace_, "talvoren_protocol::action");
  EXPECT_STREQ(send_goal_record->service_name_, "Planner_SendGoal");
  EXPECT_EQ(send_goal_record->request_members_,
    rosidl_typesupport_fastrtps_cpp::get_message_type_support_handle<tp::action::Planner_SendGoal_Request>());

  // the srv ArmMapping and the two services of the action ArmMapping
  const auto * srv_arm_mapping = get_service_type_support_handle<tp::srv::ArmMapping>();
  EXPECT_EQ(srv_arm_mapping,
    rosidl_typesupport_fastrtps_cpp__get_service_type_support_handle__talvoren_protocol__srv__ArmMapping());
  // The srv ArmMapping and the action ArmMapping's services share a base name but differ in kind.
  // Their handles must stay apart.
  EXPECT_NE(srv_arm_mapping, get_service_type_support_handle<tp::action::ArmMapping_SendGoal>());
  EXPECT_NE(srv_arm_mapping, get_service_type_support_handle<tp::action::ArmMapping_GetResult>());

  // one identifier pointer in every handle
  EXPECT_EQ(get_service_type_support_handle<tp::srv::ForceSensorControl>()->typesupport_identifier,
    rosidl_typesupport_fastrtps_cpp::get_message_type_support_handle<tp::srv::ForceSensorControl_Response>()
    ->typesupport_identifier);
}

}  // namespace
