// The member tables and handles of every structure and service type,
// against the C layout as the compiler sees it, and the getters that fill
// them on request.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "introspection_support.hpp"
#include "registry_lookup.hpp"
#include "rosidl_typesupport_introspection_c/identifier.h"
#include "typesupport_introspection_c/layout_table.h"

namespace
{

// Names of the six accessor slots of a member entry, in the order the functions array below fills
// them. Each name is also the middle part of the exported symbol that a sequence member's slot
// must point to.
const char * const kAccessors[6] = {
  "size_function", "get_const_function", "get_function", "fetch_function", "assign_function", "resize_function"};

// Builds the exported symbol name of one of a structure's functions: its C name, then the
// introspection infix, then `what`. For example, C name "talvoren_protocol__msg__TOF" and what
// "TOF_init_function" give
// "talvoren_protocol__msg__TOF__rosidl_typesupport_introspection_c__TOF_init_function".
std::string entry_name(const test_structure_entry & s, const std::string & what)
{
  return std::string(s.c_name) + "__rosidl_typesupport_introspection_c__" + what;
}

// Groups the generated layout rows by structure C name and keeps table order inside each group, so
// rows[m] lines up with members_[m] by position. A structure without rows gets no key, and
// layout.at then throws.
std::map<std::string, std::vector<const test_member_layout *>> layout_by_structure()
{
  std::map<std::string, std::vector<const test_member_layout *>> out;
  for (size_t i = 0; i < talvoren_protocol__member_layout_size; ++i) {
    out[talvoren_protocol__member_layout[i].c_name].push_back(&talvoren_protocol__member_layout[i]);
  }
  return out;
}

// Checks each registry entry's handle and member table field by field against the generated layout
// rows. The totals at the end then fail if a structure is missing from both the registry and the
// layout.
TEST(MemberTables, DescribeEveryStructureAsTheCompilerLaysItOut)
{
  const auto layout = layout_by_structure();
  size_t entries = 0, message_entries = 0, message_sequences = 0, sequences = 0;
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & s = talvoren_protocol__test_registry[i];
    SCOPED_TRACE(s.c_name);
    const rosidl_message_type_support_t * handle = introspection_handle(s.c_name);
    ASSERT_NE(handle, nullptr);
    // A second lookup must give the same pointer, so the handle is one static object and is not
    // rebuilt per call.
    EXPECT_EQ(handle, introspection_handle(s.c_name));
    // Compares addresses, not text, so the handle must carry the library's own identifier string
    // rather than an equal copy.
    EXPECT_EQ(handle->typesupport_identifier, rosidl_typesupport_introspection_c__identifier);
    EXPECT_EQ(handle->func, &get_message_typesupport_handle_function);

    const MessageMembers * table = members_of(handle);
    EXPECT_STREQ(table->message_namespace_, (std::string("talvoren_protocol__") + s.kind).c_str());
    EXPECT_STREQ(table->message_name_, s.name);
    EXPECT_EQ(table->size_of_, s.size);
    // The init and fini slots must be exactly the functions the library exports under the derived
    // names.
    EXPECT_EQ(reinterpret_cast<void *>(table->init_function),
      exported(entry_name(s, std::string(s.name) + "_init_function")));
    EXPECT_EQ(reinterpret_cast<void *>(table->fini_function),
      exported(entry_name(s, std::string(s.name) + "_fini_function")));

    const auto & rows = layout.at(s.c_name);
    // Asserted so that a count mismatch stops here, before rows[m] is read past the end of the
    // group.
    ASSERT_EQ(table->member_count_, rows.size());
    for (uint32_t m = 0; m < table->member_count_; ++m) {
      const MessageMember & member = table->members_[m];
      const test_member_layout & row = *rows[m];
      SCOPED_TRACE(row.member);
      EXPECT_STREQ(member.name_, row.member);
      EXPECT_EQ(member.type_id_, row.type_code);
      EXPECT_EQ(member.is_array_, row.is_sequence);
      // For every member of this package the table carries no string bound, no fixed array size
      // and no default value.
      EXPECT_EQ(member.string_upper_bound_, 0u);
      EXPECT_EQ(member.array_size_, 0u);
      EXPECT_FALSE(member.is_upper_bound_);
      EXPECT_EQ(member.default_value_, nullptr);
      // in place, aligned, inside the structure, after the previous member
      EXPECT_EQ(member.offset_, row.offset);
      // The offset must be a multiple of the member's alignment, and the member must end inside
      // size_of_.
      EXPECT_EQ(member.offset_ % row.alignment, 0u);
      EXPECT_LE(member.offset_ + row.size, table->size_of_);
      // Padding may sit between members, but a member may never start before the previous one
      // ends.
      if (m > 0) {
        EXPECT_GE(member.offset_, table->members_[m - 1].offset_ + rows[m - 1]->size);
      }
      // Only rows with a nested getter are message-typed; their handle must be the one that getter
      // returns, not a copy of it.
      if (row.nested_getter) {
        // filled by the structure's getter, identifier included
        const rosidl_message_type_support_t * stored = member.members_;
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->typesupport_identifier, rosidl_typesupport_introspection_c__identifier);
        EXPECT_EQ(stored, call_getter<rosidl_message_type_support_t>(row.nested_getter));
      } else {
        EXPECT_EQ(member.members_, nullptr);
      }
      // The six slots are gathered in kAccessors order, so index k names the slot in failure
      // messages.
      const void * functions[6] = {
        reinterpret_cast<void *>(member.size_function), reinterpret_cast<void *>(member.get_const_function),
        reinterpret_cast<void *>(member.get_function), reinterpret_cast<void *>(member.fetch_function),
        reinterpret_cast<void *>(member.assign_function), reinterpret_cast<void *>(member.resize_function)};
      for (int k = 0; k < 6; ++k) {
        // A sequence member's slot k must be the exported function named
        // "<accessor>__<Name>__<member>". Every other member has all six slots null.
        if (row.is_sequence) {
          EXPECT_EQ(functions[k], exported(entry_name(s, std::string(kAccessors[k]) + "__" + s.name + "__" + row.member)))
            << kAccessors[k];
        } else {
          EXPECT_EQ(functions[k], nullptr) << kAccessors[k];
        }
      }
      ++entries;
      // Each bool adds 0 or 1. Entries with type code 18 are counted as message entries, and those
      // that are also sequences are counted as message sequences.
      message_entries += member.type_id_ == 18;
      message_sequences += member.type_id_ == 18 && member.is_array_;
      sequences += member.is_array_;
    }
  }
  // Fixed totals pin the size of the whole registry and of the member tables, so a structure or
  // member lost from both sides still fails.
  EXPECT_EQ(talvoren_protocol__test_registry_size, 398u);
  EXPECT_EQ(entries, 1162u);
  EXPECT_EQ(message_entries, 383u);
  EXPECT_EQ(message_sequences, 53u);
  EXPECT_EQ(sequences, 132u);
}

// Sizes and offsets here are written out by hand rather than taken from the layout table. A layout
// table generated wrong in the same way as the member tables therefore still fails.
TEST(MemberTables, HandCheckedLayouts)
{
  struct Case
  {
    const char * c_name;
    size_t size;
    std::vector<std::pair<const char *, uint32_t>> members;  // name, offset
    // Type code expected for members_[0].
    uint8_t first_type;
  };
  // The entries of size 1 are structures without fields that carry the single placeholder member
  // at offset 0.
  const std::vector<Case> cases = {
    {"talvoren_protocol__msg__DectObjects2D", 160, {{"header", 0}, {"objects", 32}, {"img", 56}, {"infer_time", 152}}, 18},
    {"talvoren_protocol__action__Planner_SendGoal_Response", 12, {{"accepted", 0}, {"stamp", 4}}, 6},
    {"talvoren_protocol__srv__TrashCloud_Request", 1, {{"structure_needs_at_least_one_member", 0}}, 8},
    {"talvoren_protocol__srv__RobotBaseParamGet_Request", 1, {{"structure_needs_at_least_one_member", 0}}, 8},
    {"talvoren_protocol__action__ArmMapping_Feedback", 1, {{"structure_needs_at_least_one_member", 0}}, 8},
    {"talvoren_protocol__action__GlobalPlanning_Feedback", 1, {{"structure_needs_at_least_one_member", 0}}, 8},
    {"talvoren_protocol__action__CropPathPoint_Feedback", 1, {{"structure_needs_at_least_one_member", 0}}, 8},
    {"talvoren_protocol__action__Security_Feedback", 1, {{"structure_needs_at_least_one_member", 0}}, 8},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.c_name);
    const MessageMembers * table = members_of(introspection_handle(c.c_name));
    EXPECT_EQ(table->size_of_, c.size);
    ASSERT_EQ(table->member_count_, c.members.size());
    EXPECT_EQ(table->members_[0].type_id_, c.first_type);
    for (size_t m = 0; m < c.members.size(); ++m) {
      EXPECT_STREQ(table->members_[m].name_, c.members[m].first);
      EXPECT_EQ(table->members_[m].offset_, c.members[m].second);
    }
  }
  // force_flags is found by name rather than by position. If the name repeats, the last match
  // wins.
  const MessageMembers * request = members_of(introspection_handle("talvoren_protocol__srv__ExecuteLocalCleaning_Request"));
  const MessageMember * flags = nullptr;
  for (uint32_t m = 0; m < request->member_count_; ++m) {
    if (std::strcmp(request->members_[m].name_, "force_flags") == 0) {
      flags = &request->members_[m];
    }
  }
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags->type_id_, 6);
  EXPECT_TRUE(flags->is_array_);
  // Only sequence members get a resize function, so a non-null one confirms the sequence flag.
  EXPECT_NE(flags->resize_function, nullptr);
}

// Runs in a process of its own, so the first call of each getter below is
// the first call in the process.
TEST(MessageGetters, FillTheNestedHandlesOfTheWholeTreeOnTheFirstCall)
{
  // Only the DectObjects2D getter is called here; the nested handles are read straight from its
  // table.
  const MessageMember * members = members_of(introspection_handle("talvoren_protocol__msg__DectObjects2D"))->members_;
  // the own type's handle is complete although its getter was not called directly
  const rosidl_message_type_support_t * objects = members[1].members_;
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(objects->typesupport_identifier, rosidl_typesupport_introspection_c__identifier);
  EXPECT_EQ(objects, introspection_handle("talvoren_protocol__msg__DectObject2D"));
  EXPECT_EQ(members[0].members_, introspection_handle("std_msgs__msg__Header"));
  EXPECT_EQ(members[2].members_, introspection_handle("sensor_msgs__msg__Image"));
  // infer_time is not a message and not a sequence, so it has neither a nested handle nor
  // accessors.
  EXPECT_EQ(members[3].members_, nullptr);
  EXPECT_EQ(members[3].size_function, nullptr);

  // one call completes the tree below it: Trashes holds Trash, which holds
  // Poses; and a type that several members use is stored into each
  const MessageMember & trashes = members_of(introspection_handle("talvoren_protocol__msg__Trashes"))->members_[1];
  // Asserted by name because members_[1] is picked by position.
  ASSERT_STREQ(trashes.name_, "trashes");
  ASSERT_NE(trashes.members_, nullptr);
  const MessageMembers * trash = members_of(trashes.members_);
  std::vector<const rosidl_message_type_support_t *> poses;
  for (uint32_t m = 0; m < trash->member_count_; ++m) {
    const std::string name = trash->members_[m].name_;
    if (name == "grab_pose" || name == "obb_pose") {
      poses.push_back(trash->members_[m].members_);
    }
  }
  ASSERT_EQ(poses.size(), 2u);
  ASSERT_NE(poses[0], nullptr);
  // grab_pose and obb_pose use the same type, and both entries must hold the one shared handle.
  EXPECT_EQ(poses[0], poses[1]);
  EXPECT_EQ(poses[0], introspection_handle("geometry_msgs__msg__Pose"));
}

TEST(MessageGetters, KeepAnIdentifierThatIsAlreadySet)
{
  const char * const name = "talvoren_protocol__msg__AdjustmentPosture";
  // const_cast lets the test write into the static handle the getter returns.
  auto * handle = const_cast<rosidl_message_type_support_t *>(introspection_handle(name));
  const char * const other = "set by someone else";
  handle->typesupport_identifier = other;
  // Calling the getter again with the identifier already set returns the same handle and leaves
  // the identifier as it was.
  EXPECT_EQ(introspection_handle(name), handle);
  EXPECT_EQ(handle->typesupport_identifier, other);
  // Restored so that later tests in the same process see the library's identifier again.
  handle->typesupport_identifier = rosidl_typesupport_introspection_c__identifier;
}

// Services are found as registry entries whose name ends in "_Request". For example, name
// "Speak_Request" of kind "srv" gives service "Speak" and prefix "talvoren_protocol__srv__Speak";
// action requests such as Planner_SendGoal_Request are found the same way.
TEST(ServiceGetters, DescribeEveryServiceType)
{
  size_t services = 0;
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & s = talvoren_protocol__test_registry[i];
    const std::string name = s.name;
    if (!ends_with(name, "_Request")) {
      continue;
    }
    const std::string service = name.substr(0, name.size() - std::strlen("_Request"));
    const std::string prefix = std::string("talvoren_protocol__") + s.kind + "__" + service;
    SCOPED_TRACE(prefix);
    const auto * handle = call_getter<rosidl_service_type_support_t>(
      "rosidl_typesupport_introspection_c__get_service_type_support_handle__" + prefix);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle, call_getter<rosidl_service_type_support_t>(
        "rosidl_typesupport_introspection_c__get_service_type_support_handle__" + prefix));
    EXPECT_EQ(handle->typesupport_identifier, rosidl_typesupport_introspection_c__identifier);
    EXPECT_EQ(handle->func, &get_service_typesupport_handle_function);
    const auto * table = static_cast<const ServiceMembers *>(handle->data);
    EXPECT_STREQ(table->service_namespace_, (std::string("talvoren_protocol__") + s.kind).c_str());
    // Compares the C string with a std::string through operator==, so contents are compared, not
    // addresses.
    EXPECT_EQ(table->service_name_, service);
    // The request and response tables must be the very message tables, not copies of them.
    EXPECT_EQ(table->request_members_, members_of(introspection_handle(prefix + "_Request")));
    EXPECT_EQ(table->response_members_, members_of(introspection_handle(prefix + "_Response")));
    ++services;
  }
  EXPECT_EQ(services, 119u);
}

// The getters of Speak's request and response, interposed by this program:
// the service getter reaches them through the dynamic symbol table, so
// these count its calls and forward to the library's own.
int speak_request_calls = 0;
int speak_response_calls = 0;
// And the Pose getter, which the message getters of the package call for
// every Pose member.
int pose_calls = 0;

// Counter is a template argument, so each interposer gets its own instantiation and counter.
// dlsym(RTLD_NEXT, symbol) finds the next definition of the symbol after this program, which is
// the library's own getter.
template<int * Counter>
const rosidl_message_type_support_t * forward(const char * symbol)
{
  using Getter = const rosidl_message_type_support_t * (*)();
  ++*Counter;
  return reinterpret_cast<Getter>(dlsym(RTLD_NEXT, symbol))();
}

}  // namespace

// extern "C" keeps the name unmangled, so it matches the symbol the library resolves through the
// dynamic symbol table.
extern "C" const rosidl_message_type_support_t *
rosidl_typesupport_introspection_c__get_message_type_support_handle__talvoren_protocol__srv__Speak_Request()
{
  // For an extern "C" function, __func__ is its own unmangled name, which is the same symbol to
  // look up in the next object.
  return forward<&speak_request_calls>(__func__);
}

extern "C" const rosidl_message_type_support_t *
rosidl_typesupport_introspection_c__get_message_type_support_handle__talvoren_protocol__srv__Speak_Response()
{
  return forward<&speak_response_calls>(__func__);
}

extern "C" const rosidl_message_type_support_t *
rosidl_typesupport_introspection_c__get_message_type_support_handle__geometry_msgs__msg__Pose()
{
  // Every call of the Pose getter from the package's message getters lands here first.
  return forward<&pose_calls>(__func__);
}

namespace
{

// A message getter fetches the handle of each message member on every call,
// not only while the entry is null, and once per member: Trash has two
// Pose members.
TEST(MessageGetters, StoreTheNestedHandlesOnEveryCall)
{
  const rosidl_message_type_support_t * handle = introspection_handle("talvoren_protocol__msg__Trash");
  auto * members = const_cast<MessageMember *>(members_of(handle)->members_);
  std::map<std::string, MessageMember *> by_name;
  for (uint32_t m = 0; m < members_of(handle)->member_count_; ++m) {
    by_name[members[m].name_] = &members[m];
  }
  const rosidl_message_type_support_t * pose = by_name.at("grab_pose")->members_;
  const rosidl_message_type_support_t * image = by_name.at("img")->members_;
  ASSERT_NE(pose, nullptr);
  ASSERT_NE(image, nullptr);

  // Reset after the lookup above, because that call already counted.
  pose_calls = 0;
  EXPECT_EQ(introspection_handle("talvoren_protocol__msg__Trash"), handle);
  // Two calls, one for grab_pose and one for obb_pose.
  EXPECT_EQ(pose_calls, 2);

  // entries cleared or overwritten in between are stored again
  by_name.at("grab_pose")->members_ = nullptr;
  // obb_pose gets a wrong handle that is not null, to show that set entries are overwritten too,
  // not only null ones.
  by_name.at("obb_pose")->members_ = image;
  by_name.at("img")->members_ = nullptr;
  EXPECT_EQ(introspection_handle("talvoren_protocol__msg__Trash"), handle);
  // Four in total: the two earlier calls plus two more.
  EXPECT_EQ(pose_calls, 4);
  EXPECT_EQ(by_name.at("grab_pose")->members_, pose);
  EXPECT_EQ(by_name.at("obb_pose")->members_, pose);
  EXPECT_EQ(by_name.at("img")->members_, image);
  // x is not a message member and stays null.
  EXPECT_EQ(by_name.at("x")->members_, nullptr);
}

// Service getters, unlike message getters, fetch a message table only while the table's entry is
// null.
TEST(ServiceGetters, FetchEachTableOnlyWhileItIsNull)
{
  const std::string getter = "rosidl_typesupport_introspection_c__get_service_type_support_handle__talvoren_protocol__srv__Speak";
  const auto * handle = call_getter<rosidl_service_type_support_t>(getter);
  // const_cast lets the test edit the static service table behind the handle.
  auto * table = static_cast<ServiceMembers *>(const_cast<void *>(handle->data));
  const MessageMembers * request = table->request_members_;
  const MessageMembers * response = table->response_members_;

  // both null, as in the library image: each getter is called once
  table->request_members_ = nullptr;
  table->response_members_ = nullptr;
  speak_request_calls = speak_response_calls = 0;
  EXPECT_EQ(call_getter<rosidl_service_type_support_t>(getter), handle);
  EXPECT_EQ(table->request_members_, request);
  EXPECT_EQ(table->response_members_, response);
  EXPECT_EQ(speak_request_calls, 1);
  EXPECT_EQ(speak_response_calls, 1);

  // both set: a call calls no message getter
  EXPECT_EQ(call_getter<rosidl_service_type_support_t>(getter), handle);
  EXPECT_EQ(speak_request_calls, 1);
  EXPECT_EQ(speak_response_calls, 1);

  // a table set by someone else stays; a null one is fetched again
  const MessageMembers other = *request;
  table->request_members_ = &other;
  table->response_members_ = nullptr;
  call_getter<rosidl_service_type_support_t>(getter);
  EXPECT_EQ(table->request_members_, &other);
  EXPECT_EQ(table->response_members_, response);
  EXPECT_EQ(speak_request_calls, 1);
  EXPECT_EQ(speak_response_calls, 2);
  // Restored so that later calls see the library's table again.
  table->request_members_ = request;
}

}  // namespace
