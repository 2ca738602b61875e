// operator== and operator!= of the message classes compare every member:
// in a copy of a filled object one thing at a time is changed (each number,
// boolean and string at every depth, the first and the last element of
// every array and non-empty sequence, the length of every sequence) and the
// copy must compare unequal to the original both ways, then equal again
// once the thing is changed back. The walk knows the classes only through
// their C++ member tables; the objects come filled from the C fill through
// the generated C-to-C++ copies, and the operators are called through the
// generated C++ test tables, for every structure of the package and of the
// stand-in packages, in every fill pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "cpp_cdr_support.hpp"
#include "introspection_cpp_support.hpp"
#include "test_support/member_changes.hpp"

namespace
{

using namespace member_changes;
using cpp_introspection::MessageMember;
using cpp_introspection::MessageMembers;
using cpp_introspection::members_of;
namespace ts = ::rosidl_typesupport_introspection_cpp;

// The C++ test table entry of the class a member table describes.
const cpp_test_structure_entry & entry_of(const MessageMembers & table)
{
  static const std::map<std::string, const cpp_test_structure_entry *> by_name = [] {
      std::map<std::string, const cpp_test_structure_entry *> all;
      for (const auto * entry : cpp_cdr_test::all_structures()) {
        all[entry->c_name] = entry;
      }
      return all;
    }();
  std::string c_name = std::string(table.message_namespace_) + "::" + table.message_name_;
  for (size_t at; (at = c_name.find("::")) != std::string::npos; ) {
    c_name.replace(at, 2, "__");
  }
  return *by_name.at(c_name);
}

// Numbers and booleans in arrays and sequences go through the fetch and
// assign accessors, which the boolean vector has in place of get.
void read_number(const MessageMember & member, const void * field, size_t index, void * value)
{
  if (index == kSingle) {
    std::memcpy(value, field, number_size(member.type_id_));
  } else {
    member.fetch_function(field, index, value);
  }
}

void write_number(const MessageMember & member, void * field, size_t index, const void * value)
{
  if (index == kSingle) {
    std::memcpy(field, value, number_size(member.type_id_));
  } else {
    member.assign_function(field, index, value);
  }
}

class Walker
{
public:
  Walker(const cpp_test_structure_entry & entry, const void * original, void * copy)
  : entry_(entry), original_(original), copy_(copy) {}

  // Changes, one at a time, everything in the members of `b`, the copy's
  // counterpart of `a` in the original, and changes it back.
  void walk(const MessageMembers & table, const void * a, void * b, const std::string & path)
  {
    for_each_change(
      table, a, b, path,
      [this](const MessageMember & member, const void * a_field, void * b_field, size_t index,
      const std::string & where) {change_element(member, a_field, b_field, index, where);},
      [this](const MessageMember & member, const void * a_field, void * b_field, size_t length,
      size_t changed, const std::string & where) {change_length(member, a_field, b_field, length, changed, where);});
  }

  size_t changes() const {return changes_;}

private:
  // Whether original and copy compare as `equal` by == and != (their
  // negation), both ways.
  void expect(bool equal, const std::string & where)
  {
    const std::string what = where + (equal ? " changed back" : " changed");
    EXPECT_EQ(entry_.equal(original_, copy_), equal) << what;
    EXPECT_EQ(entry_.equal(copy_, original_), equal) << what;
    EXPECT_EQ(entry_.not_equal(original_, copy_), !equal) << what;
    EXPECT_EQ(entry_.not_equal(copy_, original_), !equal) << what;
  }

  // One number, boolean or string, or every member of a nested structure.
  void change_element(
    const MessageMember & member, const void * a_field, void * b_field, size_t index, const std::string & where)
  {
    if (member.type_id_ == ts::ROS_TYPE_MESSAGE) {
      walk(*members_of(member.members_), element(member, a_field, index), element(member, b_field, index), where);
      return;
    }
    ++changes_;
    if (member.type_id_ == ts::ROS_TYPE_STRING) {
      auto & text = *static_cast<std::string *>(element(member, b_field, index));
      text = changed_text(text);
    } else {
      ASSERT_NE(number_size(member.type_id_), 0u) << where << ": type code " << int(member.type_id_);
      alignas(8) unsigned char value[8];
      read_number(member, b_field, index, value);
      change_number(member.type_id_, value);
      write_number(member, b_field, index, value);
    }
    expect(false, where);
    copy_element(member, a_field, b_field, index);
    expect(true, where);
  }

  // The sequence of `length` elements given `changed` elements through the
  // table's resize, the common ones copied from the original; then given
  // back its length and elements.
  void change_length(
    const MessageMember & member, const void * a, void * b, size_t length, size_t changed, const std::string & where)
  {
    ++changes_;
    member.resize_function(b, changed);
    for (size_t i = 0; i < std::min(length, changed); ++i) {
      copy_element(member, a, b, i);
    }
    expect(false, where);
    member.resize_function(b, length);
    for (size_t i = 0; i < length; ++i) {
      copy_element(member, a, b, i);
    }
    expect(true, where);
  }

  static void copy_element(const MessageMember & member, const void * a_field, void * b_field, size_t index)
  {
    if (member.type_id_ == ts::ROS_TYPE_MESSAGE) {
      entry_of(*members_of(member.members_)).assign(element(member, a_field, index), element(member, b_field, index));
    } else if (member.type_id_ == ts::ROS_TYPE_STRING) {
      *static_cast<std::string *>(element(member, b_field, index)) =
        *static_cast<const std::string *>(element(member, a_field, index));
    } else {
      alignas(8) unsigned char value[8];
      read_number(member, a_field, index, value);
      write_number(member, b_field, index, value);
    }
  }

  const cpp_test_structure_entry & entry_;
  const void * original_;
  void * copy_;
  size_t changes_ = 0;
};

class MemberEquality : public ::testing::TestWithParam<std::string> {};

TEST_P(MemberEquality, EverySingleChangeIsSeenAndUndone)
{
  uint32_t seed = 0;
  for (const cpp_test_structure_entry * entry : cpp_cdr_test::structures_of(GetParam())) {
    SCOPED_TRACE(entry->c_name);
    const test_structure_entry & c = cdr_test::structure(entry->c_name);
    const auto * handle = cpp_introspection::call_exported<rosidl_message_type_support_t>(
      std::string("rosidl_typesupport_introspection_cpp__get_message_type_support_handle__") + entry->c_name);
    ASSERT_NE(handle, nullptr);
    for (size_t pass = 0; pass < test_fill_pass_count; ++pass) {
      SCOPED_TRACE(test_fill_passes[pass].name);
      cdr_test::Message filled(c);
      ASSERT_TRUE(c.fill_with(filled.get(), seed += 7919, test_fill_passes[pass].lengths));
      cpp_cdr_test::Object original(*entry), copy(*entry);
      entry->copy_from_c(filled.get(), original.get());
      entry->assign(original.get(), copy.get());
      ASSERT_TRUE(entry->equal(original.get(), copy.get()));

      Walker walker(*entry, original.get(), copy.get());
      walker.walk(*members_of(handle), original.get(), copy.get(), c.name);
      EXPECT_GT(walker.changes(), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
  EveryPackage, MemberEquality, ::testing::ValuesIn(cdr_test::packages()),
  [](const ::testing::TestParamInfo<std::string> & info) {return info.param;});

}  // namespace
