// The service getters under ThreadSanitizer (a race makes the process exit
// with an error). Several threads make the first call of a service getter
// at once, round after round (the table is emptied between rounds), and
// each finds both member tables once its call returns; then, the table
// complete, getter calls go on while other threads read the table with
// plain loads, as a middleware does. The getters of one interface file are
// compiled into this program with the sanitizer.
//
// The callers of a racing round check the table with atomic loads: the
// sanitizer counts a failed compare-and-exchange as a write, so a plain read
// after a racing first call would be reported although the losing thread
// wrote nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "rosidl_typesupport_introspection_cpp/service_introspection.hpp"
#include "talvoren_protocol/srv/detail/speak__rosidl_typesupport_introspection_cpp.hpp"

namespace
{

using ::rosidl_typesupport_introspection_cpp::MessageMembers;
using ::rosidl_typesupport_introspection_cpp::ServiceMembers;

TEST(CppServiceGetterRace, ConcurrentFirstCallsFillTheTableOnce)
{
  namespace ts = ::rosidl_typesupport_introspection_cpp;
  const rosidl_service_type_support_t * handle = ts::get_service_type_support_handle<talvoren_protocol::srv::Speak>();
  auto * table = static_cast<ServiceMembers *>(const_cast<void *>(handle->data));
  const auto * request = static_cast<const MessageMembers *>(
    ts::get_message_type_support_handle<talvoren_protocol::srv::Speak_Request>()->data);
  const auto * response = static_cast<const MessageMembers *>(
    ts::get_message_type_support_handle<talvoren_protocol::srv::Speak_Response>()->data);

  for (int round = 0; round < 100; ++round) {
    table->request_members_ = nullptr;
    table->response_members_ = nullptr;
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 6; ++i) {
      callers.emplace_back([&, i] {
        while (!go.load(std::memory_order_acquire)) {
        }
        const rosidl_service_type_support_t * got = i % 2 ?
          rosidl_typesupport_introspection_cpp__get_service_type_support_handle__talvoren_protocol__srv__Speak() :
          ts::get_service_type_support_handle<talvoren_protocol::srv::Speak>();
        auto * members = static_cast<ServiceMembers *>(const_cast<void *>(got->data));
        if (__atomic_load_n(&members->request_members_, __ATOMIC_ACQUIRE) != request ||
          __atomic_load_n(&members->response_members_, __ATOMIC_ACQUIRE) != response)
        {
          ++wrong;
        }
      });
    }
    go.store(true, std::memory_order_release);
    for (auto & caller : callers) {
      caller.join();
    }
    ASSERT_EQ(wrong.load(), 0) << "round " << round;
    EXPECT_EQ(table->request_members_, request);
    EXPECT_EQ(table->response_members_, response);
  }
}

TEST(CppServiceGetterRace, CompleteTableIsNotWrittenAgain)
{
  namespace ts = ::rosidl_typesupport_introspection_cpp;
  const rosidl_service_type_support_t * handle = ts::get_service_type_support_handle<talvoren_protocol::srv::Speak>();
  const auto * table = static_cast<const ServiceMembers *>(handle->data);
  std::atomic<bool> done{false};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&] {
      while (!done.load(std::memory_order_relaxed)) {
        if (table->request_members_ && table->response_members_) {
          ++reads;
        }
      }
    });
  }
  std::thread caller([&] {
    for (int i = 0; i < 20000; ++i) {
      ts::get_service_type_support_handle<talvoren_protocol::srv::Speak>();
      rosidl_typesupport_introspection_cpp__get_service_type_support_handle__talvoren_protocol__srv__Speak();
    }
    done = true;
  });
  caller.join();
  for (auto & reader : readers) {
    reader.join();
  }
  EXPECT_GT(reads.load(), 0);
}

}  // namespace
