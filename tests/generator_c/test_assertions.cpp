// The three invariant checks of __Sequence__fini stop the process in every
// build type (the library is built with NDEBUG) with the standard assertion
// message, which names the generated source by its path below the build
// directory and the function.
#include <gtest/gtest.h>

#include <string>

#include "structures.h"

using structures::Record;

namespace {

std::string escape_regex(const std::string & text)
{
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

// ": <path>:<line>: <function>: Assertion `<expression>' failed": the
// leading ": " follows the program name, so the path is not absolute.
std::string assertion_message(const test_structure_entry & e, const char * expression)
{
  const std::string file = std::string("rosidl_generator_c/talvoren_protocol/") + e.kind +
    "/detail/" + e.file_snake + "__functions.c";
  return ": " + escape_regex(file) + ":[0-9]+: " + escape_regex(e.c_name) +
         "__Sequence__fini: Assertion `" + escape_regex(expression) + "' failed";
}

// One structure of each kind, and the structures of a file with several.
const char * const kStructures[] = {
  "talvoren_protocol__msg__Point2D",
  "talvoren_protocol__msg__DectObjects2D",
  "talvoren_protocol__srv__Speak_Request",
  "talvoren_protocol__srv__TrashCloud_Response",
  "talvoren_protocol__action__Planner_Goal",
  "talvoren_protocol__action__Planner_FeedbackMessage",
};

TEST(SequenceAssertionsDeathTest, BrokenRecordsStopTheProcess)
{
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const char * name : kStructures) {
    SCOPED_TRACE(name);
    const test_structure_entry * e = structures::find(name);
    ASSERT_NE(e, nullptr);
    unsigned char dummy[8];
    Record data_without_capacity{dummy, 0, 0};
    EXPECT_DEATH(e->sequence_fini(&data_without_capacity),
      assertion_message(*e, "array->capacity > 0"));
    Record size_without_data{nullptr, 3, 3};
    EXPECT_DEATH(e->sequence_fini(&size_without_data), assertion_message(*e, "0 == array->size"));
    Record capacity_without_data{nullptr, 0, 2};
    EXPECT_DEATH(e->sequence_fini(&capacity_without_data),
      assertion_message(*e, "0 == array->capacity"));
  }
}

}  // namespace
