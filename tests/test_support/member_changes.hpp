// The single changes the equality sweeps make in a copy of a filled
// structure, the same for the C and the C++ member tables (their type codes
// are the same numbers): a number or boolean given a value that compares
// unequal, a text given another character, the first or the last element of
// an array or a sequence changed, a sequence one element longer or shorter;
// and the walk over a member table that visits each of them.
#ifndef TEST_SUPPORT__MEMBER_CHANGES_HPP_
#define TEST_SUPPORT__MEMBER_CHANGES_HPP_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "number_sizes.hpp"
#include "rosidl_typesupport_introspection_c/field_types.h"

namespace member_changes
{

template<typename Float>
void negate(void * value)
{
  Float x;
  std::memcpy(&x, value, sizeof(x));
  x = x == 0 ? Float(1) : -x;
  std::memcpy(value, &x, sizeof(x));
}

// Gives the number or boolean at `value` a value that compares unequal to
// the one it holds: a float or double its negation (one in place of
// zero, since -0 equals 0; the fills store no NaN), an integer or a boolean
// (stored as 0 or 1) its lowest bit flipped.
inline void change_number(uint8_t type_id, void * value)
{
  if (type_id == rosidl_typesupport_introspection_c__ROS_TYPE_FLOAT) {
    negate<float>(value);
  } else if (type_id == rosidl_typesupport_introspection_c__ROS_TYPE_DOUBLE) {
    negate<double>(value);
  } else {
    uint64_t bits = 0;
    std::memcpy(&bits, value, number_size(type_id));
    bits ^= 1u;
    std::memcpy(value, &bits, number_size(type_id));
  }
}

// Another text of the same length: the last character replaced (a text of
// its own for the empty one), so that only the content tells them apart.
inline std::string changed_text(std::string text)
{
  if (text.empty()) {
    return "changed";
  }
  text.back() = text.back() == 'x' ? 'y' : 'x';
  return text;
}

// The elements of an array or a non-empty sequence that are changed.
struct ElementChange
{
  const char * name;
  bool last;  // the last element, else the first
};
inline constexpr ElementChange kElementChanges[] = {{"first element", false}, {"last element", true}};

// The lengths a sequence is given, its other elements kept: one element
// more (the new one as initialization leaves it) or one fewer.
struct LengthChange
{
  const char * name;
  int delta;
};
inline constexpr LengthChange kLengthChanges[] = {{"one element more", 1}, {"one element fewer", -1}};

// Whether a member with elements is a sequence (bounded or not) rather than
// a fixed-size array.
template<typename Member>
bool is_sequence(const Member & member)
{
  return member.is_array_ && (member.array_size_ == 0 || member.is_upper_bound_);
}

// The length a sequence of `length` elements gets from the change, or
// false when it has none: no fewer than none, no more than its bound.
template<typename Member>
bool changed_length(const Member & member, std::size_t length, const LengthChange & change, std::size_t & out)
{
  if (change.delta < 0 && length == 0) {
    return false;
  }
  if (change.delta > 0 && member.is_upper_bound_ && length >= member.array_size_) {
    return false;
  }
  out = change.delta < 0 ? length - 1 : length + 1;
  return true;
}

// The index that stands for a member without elements.
inline constexpr std::size_t kSingle = static_cast<std::size_t>(-1);

// The element `index` of a member with elements, or the member itself.
template<typename Member>
const void * element(const Member & member, const void * field, std::size_t index)
{
  return index == kSingle ? field : member.get_const_function(field, index);
}

template<typename Member>
void * element(const Member & member, void * field, std::size_t index)
{
  return index == kSingle ? field : member.get_function(field, index);
}

// The walk over one member table, the same for C and C++: `b` is the copy's
// counterpart of `a` in the original. For each member it calls
// change_element(member, a_field, b_field, index, where) for the member
// itself (index kSingle) or for the first and the last of its elements,
// and change_length(member, a_field, b_field, length, changed, where) for
// each length a sequence is given. Nested structures are walked by
// change_element, which calls this again.
template<typename Members, typename ChangeElement, typename ChangeLength>
void for_each_change(
  const Members & table, const void * a, void * b, const std::string & path,
  ChangeElement && change_element, ChangeLength && change_length)
{
  for (uint32_t m = 0; m < table.member_count_; ++m) {
    const auto & member = table.members_[m];
    const std::string where = path + "." + member.name_;
    const void * a_field = static_cast<const char *>(a) + member.offset_;
    void * b_field = static_cast<char *>(b) + member.offset_;
    if (!member.is_array_) {
      change_element(member, a_field, b_field, kSingle, where);
      continue;
    }
    const std::size_t length = member.size_function(a_field);
    if (length > 0) {
      for (const ElementChange & change : kElementChanges) {
        const std::size_t i = change.last ? length - 1 : 0;
        change_element(member, a_field, b_field, i, where + "[" + std::to_string(i) + "]");
      }
    }
    for (const LengthChange & change : kLengthChanges) {
      std::size_t changed = 0;
      if (is_sequence(member) && changed_length(member, length, change, changed)) {
        change_length(member, a_field, b_field, length, changed, where + " (" + change.name + ")");
      }
    }
  }
}

}  // namespace member_changes

#endif  // TEST_SUPPORT__MEMBER_CHANGES_HPP_
