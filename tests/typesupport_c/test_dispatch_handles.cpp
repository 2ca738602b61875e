// The dispatch handles of every message structure, service type and action,
// and their resolution through the dynamic loader to the CDR and the
// introspection implementation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dispatch_support.hpp"
#include "rosidl_typesupport_c/identifier.h"
#include "rosidl_typesupport_c/message_type_support_dispatch.h"
#include "rosidl_typesupport_c/service_type_support_dispatch.h"
#include "rosidl_typesupport_introspection_c/message_introspection.h"
#include "rosidl_typesupport_introspection_c/service_introspection.h"
#ifdef TEST_WITH_CDR
#include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"
#include "rosidl_typesupport_fastrtps_cpp/service_type_support.h"
#endif

namespace
{

using MessageMembers = rosidl_typesupport_introspection_c__MessageMembers;
using ServiceMembers = rosidl_typesupport_introspection_c__ServiceMembers;

// What every map must hold: the package, both implementations in order,
// and per implementation the getter of the type's handle.
void expect_map(const type_support_map_t * map, const std::string & getter_kind, const TypeName & t)
{
  // size counts the implementations; the identifier, symbol and slot arrays share the same index.
  ASSERT_EQ(map->size, 2u);
  EXPECT_STREQ(map->package_name, "talvoren_protocol");
  const char * const implementations[2] = {kCdr, kIntrospection};
  for (int i = 0; i < 2; ++i) {
    EXPECT_STREQ(map->typesupport_identifier[i], implementations[i]);
    // For Point2D at index 1 the expected name is
    // rosidl_typesupport_introspection_c__get_message_type_support_handle__talvoren_protocol__msg__Point2D.
    EXPECT_EQ(map->symbol_name[i], std::string(implementations[i]) + "__get_" + getter_kind + "_type_support_handle__" + t.full());
    // Slots must still be null, which only holds while nothing has resolved.
    EXPECT_EQ(map->data[i], nullptr);
  }
}

// Runs first: nothing has been resolved, no implementation library loaded.
TEST(DispatchHandles, HoldTheirMapsWhenLoaded)
{
  EXPECT_EQ(loaded_library("talvoren_protocol", kCdr), nullptr);
  EXPECT_EQ(loaded_library("talvoren_protocol", kIntrospection), nullptr);
  // Sets of addresses: duplicates collapse, so each size counts distinct handles, maps and slot
  // addresses.
  std::set<const void *> handles, maps, slots;
  for (const TypeName & t : message_types()) {
    SCOPED_TRACE(t.full());
    const rosidl_message_type_support_t * handle = dispatch_message(t);
    ASSERT_NE(handle, nullptr);
    // A second call must give the same pointer, so callers may cache and compare handles.
    EXPECT_EQ(dispatch_message(t), handle);
    // Pointer equality, not string equality: the handle must point at the exported identifier
    // itself.
    EXPECT_EQ(handle->typesupport_identifier, rosidl_typesupport_c__typesupport_identifier);
    EXPECT_EQ(handle->func, &rosidl_typesupport_c__get_message_typesupport_handle_function);
    expect_map(map_of(handle->data), "message", t);
    handles.insert(handle);
    maps.insert(handle->data);
    // The addresses of the two slots, not their null contents, so maps with separate storage count
    // twice.
    slots.insert(&map_of(handle->data)->data[0]);
    slots.insert(&map_of(handle->data)->data[1]);
  }
  for (const TypeName & t : service_types()) {
    SCOPED_TRACE(t.full());
    const rosidl_service_type_support_t * handle = dispatch_service(t);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(dispatch_service(t), handle);
    EXPECT_EQ(handle->typesupport_identifier, rosidl_typesupport_c__typesupport_identifier);
    EXPECT_EQ(handle->func, &rosidl_typesupport_c__get_service_typesupport_handle_function);
    expect_map(map_of(handle->data), "service", t);
    handles.insert(handle);
    maps.insert(handle->data);
    slots.insert(&map_of(handle->data)->data[0]);
    slots.insert(&map_of(handle->data)->data[1]);
  }
  // no two types share a handle, a map or a slot
  EXPECT_EQ(handles.size(), 398u + 119u);
  // 398 messages plus 119 services, so a service handle never coincides with a message handle
  // either.
  EXPECT_EQ(maps.size(), 398u + 119u);
  EXPECT_EQ(slots.size(), 2 * (398u + 119u));
}

// Each message handle must resolve to the introspection table and, with TEST_WITH_CDR, to the CDR
// callbacks of exactly that type, and to null for other identifiers.
TEST(DispatchHandles, ResolveEveryMessageByIdentifier)
{
  for (const TypeName & t : message_types()) {
    SCOPED_TRACE(t.full());
    const rosidl_message_type_support_t * handle = dispatch_message(t);
    const type_support_map_t * map = map_of(handle->data);

    // Resolving this identifier for the first type loads the introspection library and stores it
    // in the map's slot 1.
    const rosidl_message_type_support_t * introspection = handle->func(handle, kIntrospection);
    ASSERT_NE(introspection, nullptr);
    EXPECT_STREQ(introspection->typesupport_identifier, kIntrospection);
    const auto * table = static_cast<const MessageMembers *>(introspection->data);
    // The C tables join namespace parts with __ (talvoren_protocol__msg), while the CDR callbacks
    // below use :: (talvoren_protocol::msg).
    EXPECT_EQ(table->message_namespace_, "talvoren_protocol__" + t.kind);
    EXPECT_EQ(table->message_name_, t.name);
    // RTLD_NOLOAD only finds a library already loaded, so a non-null answer shows that resolution
    // loaded it; this lookup also takes a reference of its own.
    void * library = loaded_library("talvoren_protocol", kIntrospection);
    ASSERT_NE(library, nullptr);
    // The dispatch answer is exactly what the library's own getter returns.
    EXPECT_EQ(introspection, call_getter<rosidl_message_type_support_t>(map->symbol_name[1], library));
    EXPECT_EQ(map->data[1], library);  // kept in the slot
    // Drops the reference taken by loaded_library; the slot keeps its own.
    dlclose(library);

#ifdef TEST_WITH_CDR
    const rosidl_message_type_support_t * cdr = handle->func(handle, kCdr);
    ASSERT_NE(cdr, nullptr);
    EXPECT_STREQ(cdr->typesupport_identifier, kCdr);
    const auto * callbacks = static_cast<const message_type_support_callbacks_t *>(cdr->data);
    EXPECT_EQ(callbacks->message_namespace_, "talvoren_protocol::" + t.kind);
    EXPECT_EQ(callbacks->message_name_, t.name);
    library = loaded_library("talvoren_protocol", kCdr);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(cdr, call_getter<rosidl_message_type_support_t>(map->symbol_name[0], library));
    EXPECT_EQ(map->data[0], library);
    dlclose(library);
#endif

    // Another typesupport family's identifier and the empty string also count as unknown.
    for (const char * unknown : {"rosidl_typesupport_unknown", "rosidl_typesupport_cpp", ""}) {
      EXPECT_EQ(handle->func(handle, unknown), nullptr) << unknown;
    }
    // asked for its own identifier, the dispatch handle answers with itself
    EXPECT_EQ(handle->func(handle, rosidl_typesupport_c__typesupport_identifier), handle);
  }
}

// Besides its own names, a service's introspection table and CDR callbacks must point at exactly
// what its request and response message handles resolve to, so the service shares those tables
// rather than holding copies.
TEST(DispatchHandles, ResolveEveryServiceByIdentifier)
{
  for (const TypeName & t : service_types()) {
    SCOPED_TRACE(t.full());
    const rosidl_service_type_support_t * handle = dispatch_service(t);
    // Named from the service, e.g. Speak gives Speak_Request and Speak_Response.
    const TypeName request{t.package, t.kind, t.name + "_Request"};
    const TypeName response{t.package, t.kind, t.name + "_Response"};

    const rosidl_service_type_support_t * introspection = handle->func(handle, kIntrospection);
    ASSERT_NE(introspection, nullptr);
    EXPECT_STREQ(introspection->typesupport_identifier, kIntrospection);
    const auto * table = static_cast<const ServiceMembers *>(introspection->data);
    EXPECT_EQ(table->service_namespace_, "talvoren_protocol__" + t.kind);
    EXPECT_EQ(table->service_name_, t.name);
    const rosidl_message_type_support_t * request_handle = dispatch_message(request);
    const rosidl_message_type_support_t * response_handle = dispatch_message(response);
    // The introspection table holds the request and response members tables, so it is compared
    // with each message handle's data.
    EXPECT_EQ(table->request_members_, request_handle->func(request_handle, kIntrospection)->data);
    EXPECT_EQ(table->response_members_, response_handle->func(response_handle, kIntrospection)->data);

#ifdef TEST_WITH_CDR
    const rosidl_service_type_support_t * cdr = handle->func(handle, kCdr);
    ASSERT_NE(cdr, nullptr);
    EXPECT_STREQ(cdr->typesupport_identifier, kCdr);
    const auto * callbacks = static_cast<const service_type_support_callbacks_t *>(cdr->data);
    EXPECT_EQ(callbacks->service_namespace_, "talvoren_protocol::" + t.kind);
    EXPECT_EQ(callbacks->service_name_, t.name);
    // The CDR service callbacks hold the request and response message handles themselves, not
    // their data.
    EXPECT_EQ(callbacks->request_members_, request_handle->func(request_handle, kCdr));
    EXPECT_EQ(callbacks->response_members_, response_handle->func(response_handle, kCdr));
#endif

    EXPECT_EQ(handle->func(handle, "rosidl_typesupport_unknown"), nullptr);
  }
}

// Each action record holds its own goal and result services and feedback message, plus the cancel
// service and status message shared from action_msgs. Getting it twice must return the same
// record, unchanged.
TEST(ActionRecords, HoldTheirFiveHandlesInOrder)
{
  // cancel and status are common to all actions, so they are fetched once through their own
  // dispatch getters.
  const auto * cancel = call_getter<rosidl_service_type_support_t>(
    "rosidl_typesupport_c__get_service_type_support_handle__action_msgs__srv__CancelGoal");
  const auto * status = call_getter<rosidl_message_type_support_t>(
    "rosidl_typesupport_c__get_message_type_support_handle__action_msgs__msg__GoalStatusArray");
  ASSERT_NE(cancel, nullptr);
  ASSERT_NE(status, nullptr);
  size_t actions = 0;
  for (const TypeName & a : action_types()) {
    SCOPED_TRACE(a.full());
    const std::string getter = "rosidl_typesupport_c__get_action_type_support_handle__" + a.full();
    const rosidl_action_type_support_t * record = call_getter<rosidl_action_type_support_t>(getter);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->goal_service_type_support, dispatch_service({a.package, a.kind, a.name + "_SendGoal"}));
    EXPECT_EQ(record->result_service_type_support, dispatch_service({a.package, a.kind, a.name + "_GetResult"}));
    EXPECT_EQ(record->cancel_service_type_support, cancel);
    EXPECT_EQ(record->feedback_message_type_support, dispatch_message({a.package, a.kind, a.name + "_FeedbackMessage"}));
    EXPECT_EQ(record->status_message_type_support, status);
    // A byte copy taken before the second call; the memcmp shows that the repeat call left every
    // field as it was.
    const rosidl_action_type_support_t before = *record;
    EXPECT_EQ(call_getter<rosidl_action_type_support_t>(getter), record);
    EXPECT_EQ(std::memcmp(&before, record, sizeof(before)), 0);
    ++actions;
  }
  EXPECT_EQ(actions, 20u);

  // the action's own services, not those of the srv of the same name
  const auto * arm_mapping = call_getter<rosidl_action_type_support_t>(
    "rosidl_typesupport_c__get_action_type_support_handle__talvoren_protocol__action__ArmMapping");
  // ArmMapping exists both as a srv and as an action; the goal service must be the action's
  // ArmMapping_SendGoal, not the srv's handle.
  EXPECT_NE(arm_mapping->goal_service_type_support, dispatch_service({"talvoren_protocol", "srv", "ArmMapping"}));

  // the two handles of action_msgs resolve to action_msgs' implementations
  const auto * cancel_table = static_cast<const ServiceMembers *>(cancel->func(cancel, kIntrospection)->data);
  EXPECT_STREQ(cancel_table->service_namespace_, "action_msgs__srv");
  EXPECT_STREQ(cancel_table->service_name_, "CancelGoal");
  const auto * status_table = static_cast<const MessageMembers *>(status->func(status, kIntrospection)->data);
  EXPECT_STREQ(status_table->message_namespace_, "action_msgs__msg");
  EXPECT_STREQ(status_table->message_name_, "GoalStatusArray");
#ifdef TEST_WITH_CDR
  const auto * cancel_cdr = static_cast<const service_type_support_callbacks_t *>(cancel->func(cancel, kCdr)->data);
  EXPECT_STREQ(cancel_cdr->service_name_, "CancelGoal");
  const auto * status_cdr = static_cast<const message_type_support_callbacks_t *>(status->func(status, kCdr)->data);
  EXPECT_STREQ(status_cdr->message_name_, "GoalStatusArray");
#endif
}

// The dispatch getter of Planner_SendGoal, interposed by this program: the
// action getter reaches it through the dynamic symbol table, so this counts
// its calls and forwards to the library's own.
std::atomic<int> planner_send_goal_calls{0};  // also called from the threads below

}  // namespace

// Defined in the executable, this symbol comes before the library's in lookup order, so RTLD_NEXT
// finds the library's definition after it.
extern "C" const rosidl_service_type_support_t *
rosidl_typesupport_c__get_service_type_support_handle__talvoren_protocol__action__Planner_SendGoal()
{
  using Getter = const rosidl_service_type_support_t * (*)();
  ++planner_send_goal_calls;
  // __func__ is this function's own name, which is the symbol to look up next.
  return reinterpret_cast<Getter>(dlsym(RTLD_NEXT, __func__))();
}

namespace
{

// Every call stores all five handles again, each fetched through its getter,
// not only while the record is empty.
TEST(ActionRecords, StoreTheirFiveHandlesOnEveryCall)
{
  const std::string getter = "rosidl_typesupport_c__get_action_type_support_handle__talvoren_protocol__action__Planner";
  const rosidl_action_type_support_t * record = call_getter<rosidl_action_type_support_t>(getter);
  ASSERT_NE(record, nullptr);
  const rosidl_action_type_support_t filled = *record;
  // Zeroing the record makes every field null, so the next call must restore all five.
  auto * writable = const_cast<rosidl_action_type_support_t *>(record);
  std::memset(writable, 0, sizeof(*writable));

  planner_send_goal_calls = 0;
  EXPECT_EQ(call_getter<rosidl_action_type_support_t>(getter), record);
  // One call of the interposed SendGoal getter shows that the action getter went through the
  // dynamic symbol table.
  EXPECT_EQ(planner_send_goal_calls, 1);
  EXPECT_EQ(std::memcmp(&filled, record, sizeof(filled)), 0);
  EXPECT_EQ(record->goal_service_type_support, dispatch_service({"talvoren_protocol", "action", "Planner_SendGoal"}));
  EXPECT_EQ(call_getter<rosidl_action_type_support_t>(getter), record);
  // Three calls: the refill, the dispatch_service lookup in the check above, and this second call,
  // which fetches again although the record is already full.
  EXPECT_EQ(planner_send_goal_calls, 3);  // the lookup above, and this call
}

// Callers that resolve the same handles at the same time, first use
// included, all get the same implementation handles.
TEST(DispatchHandles, ResolveAlikeFromManyThreads)
{
  // Four threads each record their answers in the same order, so the lists can be compared
  // position by position.
  const std::vector<TypeName> types = message_types();
  std::vector<std::vector<const void *>> results(4);
  std::vector<std::thread> threads;
  for (auto & result : results) {
    threads.emplace_back([&types, &result]() {
        for (const TypeName & t : types) {
          const rosidl_message_type_support_t * handle = dispatch_message(t);
          result.push_back(handle->func(handle, kIntrospection));
        }
        for (const TypeName & a : action_types()) {
          result.push_back(call_getter<rosidl_action_type_support_t>(
            "rosidl_typesupport_c__get_action_type_support_handle__" + a.full())->goal_service_type_support);
        }
      });
  }
  for (auto & thread : threads) {
    thread.join();
  }
  for (const auto & result : results) {
    // Every thread's list must equal thread 0's, element by element.
    EXPECT_EQ(result, results[0]);
  }
  // Since all lists are equal, no null in thread 0 means no null anywhere.
  EXPECT_EQ(std::count(results[0].begin(), results[0].end(), nullptr), 0);
}

}  // namespace
