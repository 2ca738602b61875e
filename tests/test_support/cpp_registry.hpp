// The generated per-package table of every structure with its C++ message
// class, and the helpers its copy functions use: a C structure filled by the
// C test fill is copied member by member into the C++ object.
#ifndef TEST_SUPPORT__CPP_REGISTRY_HPP_
#define TEST_SUPPORT__CPP_REGISTRY_HPP_

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "fastcdr/Cdr.h"
#include "rosidl_runtime_c/message_type_support_struct.h"
#include "rosidl_runtime_c/string.h"

struct cpp_test_structure_entry
{
  const char * c_name;  // "talvoren_protocol__msg__Point2D"
  void * (*create)();   // a default-constructed object of the class
  void (*destroy)(void * message);
  // copies every member of the C structure into the object
  void (*copy_from_c)(const void * c_message, void * cpp_message);
  // the exported C++ CDR functions of the class, called on untyped objects
  bool (*cdr_serialize)(const void * message, eprosima::fastcdr::Cdr & cdr);
  bool (*cdr_deserialize)(eprosima::fastcdr::Cdr & cdr, void * message);
  size_t (*get_serialized_size)(const void * message, size_t current_alignment);
  size_t (*max_serialized_size)(bool & full_bounded, bool & is_plain, size_t current_alignment);
  // the C++ CDR message handle getter of the class (template specialization)
  const rosidl_message_type_support_t * (*message_handle)();
  // the class's own copy assignment, operator== and operator!=, on untyped objects
  void (*assign)(const void * from, void * to);
  bool (*equal)(const void * lhs, const void * rhs);
  bool (*not_equal)(const void * lhs, const void * rhs);
};

// Numbers and booleans: the same value.
template<class T>
void test_copy_from_c(const T & from, T & to)
{
  to = from;
}

inline void test_copy_from_c(const rosidl_runtime_c__String & from, std::string & to)
{
  to.assign(from.data, from.size);
}

template<class CElement, class T, size_t N>
void test_copy_array_from_c(const CElement (&from)[N], std::array<T, N> & to)
{
  for (size_t i = 0; i < N; ++i) {
    test_copy_from_c(from[i], to[i]);
  }
}

template<class CSequence, class T>
void test_copy_sequence_from_c(const CSequence & from, std::vector<T> & to)
{
  to.resize(from.size);
  for (size_t i = 0; i < from.size; ++i) {
    test_copy_from_c(from.data[i], to[i]);
  }
}

template<class CSequence>
void test_copy_sequence_from_c(const CSequence & from, std::vector<bool> & to)
{
  to.assign(from.data, from.data + from.size);
}

template<class Cpp>
void * test_create()
{
  return new Cpp();
}

template<class Cpp>
void test_destroy(void * message)
{
  delete static_cast<Cpp *>(message);
}

template<class Cpp>
void test_assign(const void * from, void * to)
{
  *static_cast<Cpp *>(to) = *static_cast<const Cpp *>(from);
}

template<class Cpp>
bool test_equal(const void * lhs, const void * rhs)
{
  return *static_cast<const Cpp *>(lhs) == *static_cast<const Cpp *>(rhs);
}

template<class Cpp>
bool test_not_equal(const void * lhs, const void * rhs)
{
  return *static_cast<const Cpp *>(lhs) != *static_cast<const Cpp *>(rhs);
}

template<class C, class Cpp>
void test_copy(const void * c_message, void * cpp_message)
{
  test_copy_from_c(*static_cast<const C *>(c_message), *static_cast<Cpp *>(cpp_message));
}

#endif  // TEST_SUPPORT__CPP_REGISTRY_HPP_
