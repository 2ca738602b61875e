// The C and the C++ member tables describe the same data, structure by
// structure: a walker that knows the structures only through the tables
// copies a filled C structure (read through the C tables) into a fresh C++
// object (written through the C++ tables), then back into a fresh C
// structure, and the result equals the original. Names, type codes and
// sequence flags must agree member by member for the walk to be possible.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "introspection_cpp_support.hpp"
#include "rosidl_runtime_c/string_functions.h"
#include "rosidl_typesupport_introspection_c/field_types.h"
#include "rosidl_typesupport_introspection_c/message_introspection.h"
#include "test_support/number_sizes.hpp"
#include "test_support/registry.h"

namespace
{

using namespace cpp_introspection;
using CMembers = rosidl_typesupport_introspection_c__MessageMembers;
using CMember = rosidl_typesupport_introspection_c__MessageMember;
namespace ts = ::rosidl_typesupport_introspection_cpp;

// The C introspection handle carries its member table in its data pointer. The same cast serves
// the top-level handles and the members_ field of nested message members, which holds the nested
// message's handle.
const CMembers * c_members_of(const rosidl_message_type_support_t * handle)
{
  return static_cast<const CMembers *>(handle->data);
}

// Copies between a C structure and a C++ object using only their two member tables, recursing into
// nested messages; failure keeps the first mismatch found.
struct Walker
{
  std::string failure;

  // Only the first message is kept, so the deepest mismatch survives the false returns up the
  // recursion; returning false lets callers write return fail(...).
  bool fail(const std::string & what)
  {
    if (failure.empty()) {
      failure = what;
    }
    return false;
  }

  // Both tables must agree on name, type code, the array-or-sequence flag and array size before
  // any bytes are copied between offsets.
  bool same_shape(const CMember & c, const MessageMember & cpp, const std::string & path)
  {
    if (std::strcmp(c.name_, cpp.name_) != 0) {
      return fail(path + ": names " + c.name_ + " / " + cpp.name_);
    }
    if (c.type_id_ != cpp.type_id_ || c.is_array_ != cpp.is_array_ || c.array_size_ != cpp.array_size_) {
      return fail(path + ": type code, sequence flag or array size differ");
    }
    return true;
  }

  // One element, C to C++.
  bool element_to_cpp(const CMember & c, const MessageMember & cpp, const void * from, void * to, const std::string & path)
  {
    // Strings copy the C string's null-terminated data, nested messages recurse with their own two
    // tables, and every other code is copied bytewise for number_size bytes, so C and C++ numbers
    // must share one representation.
    switch (c.type_id_) {
      case ts::ROS_TYPE_STRING:
        *static_cast<std::string *>(to) = static_cast<const rosidl_runtime_c__String *>(from)->data;
        return true;
      case ts::ROS_TYPE_MESSAGE:
        return to_cpp(*c_members_of(c.members_), *members_of(cpp.members_), from, to, path);
      default:
        std::memcpy(to, from, number_size(c.type_id_));
        return true;
    }
  }

  // One element, C++ to C.
  bool element_to_c(const CMember & c, const MessageMember & cpp, const void * from, void * to, const std::string & path)
  {
    // The C string assignment allocates and can fail; that failure is reported with the member's
    // path.
    switch (c.type_id_) {
      case ts::ROS_TYPE_STRING:
        if (!rosidl_runtime_c__String__assign(
            static_cast<rosidl_runtime_c__String *>(to), static_cast<const std::string *>(from)->c_str()))
        {
          return fail(path + ": string not assigned");
        }
        return true;
      case ts::ROS_TYPE_MESSAGE:
        return to_c(*c_members_of(c.members_), *members_of(cpp.members_), from, to, path);
      default:
        std::memcpy(to, from, number_size(c.type_id_));
        return true;
    }
  }

  // Numbers and strings go into the C++ vector through its assign
  // accessor, messages in place through get; the boolean vector has only
  // assign.
  bool to_cpp(const CMembers & ct, const MessageMembers & cppt, const void * from, void * to, const std::string & path)
  {
    // The member count is checked only here; to_c indexes the C++ table by the C count, so it must
    // run after to_cpp has passed for the same tables.
    if (ct.member_count_ != cppt.member_count_) {
      return fail(path + ": member counts differ");
    }
    for (uint32_t i = 0; i < ct.member_count_; ++i) {
      const CMember & c = ct.members_[i];
      const MessageMember & cpp = cppt.members_[i];
      const std::string where = path + "." + c.name_;
      if (!same_shape(c, cpp, where)) {
        return false;
      }
      const void * c_at = static_cast<const unsigned char *>(from) + c.offset_;
      void * cpp_at = static_cast<unsigned char *>(to) + cpp.offset_;
      if (!c.is_array_) {
        if (!element_to_cpp(c, cpp, c_at, cpp_at, where)) {
          return false;
        }
        continue;
      }
      // The length comes from the C side. Only C++ members with a resize entry are resized; for
      // one without, the size check that follows requires the C length to equal the C++ length
      // already there.
      const std::size_t n = c.size_function(c_at);
      if (cpp.resize_function) {
        cpp.resize_function(cpp_at, n);
      }
      if (cpp.size_function(cpp_at) != n) {
        return fail(where + ": sizes differ");
      }
      for (std::size_t k = 0; k < n; ++k) {
        const void * element = c.get_const_function(c_at, k);
        // Nested messages are converted in place through get; a C string is first turned into a
        // temporary std::string for assign; numbers and booleans hand assign the C element's
        // address.
        if (c.type_id_ == ts::ROS_TYPE_MESSAGE) {
          if (!element_to_cpp(c, cpp, element, cpp.get_function(cpp_at, k), where)) {
            return false;
          }
        } else if (c.type_id_ == ts::ROS_TYPE_STRING) {
          const std::string value = static_cast<const rosidl_runtime_c__String *>(element)->data;
          cpp.assign_function(cpp_at, k, &value);
        } else {
          cpp.assign_function(cpp_at, k, element);
        }
      }
    }
    return true;
  }

  // Numbers come out of the C++ vector through its fetch accessor, strings
  // and messages through get_const.
  bool to_c(const CMembers & ct, const MessageMembers & cppt, const void * from, void * to, const std::string & path)
  {
    for (uint32_t i = 0; i < ct.member_count_; ++i) {
      const CMember & c = ct.members_[i];
      const MessageMember & cpp = cppt.members_[i];
      const std::string where = path + "." + c.name_;
      const void * cpp_at = static_cast<const unsigned char *>(from) + cpp.offset_;
      void * c_at = static_cast<unsigned char *>(to) + c.offset_;
      if (!c.is_array_) {
        if (!element_to_c(c, cpp, cpp_at, c_at, where)) {
          return false;
        }
        continue;
      }
      const std::size_t n = cpp.size_function(cpp_at);
      // Only C members with a resize entry are resized, and a failed resize stops the walk; the
      // C++ length decides how many elements are written.
      if (c.resize_function && !c.resize_function(c_at, n)) {
        return fail(where + ": C sequence not resized");
      }
      for (std::size_t k = 0; k < n; ++k) {
        void * element = c.get_function(c_at, k);
        // Strings and messages go through element_to_c. A boolean is fetched into a local bool and
        // only its single byte is copied into the C element; other numbers are fetched straight
        // into C memory.
        if (c.type_id_ == ts::ROS_TYPE_MESSAGE || c.type_id_ == ts::ROS_TYPE_STRING) {
          if (!element_to_c(c, cpp, cpp.get_const_function(cpp_at, k), element, where)) {
            return false;
          }
        } else if (c.type_id_ == ts::ROS_TYPE_BOOLEAN) {
          bool value = false;
          cpp.fetch_function(cpp_at, k, &value);
          std::memcpy(element, &value, 1);
        } else {
          cpp.fetch_function(cpp_at, k, element);
        }
      }
    }
    return true;
  }
};

// Memory for one structure or object, aligned for either.
struct Block
{
  // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up: 40
  // becomes 48, 48 stays 48. The memory holds nothing until an init entry runs.
  explicit Block(std::size_t size)
  : bytes(static_cast<unsigned char *>(std::aligned_alloc(16, (size + 15) / 16 * 16))) {}
  ~Block() {std::free(bytes);}
  unsigned char * bytes;
};

TEST(CAndCppTables, EveryStructureSurvivesTheRoundTrip)
{
  // The registry must list exactly 398 structures, so a shorter registry fails rather than testing
  // fewer.
  ASSERT_EQ(talvoren_protocol__test_registry_size, 398u);
  for (std::size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & entry = talvoren_protocol__test_registry[i];
    SCOPED_TRACE(entry.c_name);
    // The C table comes from the exported C-linkage getter named after the structure, the C++
    // table from the layout's template getter.
    const auto * c_handle = call_exported<rosidl_message_type_support_t>(
      std::string("rosidl_typesupport_introspection_c__get_message_type_support_handle__") + entry.c_name);
    const TestCppStructureLayout * layout = find_layout(entry.c_name);
    ASSERT_NE(c_handle, nullptr);
    ASSERT_NE(layout, nullptr);
    const CMembers & ct = *c_members_of(c_handle);
    const MessageMembers & cppt = *members_of(layout->getter());

    for (std::size_t pass = 0; pass < test_fill_pass_count; ++pass) {
      SCOPED_TRACE(test_fill_passes[pass].name);
      Block original(ct.size_of_), object(cppt.size_of_), back(ct.size_of_);
      ASSERT_TRUE(entry.init(original.bytes));
      // Each structure gets its own seed, 977 for the first and 1954 for the second, and each pass
      // its own sequence lengths.
      ASSERT_TRUE(entry.fill_with(original.bytes, static_cast<uint32_t>(977 * (i + 1)), test_fill_passes[pass].lengths));
      // The C++ object is constructed through its init entry; back is initialized too so that to_c
      // can assign its strings and resize its sequences.
      cppt.init_function(object.bytes, rosidl_runtime_cpp::MessageInitialization::ALL);
      ASSERT_TRUE(entry.init(back.bytes));

      Walker walker;
      // The structure's C name starts each path; a failed walk prints the first mismatch.
      EXPECT_TRUE(walker.to_cpp(ct, cppt, original.bytes, object.bytes, ct.message_name_)) << walker.failure;
      EXPECT_TRUE(walker.to_c(ct, cppt, object.bytes, back.bytes, ct.message_name_)) << walker.failure;
      EXPECT_TRUE(entry.are_equal(original.bytes, back.bytes));

      // All three blocks are finalized before their memory is freed at the end of the pass.
      cppt.fini_function(object.bytes);
      entry.fini(original.bytes);
      entry.fini(back.bytes);
    }
  }
}

}  // namespace
