// The C++ member tables, handles and getters of every class and service of
// the package, against the generated C++ layout table; the load-time
// stores; which records are constant; the figures that callers rely on;
// the service getter's rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "introspection_cpp_support.hpp"

namespace
{

using namespace cpp_introspection;

TEST(CppMemberTables, EveryClassAgreesWithItsLayout)
{
  // The table must list exactly 398 classes. Adding or removing a class changes this count and
  // also every total checked after the loop.
  ASSERT_EQ(talvoren_protocol__cpp_layout_size, 398u);
  std::size_t members = 0, nested = 0, message_sequences = 0, sequences = 0, writable = 0;
  std::set<const void *> tables;
  for (std::size_t i = 0; i < talvoren_protocol__cpp_layout_size; ++i) {
    const TestCppStructureLayout & layout = talvoren_protocol__cpp_layout[i];
    SCOPED_TRACE(layout.c_name);
    // Calling the getter a second time must give back the same pointer, so each class has one
    // stored handle and the getter does not build a new one per call.
    const rosidl_message_type_support_t * handle = layout.getter();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(layout.getter(), handle);
    // The C-linkage getter is looked up by its exported name and must return the very handle the
    // C++ getter returned, so both getters reach one store.
    EXPECT_EQ(call_exported<rosidl_message_type_support_t>(layout.c_getter), handle);
    EXPECT_EQ(handle->typesupport_identifier, ::rosidl_typesupport_introspection_cpp::typesupport_identifier);
    EXPECT_EQ(handle->func, &get_message_typesupport_handle_function);
    // Each class needs its own member table. If two classes shared a data pointer, the second
    // insert would report a duplicate and this check would fail.
    EXPECT_TRUE(tables.insert(handle->data).second);

    const MessageMembers & table = *members_of(handle);
    const std::string c_name = layout.c_name;
    // The kind is the text between the package prefix and the next "__". For
    // "talvoren_protocol__msg__AdjustmentPosture", find returns 22, so this is substr(19, 3),
    // which is "msg".
    const std::string kind = c_name.substr(19, c_name.find("__", 19) - 19);  // after "talvoren_protocol__"
    EXPECT_EQ(std::string(table.message_namespace_), "talvoren_protocol::" + kind);
    // The class name starts after the prefix, the kind and "__". In the example above that is
    // position 19 + 3 + 2 = 24, which gives "AdjustmentPosture".
    EXPECT_EQ(std::string(table.message_name_), c_name.substr(19 + kind.size() + 2));
    EXPECT_EQ(table.size_of_, layout.size);
    EXPECT_NE(table.init_function, nullptr);
    EXPECT_NE(table.fini_function, nullptr);
    // This is ASSERT rather than EXPECT because the member loop indexes both arrays up to
    // member_count_. A mismatch would read past the end of the shorter array.
    ASSERT_EQ(table.member_count_, layout.member_count);
    bool holds_message = false;
    for (uint32_t m = 0; m < table.member_count_; ++m) {
      const MessageMember & entry = table.members_[m];
      const TestCppMemberLayout & expected = layout.members[m];
      SCOPED_TRACE(expected.name);
      ++members;
      EXPECT_STREQ(entry.name_, expected.name);
      EXPECT_EQ(entry.type_id_, expected.type_code);
      EXPECT_EQ(entry.offset_, expected.offset);
      // No member is bounded or of fixed size. String bounds and array sizes are zero, the
      // upper-bound flag is false, and no default value is recorded.
      EXPECT_EQ(entry.string_upper_bound_, 0u);
      EXPECT_EQ(entry.is_array_, expected.is_sequence);
      EXPECT_EQ(entry.array_size_, 0u);
      EXPECT_FALSE(entry.is_upper_bound_);
      EXPECT_EQ(entry.default_value_, nullptr);
      // A member with a nested getter refers to another class, and its entry must hold exactly the
      // handle that getter returns. It counts as nested, and also as a message sequence when it is
      // a sequence.
      if (expected.nested_getter) {
        ++nested;
        holds_message = true;
        EXPECT_EQ(entry.members_, expected.nested_getter());
        message_sequences += expected.is_sequence;
      } else {
        EXPECT_EQ(entry.members_, nullptr);
      }
      // A sequence member carries the full set of accessors. For boolean sequences, get and
      // get_const are null because std::vector<bool> packs its elements into bits, so no element
      // has its own address. Size, fetch, assign and resize are still present for booleans.
      if (expected.is_sequence) {
        ++sequences;
        const bool bits = entry.type_id_ == ::rosidl_typesupport_introspection_cpp::ROS_TYPE_BOOLEAN;
        EXPECT_NE(entry.size_function, nullptr);
        EXPECT_EQ(entry.get_const_function == nullptr, bits);
        EXPECT_EQ(entry.get_function == nullptr, bits);
        EXPECT_NE(entry.fetch_function, nullptr);
        EXPECT_NE(entry.assign_function, nullptr);
        EXPECT_NE(entry.resize_function, nullptr);
      } else {
        EXPECT_EQ(entry.size_function, nullptr);
        EXPECT_EQ(entry.get_const_function, nullptr);
        EXPECT_EQ(entry.get_function, nullptr);
        EXPECT_EQ(entry.fetch_function, nullptr);
        EXPECT_EQ(entry.assign_function, nullptr);
        EXPECT_EQ(entry.resize_function, nullptr);
      }
    }
    // A class counts once toward writable, however many message members it has. These are the
    // classes whose member entries the next test expects to find in writable pages.
    writable += holds_message;
  }
  EXPECT_EQ(members, 1162u);
  EXPECT_EQ(nested, 383u);
  EXPECT_EQ(message_sequences, 53u);
  EXPECT_EQ(sequences, 132u);
  EXPECT_EQ(writable, 212u);
}

// Whether the process may write at `address`, from the mappings the
// dynamic loader made (constant records lie in pages that are read-only
// once the library is relocated).
class Mappings
{
public:
  // Reads the process's own mapping list once. Each line starts with "begin-end perms", where both
  // addresses are hexadecimal and a 'w' as the second permission character marks writable pages.
  Mappings()
  {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
      std::istringstream in(line);
      std::string range, perms;
      in >> range >> perms;
      const auto dash = range.find('-');
      // Each range is stored half-open, as [begin, end), which matches the comparison in
      // writable(). The size check guards against a short permission field.
      ranges_.push_back(
        {std::stoull(range.substr(0, dash), nullptr, 16), std::stoull(range.substr(dash + 1), nullptr, 16),
          perms.size() > 1 && perms[1] == 'w'});
    }
  }

  // 1 writable, 0 read-only, -1 not mapped.
  int writable(const void * address) const
  {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    // Scans the ranges in file order, and the first range that contains the address decides the
    // result.
    for (const Range & r : ranges_) {
      if (a >= r.begin && a < r.end) {
        return r.writable ? 1 : 0;
      }
    }
    return -1;
  }

private:
  struct Range
  {
    std::uintptr_t begin, end;
    bool writable;
  };
  std::vector<Range> ranges_;
};

// The member tables, and the member entries of classes without a message
// member, are constant; the handles, the entries that the load-time
// initializer completes and the service tables are writable.
TEST(CppMemberTables, ConstantAndWritableRecords)
{
  const Mappings mappings;
  std::size_t constant_entries = 0;
  for (std::size_t i = 0; i < talvoren_protocol__cpp_layout_size; ++i) {
    const TestCppStructureLayout & layout = talvoren_protocol__cpp_layout[i];
    SCOPED_TRACE(layout.c_name);
    const rosidl_message_type_support_t * handle = layout.getter();
    const MessageMembers & table = *members_of(handle);
    bool holds_message = false;
    for (uint32_t m = 0; m < table.member_count_; ++m) {
      holds_message |= table.members_[m].type_id_ == ::rosidl_typesupport_introspection_cpp::ROS_TYPE_MESSAGE;
    }
    // Handles must lie in writable pages and member tables in read-only pages. Member entries must
    // be writable exactly when the class has a message member.
    EXPECT_EQ(mappings.writable(handle), 1);
    EXPECT_EQ(mappings.writable(&table), 0);
    EXPECT_EQ(mappings.writable(table.members_), holds_message ? 1 : 0);
    constant_entries += !holds_message;
  }
  // 186 classes have only constant entries. Together with the 212 classes counted as writable in
  // the first test, this makes up all 398 classes of the layout table.
  EXPECT_EQ(constant_entries, 186u);
  // Each service handle and its service table must be writable, because the getter stores the
  // request and response pointers into that table.
  for (std::size_t i = 0; i < talvoren_protocol__cpp_services_size; ++i) {
    const rosidl_service_type_support_t * handle = talvoren_protocol__cpp_services[i].getter();
    SCOPED_TRACE(talvoren_protocol__cpp_services[i].name);
    EXPECT_EQ(mappings.writable(handle), 1);
    EXPECT_EQ(mappings.writable(handle->data), 1);
  }
}

TEST(CppMemberTables, Figures)
{
  const MessageMembers & posture = table_of("talvoren_protocol__msg__AdjustmentPosture");
  EXPECT_STREQ(posture.message_namespace_, "talvoren_protocol::msg");
  EXPECT_STREQ(posture.message_name_, "AdjustmentPosture");
  EXPECT_EQ(posture.member_count_, 5u);
  EXPECT_EQ(posture.size_of_, 32u);
  // The offsets imply two 4-byte members followed by three 8-byte members. The last one ends at 24
  // + 8 = 32, which is the size_of_ checked above.
  const uint32_t posture_offsets[] = {0, 4, 8, 16, 24};
  const uint8_t posture_codes[] = {13, 13, 2, 2, 2};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(posture.members_[i].offset_, posture_offsets[i]);
    EXPECT_EQ(posture.members_[i].type_id_, posture_codes[i]);
  }

  const MessageMembers & objects = table_of("talvoren_protocol__msg__DectObjects2D");
  EXPECT_EQ(objects.size_of_, 184u);
  const char * names[] = {"header", "objects", "img", "infer_time"};
  const uint32_t offsets[] = {0, 40, 64, 176};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(objects.members_[i].name_, names[i]);
    EXPECT_EQ(objects.members_[i].offset_, offsets[i]);
  }
  // The objects member must point at the same handle that the package's C++ getter returns and
  // that the exported C-linkage getter of the element class returns.
  EXPECT_EQ(objects.members_[1].members_, find_layout("talvoren_protocol__msg__DectObject2D")->getter());
  EXPECT_EQ(
    objects.members_[1].members_,
    call_exported<rosidl_message_type_support_t>(
      "rosidl_typesupport_introspection_cpp__get_message_type_support_handle__talvoren_protocol__msg__DectObject2D"));
  EXPECT_TRUE(objects.members_[1].is_array_);
  // This is a message sequence, so unlike a boolean sequence its elements are addressable through
  // get_function.
  EXPECT_NE(objects.members_[1].get_function, nullptr);
  EXPECT_EQ(objects.members_[3].members_, nullptr);
  // Members whose class comes from another package point at that package's exported handle, which
  // is found here by symbol name.
  EXPECT_EQ(
    call_exported<rosidl_message_type_support_t>(
      "rosidl_typesupport_introspection_cpp__get_message_type_support_handle__std_msgs__msg__Header"),
    objects.members_[0].members_);
  EXPECT_EQ(
    call_exported<rosidl_message_type_support_t>(
      "rosidl_typesupport_introspection_cpp__get_message_type_support_handle__sensor_msgs__msg__Image"),
    objects.members_[2].members_);

  const MessageMembers & cleaning = table_of("talvoren_protocol__srv__ExecuteLocalCleaning_Request");
  // force_flags is the boolean vector used in the accessor tests. Its offset, the offset of
  // stiffness and the table size fix where callers read these members.
  const MessageMember * flags = member_named(cleaning, "force_flags");
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags->type_id_, 6u);
  EXPECT_EQ(flags->offset_, 104u);
  EXPECT_EQ(member_named(cleaning, "stiffness")->offset_, 144u);
  EXPECT_EQ(cleaning.size_of_, 264u);

  const MessageMembers & send_goal = table_of("talvoren_protocol__action__Planner_SendGoal_Request");
  EXPECT_STREQ(send_goal.message_namespace_, "talvoren_protocol::action");
  EXPECT_EQ(send_goal.members_[1].offset_, 16u);
  EXPECT_EQ(send_goal.size_of_, 464u);
  // The goal member of the send-goal request must be the handle of the action's own Goal class.
  EXPECT_EQ(
    send_goal.members_[1].members_, find_layout("talvoren_protocol__action__Planner_Goal")->getter());
  EXPECT_EQ(
    send_goal.members_[0].members_,
    call_exported<rosidl_message_type_support_t>(
      "rosidl_typesupport_introspection_cpp__get_message_type_support_handle__unique_identifier_msgs__msg__UUID"));
  EXPECT_EQ(table_of("talvoren_protocol__action__Planner_SendGoal_Response").size_of_, 12u);

  // Each of these classes has one member, named structure_needs_at_least_one_member, with type id
  // 8 and a class size of 1 byte.
  for (const char * name : {"talvoren_protocol__srv__TrashCloud_Request", "talvoren_protocol__srv__RobotBaseParamGet_Request",
      "talvoren_protocol__action__ArmMapping_Feedback", "talvoren_protocol__action__GlobalPlanning_Feedback",
      "talvoren_protocol__action__CropPathPoint_Feedback", "talvoren_protocol__action__Security_Feedback"})
  {
    const MessageMembers & empty = table_of(name);
    ASSERT_EQ(empty.member_count_, 1u) << name;
    EXPECT_STREQ(empty.members_[0].name_, "structure_needs_at_least_one_member");
    EXPECT_EQ(empty.members_[0].type_id_, 8u);
    EXPECT_EQ(empty.size_of_, 1u);
  }
}

// For all 119 services, checks that both getters agree and that the namespace and name are
// correct. The request and response pointers must equal the member tables of the request and
// response message handles.
TEST(CppServiceTables, EveryServiceIsFilledByEitherGetter)
{
  ASSERT_EQ(talvoren_protocol__cpp_services_size, 119u);
  for (std::size_t i = 0; i < talvoren_protocol__cpp_services_size; ++i) {
    const TestCppServiceLayout & layout = talvoren_protocol__cpp_services[i];
    SCOPED_TRACE(layout.name);
    // Odd services are first reached through the C-linkage getter.
    const rosidl_service_type_support_t * handle = i % 2 ?
      call_exported<rosidl_service_type_support_t>(layout.c_getter) : layout.getter();
    ASSERT_NE(handle, nullptr);
    // Whichever getter was called first, the other getter must then return the same handle.
    EXPECT_EQ(layout.getter(), handle);
    EXPECT_EQ(call_exported<rosidl_service_type_support_t>(layout.c_getter), handle);
    EXPECT_EQ(handle->typesupport_identifier, ::rosidl_typesupport_introspection_cpp::typesupport_identifier);
    EXPECT_EQ(handle->func, &get_service_typesupport_handle_function);
    const auto & table = *static_cast<const ServiceMembers *>(handle->data);
    EXPECT_EQ(std::string(table.service_namespace_), std::string("talvoren_protocol::") + layout.kind);
    EXPECT_STREQ(table.service_name_, layout.name);
    // The check compares pointers, so the service table must refer to the message classes' own
    // tables rather than to copies of them.
    EXPECT_EQ(table.request_members_, members_of(layout.request()));
    EXPECT_EQ(table.response_members_, members_of(layout.response()));
  }
}

// A getter that finds either table null rewrites both.
TEST(CppServiceTables, EitherNullTableRewritesBoth)
{
  const TestCppServiceLayout * speak = nullptr;
  for (std::size_t i = 0; i < talvoren_protocol__cpp_services_size; ++i) {
    if (std::string(talvoren_protocol__cpp_services[i].name) == "Speak") {
      speak = &talvoren_protocol__cpp_services[i];
    }
  }
  ASSERT_NE(speak, nullptr);
  // The table is reached through the handle's const data pointer and made writable here. The
  // earlier test expects the service tables to lie in writable pages.
  auto & table = *static_cast<ServiceMembers *>(const_cast<void *>(speak->getter()->data));
  const MessageMembers * request = members_of(speak->request());
  const MessageMembers * response = members_of(speak->response());
  // stale is a value-initialized table. It serves only as a non-null pointer that differs from
  // both real tables.
  const MessageMembers stale{};

  // Here the request is null and the response points to stale. The C++ getter must restore both
  // pointers, including the non-null one.
  table.request_members_ = nullptr;
  table.response_members_ = &stale;
  speak->getter();
  EXPECT_EQ(table.request_members_, request);
  EXPECT_EQ(table.response_members_, response);

  // This mirrors the case above with the null on the other side, and goes through the C-linkage
  // getter.
  table.request_members_ = &stale;
  table.response_members_ = nullptr;
  call_exported<rosidl_service_type_support_t>(speak->c_getter);
  EXPECT_EQ(table.request_members_, request);
  EXPECT_EQ(table.response_members_, response);

  // Both set: nothing is written.
  table.request_members_ = &stale;
  // With both pointers non-null the getter leaves stale in place. It tests for null only, not for
  // the right pointers.
  table.response_members_ = &stale;
  speak->getter();
  EXPECT_EQ(table.request_members_, &stale);
  // Restores the real tables before stale goes out of scope, so later tests see a complete table.
  table.request_members_ = request;
  table.response_members_ = response;
}

}  // namespace
