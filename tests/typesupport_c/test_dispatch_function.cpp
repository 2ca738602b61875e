// The dispatch function of the rosidl_typesupport_c stand-in on maps made
// here: it loads only lib<package>__<identifier>.so built from the map's
// own strings, and answers null to whatever it cannot resolve.
#include <gtest/gtest.h>

#include <string>

#include "dispatch_support.hpp"
#include "rosidl_typesupport_c/message_type_support_dispatch.h"
#include "rosidl_typesupport_c/service_type_support_dispatch.h"

namespace
{

// One map to build: package and identifier become its only entry, symbol is the getter it names,
// and resolves says whether a handle must come back.
struct Case
{
  const char * what;
  std::string package;
  std::string identifier;
  std::string symbol;
  bool resolves;
};

TEST(DispatchFunction, ResolvesOnlyWhatTheMapNamesSafely)
{
  const std::string getter =
    "rosidl_typesupport_introspection_c__get_message_type_support_handle__talvoren_protocol__msg__Point2D";
  // Only the first case names an existing library and symbol; each other case changes one field of
  // it, so a null answer is due to that field alone.
  const Case cases[] = {
    {"the package's own entry", "talvoren_protocol", kIntrospection, getter, true},
    {"a package without that library", "no_such_package", kIntrospection, getter, false},
    {"a symbol the library lacks", "talvoren_protocol", kIntrospection, "no_such_symbol", false},
    {"a path in the package name", "../build/talvoren_protocol", kIntrospection, getter, false},
    {"a path in the identifier", "talvoren_protocol", "x/../rosidl_typesupport_introspection_c", getter, false},
    {"an empty package name", "", kIntrospection, getter, false},
    {"an overlong package name", std::string(300, 'a'), kIntrospection, getter, false},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    // Map, handle and slot are rebuilt per case with a null slot, so a library resolved in one
    // case never answers the next.
    const char * identifiers[1] = {c.identifier.c_str()};
    const char * symbols[1] = {c.symbol.c_str()};
    void * slots[1] = {nullptr};
    const type_support_map_t map = {1, c.package.c_str(), identifiers, symbols, slots};
    const rosidl_message_type_support_t handle = {
      "rosidl_typesupport_c", &map, rosidl_typesupport_c__get_message_typesupport_handle_function};
    // The identifier asked for is the map's own, so only the map's package, identifier and symbol
    // decide the answer.
    const rosidl_message_type_support_t * resolved = handle.func(&handle, c.identifier.c_str());
    if (c.resolves) {
      ASSERT_NE(resolved, nullptr);
      EXPECT_STREQ(resolved->typesupport_identifier, kIntrospection);
      // A successful resolution keeps the opened library in the slot.
      EXPECT_NE(slots[0], nullptr);
    } else {
      EXPECT_EQ(resolved, nullptr);
    }
    // Releases the library handle the slot received, whether or not the case expected it.
    if (slots[0]) {
      dlclose(slots[0]);
    }
  }
}

TEST(DispatchFunction, AnswersNullToMissingArguments)
{
  const char * identifiers[1] = {kIntrospection};
  const char * symbols[1] = {"rosidl_typesupport_introspection_c__get_service_type_support_handle__talvoren_protocol__srv__Speak"};
  void * slots[1] = {nullptr};
  const type_support_map_t map = {1, "talvoren_protocol", identifiers, symbols, slots};
  const rosidl_service_type_support_t handle = {
    "rosidl_typesupport_c", &map, rosidl_typesupport_c__get_service_typesupport_handle_function};
  // Same dispatch function, but with no map behind the handle.
  const rosidl_service_type_support_t no_map = {"rosidl_typesupport_c", nullptr, handle.func};
  EXPECT_EQ(rosidl_typesupport_c__get_service_typesupport_handle_function(nullptr, kIntrospection), nullptr);
  EXPECT_EQ(rosidl_typesupport_c__get_service_typesupport_handle_function(&handle, nullptr), nullptr);
  EXPECT_EQ(rosidl_typesupport_c__get_service_typesupport_handle_function(&no_map, kIntrospection), nullptr);
  EXPECT_EQ(rosidl_typesupport_c__get_message_typesupport_handle_function(nullptr, kIntrospection), nullptr);
  // None of the calls with a missing argument touched the slot; only the valid call below fills
  // it.
  EXPECT_EQ(slots[0], nullptr);
  EXPECT_NE(rosidl_typesupport_c__get_service_typesupport_handle_function(&handle, kIntrospection), nullptr);
  // Releases the library the successful call stored in the slot.
  dlclose(slots[0]);
}

}  // namespace
