// The six accessors of every sequence member, on sequences that hold
// elements, and the cases the element kinds make special.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "allocation_hooks.hpp"
#include "introspection_support.hpp"
#include "registry_lookup.hpp"
#include "rosidl_runtime_c/message_initialization.h"
#include "rosidl_runtime_c/string_functions.h"
#include "rosidl_typesupport_introspection_c/field_types.h"

namespace
{

// Every sequence record: data, size, capacity.
struct SequenceRecord
{
  // Points at `size` elements laid out back to back. The test reads the generated C sequence
  // structures through this view, so it relies on each of them starting with data, size and
  // capacity in this order.
  void * data;
  size_t size;
  size_t capacity;
};

// Returns the entry by reference. When no member has that name it throws, which gtest reports as a
// failure of the running test.
const MessageMember & member_named(const char * c_name, const char * member)
{
  const MessageMembers * table = members_of(introspection_handle(c_name));
  for (uint32_t m = 0; m < table->member_count_; ++m) {
    if (std::strcmp(table->members_[m].name_, member) == 0) {
      return table->members_[m];
    }
  }
  throw std::runtime_error(std::string("no member ") + member);
}

// A value for an element, different from `old`, that the caller owns: a new
// string or an initialized message, or the old bits with every byte changed.
std::vector<unsigned char> new_value(const MessageMember & member, const void * old)
{
  // element_size gives the bytes of one element, so the vector can hold a string, a message or a
  // number.
  const size_t size = element_size(member);
  std::vector<unsigned char> value(size);
  if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_STRING) {
    auto * text = reinterpret_cast<rosidl_runtime_c__String *>(value.data());
    // Initialized first, so that assign has a valid string to write into.
    rosidl_runtime_c__String__init(text);
    rosidl_runtime_c__String__assign(text, "assigned through the table");
  } else if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE) {
    // The nested type's init function fills the storage with the message's default values.
    members_of(member.members_)->init_function(value.data(), ROSIDL_RUNTIME_C_MSG_INIT_ALL);
  } else {
    // Starts from the old bits so the value keeps the type's width. Flipping the low bit of each
    // byte always gives a different value; for example, bytes 0x02 0x01 become 0x03 0x00.
    std::memcpy(value.data(), old, size);
    for (auto & byte : value) {
      byte ^= 0x01;  // a boolean stays 0 or 1
    }
  }
  return value;
}

// Releases what an element owns, as a caller does before assigning over it.
void release_element(const MessageMember & member, void * element)
{
  // Numbers own no storage, so only strings and messages are released.
  if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_STRING) {
    rosidl_runtime_c__String__fini(static_cast<rosidl_runtime_c__String *>(element));
  } else if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE) {
    members_of(member.members_)->fini_function(element);
  }
}

TEST(SequenceAccessors, WorkOnEverySequenceMemberThatHoldsElements)
{
  size_t checked = 0;
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    const test_structure_entry & s = talvoren_protocol__test_registry[i];
    const MessageMembers * table = members_of(introspection_handle(s.c_name));
    SCOPED_TRACE(s.c_name);
    AllocationWindow window;  // what is made here is released here (so no trace is pushed in it)
    void * message = s.create();
    for (uint32_t m = 0; m < table->member_count_; ++m) {
      if (table->members_[m].is_array_) {  // a fresh structure holds no elements
        EXPECT_EQ(table->members_[m].size_function(static_cast<char *>(message) + table->members_[m].offset_), 0u);
      }
    }
    // i seeds the fill. The assertion below requires the fill to give each sequence at least one
    // element.
    ASSERT_TRUE(s.fill(message, static_cast<uint32_t>(i)));
    for (uint32_t m = 0; m < table->member_count_; ++m) {
      const MessageMember & member = table->members_[m];
      if (!member.is_array_) {
        continue;
      }
      void * sequence = static_cast<char *>(message) + member.offset_;
      auto * record = static_cast<SequenceRecord *>(sequence);
      const size_t size = record->size;
      const size_t element = element_size(member);
      ASSERT_GE(size, 1u) << member.name_;
      EXPECT_EQ(member.size_function(sequence), size) << member.name_;
      for (size_t index = 0; index < size; ++index) {
        // The expected address comes from the record itself: data plus index times the element
        // size.
        const void * address = static_cast<char *>(record->data) + index * element;
        EXPECT_EQ(member.get_const_function(sequence, index), address) << member.name_;
        EXPECT_EQ(member.get_function(sequence, index), address) << member.name_;
        // Prefilled with 0xee, so a fetch that wrote nothing would not compare equal.
        std::vector<unsigned char> copy(element, 0xee);
        member.fetch_function(sequence, index, copy.data());
        EXPECT_EQ(std::memcmp(copy.data(), address, element), 0) << member.name_;
      }

      // assign hands a new value to the last element, whose old contents
      // the caller released first; the element now owns the value
      const size_t last = size - 1;
      // The new value is derived from the old contents, so it is built before they are released.
      // The vector is never released afterwards, because the element now owns what it points to.
      std::vector<unsigned char> value = new_value(member, member.get_const_function(sequence, last));
      release_element(member, member.get_function(sequence, last));
      member.assign_function(sequence, last, value.data());
      std::vector<unsigned char> back(element, 0xee);
      member.fetch_function(sequence, last, back.data());
      // For strings and messages this compares the bytes of the structure, pointers included, so
      // the element must hold the caller's buffers themselves.
      EXPECT_EQ(back, value) << member.name_;

      // resize discards the contents and leaves new elements
      ASSERT_TRUE(member.resize_function(sequence, size + 1)) << member.name_;
      EXPECT_EQ(member.size_function(sequence), size + 1) << member.name_;
      // Capacity must be exactly the new size, not rounded up.
      EXPECT_EQ(record->capacity, size + 1) << member.name_;
      // Every string, including those at the old indices, must be empty, which shows that resize
      // discarded the old contents.
      if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_STRING) {
        for (size_t index = 0; index <= size; ++index) {
          EXPECT_EQ(static_cast<const rosidl_runtime_c__String *>(member.get_const_function(sequence, index))->size, 0u) << member.name_;
        }
      }
      // Resizing to 0 must free the storage and zero the whole record.
      ASSERT_TRUE(member.resize_function(sequence, 0)) << member.name_;
      EXPECT_EQ(record->data, nullptr) << member.name_;
      EXPECT_EQ(record->size, 0u) << member.name_;
      EXPECT_EQ(record->capacity, 0u) << member.name_;
      ++checked;
    }
    s.destroy(message);
    // Every allocation made inside the window, by fill, assign or resize, must have been freed by
    // destroy.
    EXPECT_EQ(window.live(), 0);
  }
  // 132 is the same sequence total that the member-table test counts.
  EXPECT_EQ(checked, 132u);
}

TEST(SequenceAccessors, ReadTheRecordAndStepByTheElementSize)
{
  // Only addresses are computed and no element is read, so zeroed storage is enough.
  unsigned char storage[8 * sizeof(rosidl_runtime_c__String)] = {};
  struct Case
  {
    const char * c_name;
    const char * member;
    size_t step;
  };
  const Case cases[] = {
    {"talvoren_protocol__msg__TOF", "intensity", 2},
    {"talvoren_protocol__msg__RobotEvent", "params", sizeof(rosidl_runtime_c__String)},
    {"talvoren_protocol__msg__ObjectList", "data", members_of(introspection_handle("talvoren_protocol__msg__Object"))->size_of_},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.member);
    const MessageMember & member = member_named(c.c_name, c.member);
    // A size of 2 and a capacity of 5 tell the two fields apart.
    SequenceRecord record{storage, 2, 5};
    EXPECT_EQ(member.size_function(&record), 2u);  // size, never capacity
    EXPECT_EQ(member.get_const_function(&record, 0), storage);
    // Index 3 lies past size 2, and the accessor still returns data plus 3 times the step without
    // comparing the index to the size.
    EXPECT_EQ(member.get_function(&record, 3), storage + 3 * c.step);
  }
}

TEST(SequenceAccessors, CopyElementsBitForBit)
{
  // a boolean byte other than 0 or 1, and a float NaN with a payload
  const MessageMember & flags = member_named("talvoren_protocol__srv__ExecuteLocalCleaning_Request", "force_flags");
  // 0x02 is not a normal boolean byte, and fetch must pass it through unchanged.
  unsigned char bytes[2] = {0x00, 0x02};
  SequenceRecord bools{bytes, 2, 2};
  unsigned char fetched = 0;
  flags.fetch_function(&bools, 1, &fetched);
  EXPECT_EQ(fetched, 0x02);

  const MessageMember & x = member_named("talvoren_protocol__msg__RoadExtract", "x");
  const uint32_t nan_bits = 0x7fa00001u;
  float floats[1];
  std::memcpy(floats, &nan_bits, sizeof(nan_bits));
  SequenceRecord record{floats, 1, 1};
  uint32_t out = 0;
  // The result is read into a uint32_t and compared as bits, because comparing NaN floats would
  // always fail.
  x.fetch_function(&record, 0, &out);
  EXPECT_EQ(out, nan_bits);
  const uint32_t other_nan = 0xffc00123u;
  // Assigning a different NaN checks the copy in the other direction.
  x.assign_function(&record, 0, &other_nan);
  EXPECT_EQ(std::memcmp(floats, &other_nan, sizeof(other_nan)), 0);
}

// The element accessors of TOF.intensity, interposed by this program: fetch
// and assign reach the element through them, by name, so these count the
// calls and forward to the library's own.
int get_const_calls = 0;
int get_calls = 0;

}  // namespace

extern "C" const void *
talvoren_protocol__msg__TOF__rosidl_typesupport_introspection_c__get_const_function__TOF__intensity(
  const void * member, size_t index)
{
  using Accessor = const void * (*)(const void *, size_t);
  ++get_const_calls;
  // __func__ is this function's unmangled name, and RTLD_NEXT finds the library's definition
  // behind this one.
  return reinterpret_cast<Accessor>(dlsym(RTLD_NEXT, __func__))(member, index);
}

extern "C" void *
talvoren_protocol__msg__TOF__rosidl_typesupport_introspection_c__get_function__TOF__intensity(
  void * member, size_t index)
{
  using Accessor = void * (*)(void *, size_t);
  ++get_calls;
  return reinterpret_cast<Accessor>(dlsym(RTLD_NEXT, __func__))(member, index);
}

namespace
{

TEST(SequenceAccessors, FetchAndAssignGoThroughTheExportedElementAccessors)
{
  const MessageMember & intensity = member_named("talvoren_protocol__msg__TOF", "intensity");
  uint16_t values[3] = {11, 22, 33};
  SequenceRecord record{values, 3, 3};
  get_const_calls = get_calls = 0;
  uint16_t out = 0;
  // fetch reads through get_const once and never through get.
  intensity.fetch_function(&record, 2, &out);
  EXPECT_EQ(out, 33);
  EXPECT_EQ(get_const_calls, 1);
  EXPECT_EQ(get_calls, 0);
  const uint16_t in = 44;
  // assign writes through get once and never through get_const.
  intensity.assign_function(&record, 1, &in);
  EXPECT_EQ(values[1], 44);
  EXPECT_EQ(get_const_calls, 1);
  EXPECT_EQ(get_calls, 1);
}

TEST(SequenceAccessors, FetchAndAssignStringsWithoutCopyingBuffers)
{
  const MessageMember & params = member_named("talvoren_protocol__msg__RobotEvent", "params");
  rosidl_runtime_c__String__Sequence sequence;
  ASSERT_TRUE(rosidl_runtime_c__String__Sequence__init(&sequence, 2));
  ASSERT_TRUE(rosidl_runtime_c__String__assign(&sequence.data[1], "element"));
  char * const former = sequence.data[1].data;

  rosidl_runtime_c__String view;  // uninitialized storage is fine
  // fetch copies the string structure itself, so the view shares the element's buffer.
  params.fetch_function(&sequence, 1, &view);
  EXPECT_EQ(view.data, former);
  EXPECT_EQ(view.size, sequence.data[1].size);

  rosidl_runtime_c__String value;
  rosidl_runtime_c__String__init(&value);
  rosidl_runtime_c__String__assign(&value, "value");
  // assign stores the caller's structure in the element and neither frees nor copies the buffer
  // the element held before.
  params.assign_function(&sequence, 1, &value);
  EXPECT_EQ(sequence.data[1].data, value.data);
  EXPECT_EQ(sequence.data[1].size, value.size);
  EXPECT_EQ(sequence.data[1].capacity, value.capacity);
  EXPECT_STREQ(former, "element");  // not released, not changed: the caller's to release

  // Rebuilds a string around the old buffer to free it: size 7 is the length of "element", and
  // capacity 8 adds the terminator. value is not released, because the sequence now owns its
  // buffer and frees it below.
  rosidl_runtime_c__String old{former, 7, 8};
  rosidl_runtime_c__String__fini(&old);
  rosidl_runtime_c__String__Sequence__fini(&sequence);
}

TEST(SequenceAccessors, ResizeOwnElementsToFreshlyInitializedOnes)
{
  const test_structure_entry * list = find_structure("talvoren_protocol__msg__ObjectList");
  const test_structure_entry * object = find_structure("talvoren_protocol__msg__Object");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(object, nullptr);
  const MessageMember & data = member_named("talvoren_protocol__msg__ObjectList", "data");
  // Zeroed, then initialized, to give a reference element with default contents.
  std::vector<unsigned char> fresh(object->size, 0);
  ASSERT_TRUE(object->init(fresh.data()));

  AllocationWindow window;
  void * message = list->create();
  void * sequence = static_cast<char *>(message) + data.offset_;
  auto * record = static_cast<SequenceRecord *>(sequence);
  ASSERT_TRUE(data.resize_function(sequence, 3));
  for (size_t index = 0; index < 3; ++index) {
    // Seeds 40, 41 and 42 give contents that differ from the fresh element.
    ASSERT_TRUE(object->fill(data.get_function(sequence, index), 40 + index));
  }
  // Resizing to the same size still replaces every element with a fresh one.
  ASSERT_TRUE(data.resize_function(sequence, 3));
  EXPECT_EQ(record->size, 3u);
  EXPECT_EQ(record->capacity, 3u);
  for (size_t index = 0; index < 3; ++index) {
    EXPECT_TRUE(object->are_equal(data.get_const_function(sequence, index), fresh.data())) << index;
  }
  ASSERT_TRUE(data.resize_function(sequence, 0));
  EXPECT_EQ(record->data, nullptr);
  EXPECT_EQ(record->size, 0u);
  EXPECT_EQ(record->capacity, 0u);

  // storage refused: false, the old elements released, the record empty
  ASSERT_TRUE(data.resize_function(sequence, 2));
  {
    // Inside this window an allocation is refused, which failed() then confirms.
    AllocationWindow refusing(1);
    EXPECT_FALSE(data.resize_function(sequence, 3));
    EXPECT_TRUE(refusing.failed());
  }
  // After the failure the old two elements are gone and the record is left empty, not half-built.
  EXPECT_EQ(record->data, nullptr);
  EXPECT_EQ(record->size, 0u);
  EXPECT_EQ(record->capacity, 0u);
  list->destroy(message);
  EXPECT_EQ(window.live(), 0);
  // fresh was initialized outside the window and is released last.
  object->fini(fresh.data());
}

}  // namespace
