// A getter that completes a record is called over and over in one thread
// while other threads read the completed record with plain loads, as a
// middleware reads the tables a handle leads to. Once the record is
// complete, a getter call writes nothing, so ThreadSanitizer sees no race
// (a race makes the process exit with an error).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "rosidl_runtime_c/action_type_support_struct.h"
#include "rosidl_typesupport_introspection_c/message_introspection.h"
#include "rosidl_typesupport_introspection_c/service_introspection.h"

extern "C" {
const rosidl_message_type_support_t *
rosidl_typesupport_introspection_c__get_message_type_support_handle__talvoren_protocol__msg__Bboxes(void);
const rosidl_service_type_support_t *
rosidl_typesupport_introspection_c__get_service_type_support_handle__talvoren_protocol__srv__ArmGrab(void);
const rosidl_action_type_support_t *
rosidl_typesupport_c__get_action_type_support_handle__talvoren_protocol__action__Planner(void);
}

namespace {

// Calls `call` once, then again and again in one thread while two threads
// run `read` until the calls are done.
template<class Call, class Read>
void call_while_reading(Call call, Read read)
{
  call();
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&] {
      while (!done.load(std::memory_order_relaxed)) {
        read();
      }
    });
  }
  std::thread caller([&] {
    for (int i = 0; i < 20000; ++i) {
      call();
    }
    done = true;
  });
  caller.join();
  for (auto & reader : readers) {
    reader.join();
  }
}

// A plain load the compiler keeps.
template<class T>
T plain_load(const T & field)
{
  return *static_cast<const volatile T *>(&field);
}

TEST(RecordStores, MessageGetterLeavesCompleteMemberEntriesAlone)
{
  const auto getter =
    rosidl_typesupport_introspection_c__get_message_type_support_handle__talvoren_protocol__msg__Bboxes;
  const auto * members =
    static_cast<const rosidl_typesupport_introspection_c__MessageMembers *>(getter()->data);
  ASSERT_EQ(members->member_count_, 2u);
  call_while_reading(
    [&] {getter();},
    [&] {
      // header (std_msgs/Header) and bboxes (sequence of Bbox)
      EXPECT_NE(plain_load(members->members_[0].members_), nullptr);
      EXPECT_NE(plain_load(members->members_[1].members_), nullptr);
      EXPECT_NE(plain_load(getter()->typesupport_identifier), nullptr);
    });
}

TEST(RecordStores, ServiceGetterLeavesCompleteTablesAlone)
{
  const auto getter =
    rosidl_typesupport_introspection_c__get_service_type_support_handle__talvoren_protocol__srv__ArmGrab;
  const auto * table =
    static_cast<const rosidl_typesupport_introspection_c__ServiceMembers *>(getter()->data);
  call_while_reading(
    [&] {getter();},
    [&] {
      EXPECT_NE(plain_load(table->request_members_), nullptr);
      EXPECT_NE(plain_load(table->response_members_), nullptr);
    });
}

TEST(RecordStores, ActionGetterLeavesACompleteRecordAlone)
{
  const auto getter = rosidl_typesupport_c__get_action_type_support_handle__talvoren_protocol__action__Planner;
  const rosidl_action_type_support_t * record = getter();
  call_while_reading(
    [&] {EXPECT_EQ(getter(), record);},
    [&] {
      EXPECT_NE(plain_load(record->goal_service_type_support), nullptr);
      EXPECT_NE(plain_load(record->result_service_type_support), nullptr);
      EXPECT_NE(plain_load(record->cancel_service_type_support), nullptr);
      EXPECT_NE(plain_load(record->feedback_message_type_support), nullptr);
      EXPECT_NE(plain_load(record->status_message_type_support), nullptr);
    });
}

}  // namespace
