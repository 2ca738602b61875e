/*
 * Walks C structures through their member tables to fill, compare, size and rewrite them. Each
 * entry point loops over members_ and reaches a field by its offset_. Arrays are reached through
 * the size, get and resize accessors, and nested messages by recursing with
 * members_of(member.members_). walker_fill derives every value from a seed mixed per member and
 * per element. walker_cdr_size advances a running offset by the CDR alignment and width rules and
 * returns the distance covered.
 */
#include "introspection_walker.hpp"

#include <cstring>

#include "rosidl_runtime_c/string_functions.h"
#include "rosidl_typesupport_introspection_c/field_types.h"
#include "test_support/number_sizes.hpp"

namespace
{

// Unsigned arithmetic wraps, and the added 1 keeps mix(0, 0) at 1; mix(0, 1) gives 2654435762.
uint32_t mix(uint32_t seed, uint32_t salt) { return (seed + salt) * 2654435761u + 1u; }

// A fixed-size array of a nested package; every other member with elements
// is a sequence.
bool is_fixed_array(const MessageMember & member)
{
  // An array_size_ of 0 is an unbounded sequence, and is_upper_bound_ marks a bounded one; both
  // need resizing and carry a length on the wire.
  return member.is_array_ && member.array_size_ > 0 && !member.is_upper_bound_;
}

template<typename T>
void store(void * element, T value) { std::memcpy(element, &value, sizeof(value)); }

bool fill_element(const MessageMember & member, void * element, uint32_t seed)
{
  switch (member.type_id_) {
    case rosidl_typesupport_introspection_c__ROS_TYPE_FLOAT:
      // Taking seed modulo 1000 keeps the value exact in a float, and the added 0.25 keeps it from
      // being zero; seed 1001 stores 0.75.
      store(element, static_cast<float>(seed % 1000u) * 0.5f + 0.25f);
      return true;
    case rosidl_typesupport_introspection_c__ROS_TYPE_DOUBLE:
      store(element, static_cast<double>(seed) * 0.125 + 0.0625);
      return true;
    case rosidl_typesupport_introspection_c__ROS_TYPE_BOOLEAN:
      store(element, true);
      return true;
    case rosidl_typesupport_introspection_c__ROS_TYPE_UINT8:
    case rosidl_typesupport_introspection_c__ROS_TYPE_INT8:
      // Setting the low bit keeps every stored integer nonzero, whatever the seed.
      store(element, static_cast<uint8_t>(seed | 1u));
      return true;
    case rosidl_typesupport_introspection_c__ROS_TYPE_UINT16:
      store(element, static_cast<uint16_t>(seed | 1u));
      return true;
    case rosidl_typesupport_introspection_c__ROS_TYPE_UINT32:
    case rosidl_typesupport_introspection_c__ROS_TYPE_INT32:
      store(element, static_cast<uint32_t>(seed | 1u));
      return true;
    case rosidl_typesupport_introspection_c__ROS_TYPE_INT64:
      // Seed 1 stores 2^33 + 1; the low bit keeps seed 0 nonzero too.
      store(element, (static_cast<uint64_t>(seed) << 33) | 1u);
      return true;
    case rosidl_typesupport_introspection_c__ROS_TYPE_STRING:
      // A failed assignment returns false, and walker_fill stops on it.
      return rosidl_runtime_c__String__assign(
        static_cast<rosidl_runtime_c__String *>(element), ("walked " + std::to_string(seed)).c_str());
    case rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE:
      return walker_fill(*members_of(member.members_), element, seed);
    default:
      // Any other type code makes the fill fail instead of leaving a member at its initial value.
      return false;
  }
}

bool element_equal(const MessageMember & member, const void * lhs, const void * rhs, std::string & where)
{
  switch (member.type_id_) {
    case rosidl_typesupport_introspection_c__ROS_TYPE_STRING: {
      const auto * a = static_cast<const rosidl_runtime_c__String *>(lhs);
      const auto * b = static_cast<const rosidl_runtime_c__String *>(rhs);
      // Only size bytes are compared, so the terminator and spare capacity are ignored.
      return a->size == b->size && std::memcmp(a->data, b->data, a->size) == 0;
    }
    case rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE:
      return walker_equal(*members_of(member.members_), lhs, rhs, where);
    default:
      // Numbers compare bit for bit, so a NaN equals its own copy while 0.0 and -0.0 differ.
      return std::memcmp(lhs, rhs, element_size(member)) == 0;
  }
}

}  // namespace

bool walker_fill(const MessageMembers & table, void * message, uint32_t seed)
{
  for (uint32_t m = 0; m < table.member_count_; ++m) {
    const MessageMember & member = table.members_[m];
    void * field = static_cast<char *>(message) + member.offset_;
    // Each member gets its own seed from its index, so equal seeds never give neighbouring members
    // the same value.
    const uint32_t value_seed = mix(seed, m);
    if (!member.is_array_) {
      if (!fill_element(member, field, value_seed)) {
        return false;
      }
      continue;
    }
    size_t count = member.array_size_;
    if (!is_fixed_array(member)) {
      // Sequences get 1 to 3 elements; a value_seed of 5 gives 3. Fixed arrays keep array_size_
      // and are never resized.
      count = 1u + value_seed % 3u;
      if (!member.resize_function(field, count)) {
        return false;
      }
    }
    for (size_t i = 0; i < count; ++i) {
      // Each element is seeded by its index, so the elements differ from one another.
      if (!fill_element(member, member.get_function(field, i), mix(value_seed, static_cast<uint32_t>(i)))) {
        return false;
      }
    }
  }
  return true;
}

bool walker_member_equal(
  const MessageMembers & table, uint32_t index, const void * lhs, const void * rhs, std::string & where)
{
  const MessageMember & member = table.members_[index];
  const void * a = static_cast<const char *>(lhs) + member.offset_;
  const void * b = static_cast<const char *>(rhs) + member.offset_;
  bool equal = true;
  if (!member.is_array_) {
    equal = element_equal(member, a, b, where);
  } else {
    // The lengths are compared before any element, and the loop stops at the first element that
    // differs.
    const size_t count = member.size_function(a);
    equal = count == member.size_function(b);
    for (size_t i = 0; equal && i < count; ++i) {
      equal = element_equal(member, member.get_const_function(a, i), member.get_const_function(b, i), where);
    }
  }
  if (!equal) {
    where = std::string(table.message_name_) + "." + member.name_ + (where.empty() ? "" : " > " + where);
  }
  return equal;
}

bool walker_equal(const MessageMembers & table, const void * lhs, const void * rhs, std::string & where)
{
  for (uint32_t m = 0; m < table.member_count_; ++m) {
    // The walk stops at the first difference, so where names only that one.
    if (!walker_member_equal(table, m, lhs, rhs, where)) {
      return false;
    }
  }
  return true;
}

namespace
{

// The bytes one value of a number kind takes on the wire (its alignment too).
std::size_t wire_width(const MessageMember & member)
{
  return number_size(member.type_id_);
}

std::size_t aligned(std::size_t offset, std::size_t width)
{
  // This rounds up to a multiple of width: offset 5 with width 4 gives 8, and width 1 leaves the
  // offset unchanged.
  return (offset + width - 1) / width * width;
}

// The offset after one string, or one nested structure, that starts at `offset`.
std::size_t after_element(const MessageMember & member, const void * element, std::size_t offset, bool count_empty)
{
  if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_STRING) {
    // A string is a 4-aligned 32-bit length followed by its characters and a terminating null;
    // size 5 from offset 1 ends at 4 + 4 + 6 = 14.
    return aligned(offset, 4) + 4 + static_cast<const rosidl_runtime_c__String *>(element)->size + 1;
  }
  // Nested structures are measured from the running offset, so their alignment continues from
  // where the outer one stands.
  return offset + walker_cdr_size(*members_of(member.members_), element, offset, count_empty);
}

}  // namespace

std::size_t walker_cdr_size(
  const MessageMembers & table, const void * message, std::size_t offset, bool count_empty_padding)
{
  const std::size_t start = offset;
  for (uint32_t m = 0; m < table.member_count_; ++m) {
    const MessageMember & member = table.members_[m];
    const void * field = static_cast<const char *>(message) + member.offset_;
    const bool number = member.type_id_ != rosidl_typesupport_introspection_c__ROS_TYPE_STRING &&
      member.type_id_ != rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE;
    size_t count = 1;
    if (member.is_array_) {
      count = member.size_function(field);
      if (!is_fixed_array(member)) {
        // Only sequences carry a 32-bit length aligned to 4; fixed arrays write their elements
        // alone.
        offset = aligned(offset, 4) + 4;  // the count
      }
    }
    if (number) {
      // the elements follow their alignment; an empty sequence writes none
      if (count > 0 || count_empty_padding) {
        // For an empty double sequence whose count ends at 12, the counting variant moves to 16
        // and the writing variant stays at 12.
        offset = aligned(offset, wire_width(member));
      }
      offset += count * wire_width(member);
      continue;
    }
    for (size_t i = 0; i < count; ++i) {
      // Strings and nested elements are variable in size, so they are measured one at a time.
      offset = after_element(member, member.is_array_ ? member.get_const_function(field, i) : field, offset,
          count_empty_padding);
    }
  }
  // The result is relative to the starting offset, but every alignment above used the absolute
  // offset.
  return offset - start;
}

std::size_t walker_set_booleans(const MessageMembers & table, void * message, unsigned char byte)
{
  std::size_t stored = 0;
  for (uint32_t m = 0; m < table.member_count_; ++m) {
    const MessageMember & member = table.members_[m];
    void * field = static_cast<char *>(message) + member.offset_;
    if (member.type_id_ != rosidl_typesupport_introspection_c__ROS_TYPE_BOOLEAN &&
      member.type_id_ != rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE)
    {
      continue;
    }
    const size_t count = member.is_array_ ? member.size_function(field) : 1;
    for (size_t i = 0; i < count; ++i) {
      void * element = member.is_array_ ? member.get_function(field, i) : field;
      // Nested messages are searched recursively, and their booleans are added to the total.
      if (member.type_id_ == rosidl_typesupport_introspection_c__ROS_TYPE_MESSAGE) {
        stored += walker_set_booleans(*members_of(member.members_), element, byte);
      } else {
        // The raw byte is copied rather than converted to bool, so values such as 0x7F actually
        // land in memory.
        std::memcpy(element, &byte, 1);
        ++stored;
      }
    }
  }
  return stored;
}
