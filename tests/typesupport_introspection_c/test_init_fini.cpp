// The init and fini entries of every structure: they do what the
// structure's __init and __fini do, for every initialization mode, and a
// structure whose initialization failed is left safe to finalize.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "allocation_hooks.hpp"
#include "introspection_support.hpp"
#include "rosidl_runtime_c/message_initialization.h"
#include "test_support/registry.h"

namespace
{

const rosidl_runtime_c__message_initialization kModes[] = {
  ROSIDL_RUNTIME_C_MSG_INIT_ALL, ROSIDL_RUNTIME_C_MSG_INIT_SKIP, ROSIDL_RUNTIME_C_MSG_INIT_ZERO,
  ROSIDL_RUNTIME_C_MSG_INIT_DEFAULTS_ONLY};

bool all_bytes(const std::vector<unsigned char> & memory, unsigned char value)
{
  return std::all_of(memory.begin(), memory.end(), [value](unsigned char b) {return b == value;});
}

TEST(InitFiniEntries, InitializeAsInitForEveryModeAndReleaseEverything)
{
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & s = talvoren_protocol__test_registry[i];
    SCOPED_TRACE(s.c_name);
    const MessageMembers * table = members_of(introspection_handle(s.c_name));
    std::vector<unsigned char> reference(s.size, 0);
    ASSERT_TRUE(s.init(reference.data()));
    for (const auto mode : kModes) {
      SCOPED_TRACE(mode);
      std::vector<unsigned char> memory(s.size, 0);
      std::vector<unsigned char> primitive(s.size, 0x5a);
      AllocationWindow window;
      table->init_function(memory.data(), mode);
      EXPECT_TRUE(s.are_equal(memory.data(), reference.data()));
      table->fini_function(memory.data());
      EXPECT_EQ(window.live(), 0);
      if (s.all_primitive) {
        // nothing to initialize: not a byte is touched, whatever it held
        table->init_function(primitive.data(), mode);
        EXPECT_TRUE(all_bytes(primitive, 0x5a));
        table->fini_function(primitive.data());
        EXPECT_TRUE(all_bytes(primitive, 0x5a));
        EXPECT_EQ(window.requests(), 0);
      }
    }
    s.fini(reference.data());
  }
}

TEST(InitFiniEntries, IgnoreANullPointer)
{
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const MessageMembers * table = members_of(introspection_handle(talvoren_protocol__test_registry[i].c_name));
    table->init_function(nullptr, ROSIDL_RUNTIME_C_MSG_INIT_ALL);
    table->fini_function(nullptr);
  }
}

// The init entry cannot report a failed __init. Whichever allocation fails,
// and even in memory that held garbage, it leaves a structure that the fini
// entry finalizes safely, with nothing left allocated.
TEST(InitFiniEntries, LeaveAStructureWhoseInitFailedSafeToFinalize)
{
  size_t failures = 0;
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & s = talvoren_protocol__test_registry[i];
    if (s.all_primitive) {
      continue;
    }
    SCOPED_TRACE(s.c_name);
    const MessageMembers * table = members_of(introspection_handle(s.c_name));
    for (long fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(fail_at);
      std::vector<unsigned char> memory(s.size, 0xa5);
      AllocationWindow window(fail_at);
      table->init_function(memory.data(), ROSIDL_RUNTIME_C_MSG_INIT_ALL);
      const bool failed = window.failed();
      if (failed) {
        EXPECT_TRUE(all_bytes(memory, 0));
        EXPECT_EQ(window.live(), 0);
        ++failures;
      }
      table->fini_function(memory.data());
      EXPECT_EQ(window.live(), 0);
      if (!failed) {
        break;
      }
    }
  }
  EXPECT_GT(failures, 0u);
}

}  // namespace
