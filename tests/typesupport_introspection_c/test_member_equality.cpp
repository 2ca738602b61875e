// __are_equal compares every member: in a copy of a filled structure one
// thing at a time is changed (each number, boolean and string at every
// depth, the first and the last element of every array and non-empty
// sequence, the length of every sequence) and the copy must compare unequal
// to the original both ways, then equal again once the thing is changed
// back. The walk knows the structures only through their C member tables
// and covers every structure of the package and of the stand-in packages,
// in every fill pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "cdr_support.hpp"
#include "introspection_support.hpp"
#include "rosidl_runtime_c/string_functions.h"
#include "test_support/member_changes.hpp"

namespace
{

using namespace member_changes;

// The registry entry of the structure a member table describes.
const test_structure_entry & entry_of(const MessageMembers & table)
{
  static const std::map<std::string, const test_structure_entry *> by_name = [] {
      std::map<std::string, const test_structure_entry *> all;
      for (const auto * entry : cdr_test::all_structures()) {
        all[entry->c_name] = entry;
      }
      return all;
    }();
  return *by_name.at(std::string(table.message_namespace_) + "__" + table.message_name_);
}

class Walker
{
public:
  Walker(const test_structure_entry & entry, const void * original, void * copy)
  : entry_(entry), original_(original), copy_(copy) {}

  // Changes, one at a time, everything in the members of `b`, the copy's
  // counterpart of `a` in the original, and changes it back.
  void walk(const MessageMembers & table, const void * a, void * b, const std::string & path)
  {
    for_each_change(
      table, a, b, path,
      [this](const MessageMember & member, const void * a_field, void * b_field, size_t index,
      const std::string & where) {
        change_element(member, element(member, a_field, index), element(member, b_field, index), where);
      },
      [this](const MessageMember & member, const void * a_field, void * b_field, size_t length,
      size_t changed, const std::string & where) {change_length(member, a_field, b_field, length, changed, where);});
  }

  size_t changes() const {return changes_;}

private:
  // Whether original and copy compare as `equal`, both ways.
  void expect(bool equal, const std::string & where)
  {
    EXPECT_EQ(entry_.are_equal(original_, copy_), equal) << where << (equal ? " changed back" : " changed");
    EXPECT_EQ(entry_.are_equal(copy_, original_), equal) << where << (equal ? " changed back" : " changed");
  }

  // One number, boolean or string, or every member of a nested structure.
  void change_element(const MessageMember & member, const void * a, void * b, const std::string & where)
  {
    if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE) {
      walk(*members_of(member.members_), a, b, where);
      return;
    }
    ++changes_;
    if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_STRING) {
      auto * text = static_cast<rosidl_runtime_c__String *>(b);
      ASSERT_TRUE(rosidl_runtime_c__String__assign(text, changed_text(text->data).c_str())) << where;
    } else {
      ASSERT_NE(number_size(member.type_id_), 0u) << where << ": type code " << int(member.type_id_);
      change_number(member.type_id_, b);
    }
    expect(false, where);
    copy_element(member, a, b);
    expect(true, where);
  }

  // The sequence of `length` elements given `changed` elements through the
  // table's resize (which leaves them initialized), the common ones copied
  // from the original; then given back its length and elements.
  void change_length(
    const MessageMember & member, const void * a, void * b, size_t length, size_t changed, const std::string & where)
  {
    ++changes_;
    ASSERT_TRUE(member.resize_function(b, changed)) << where;
    for (size_t i = 0; i < std::min(length, changed); ++i) {
      copy_element(member, member.get_const_function(a, i), member.get_function(b, i));
    }
    expect(false, where);
    ASSERT_TRUE(member.resize_function(b, length)) << where;
    for (size_t i = 0; i < length; ++i) {
      copy_element(member, member.get_const_function(a, i), member.get_function(b, i));
    }
    expect(true, where);
  }

  static void copy_element(const MessageMember & member, const void * from, void * to)
  {
    if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE) {
      ASSERT_TRUE(entry_of(*members_of(member.members_)).copy(from, to));
    } else if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_STRING) {
      const auto * text = static_cast<const rosidl_runtime_c__String *>(from);
      ASSERT_TRUE(rosidl_runtime_c__String__assignn(static_cast<rosidl_runtime_c__String *>(to), text->data, text->size));
    } else {
      std::memcpy(to, from, number_size(member.type_id_));
    }
  }

  const test_structure_entry & entry_;
  const void * original_;
  void * copy_;
  size_t changes_ = 0;
};

class MemberEquality : public ::testing::TestWithParam<std::string> {};

TEST_P(MemberEquality, EverySingleChangeIsSeenAndUndone)
{
  uint32_t seed = 0;
  for (const test_structure_entry * entry : cdr_test::structures_of(GetParam())) {
    SCOPED_TRACE(entry->c_name);
    const rosidl_message_type_support_t * handle = introspection_handle(entry->c_name);
    ASSERT_NE(handle, nullptr);
    for (size_t pass = 0; pass < test_fill_pass_count; ++pass) {
      SCOPED_TRACE(test_fill_passes[pass].name);
      void * original = entry->create();
      void * copy = entry->create();
      ASSERT_TRUE(original && copy);
      ASSERT_TRUE(entry->fill_with(original, seed += 7919, test_fill_passes[pass].lengths));
      ASSERT_TRUE(entry->copy(original, copy));
      ASSERT_TRUE(entry->are_equal(original, copy));

      Walker walker(*entry, original, copy);
      walker.walk(*members_of(handle), original, copy, entry->name);
      EXPECT_GT(walker.changes(), 0u);

      entry->destroy(original);
      entry->destroy(copy);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
  EveryPackage, MemberEquality, ::testing::ValuesIn(cdr_test::packages()),
  [](const ::testing::TestParamInfo<std::string> & info) {return info.param;});

}  // namespace
