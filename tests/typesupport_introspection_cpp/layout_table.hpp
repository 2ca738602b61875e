// The generated table of every C++ class of the package as the C++ compiler
// lays it out, against which the C++ introspection tests check the member
// tables, and the traits that derive a member's field-type code, sequence
// flag and nested getter from its C++ type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "rosidl_runtime_c/message_type_support_struct.h"
#include "rosidl_runtime_c/service_type_support_struct.h"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"
#include "rosidl_typesupport_introspection_cpp/service_type_support_decl.hpp"

using MessageGetter = const rosidl_message_type_support_t * (*)();
using ServiceGetter = const rosidl_service_type_support_t * (*)();

// A nested class (any type not named below) is a message, 18, reached
// through its template getter.
template<typename T>
struct TestCppType
{
  static constexpr uint8_t code = 18;
  static constexpr bool sequence = false;
  static MessageGetter nested_getter() {return ::rosidl_typesupport_introspection_cpp::get_message_type_support_handle<T>;}
};

template<uint8_t Code>
struct TestCppPrimitive
{
  static constexpr uint8_t code = Code;
  static constexpr bool sequence = false;
  static MessageGetter nested_getter() {return nullptr;}
};
template<> struct TestCppType<float>: TestCppPrimitive<1> {};
template<> struct TestCppType<double>: TestCppPrimitive<2> {};
template<> struct TestCppType<bool>: TestCppPrimitive<6> {};
template<> struct TestCppType<uint8_t>: TestCppPrimitive<8> {};
template<> struct TestCppType<int8_t>: TestCppPrimitive<9> {};
template<> struct TestCppType<uint16_t>: TestCppPrimitive<10> {};
template<> struct TestCppType<uint32_t>: TestCppPrimitive<12> {};
template<> struct TestCppType<int32_t>: TestCppPrimitive<13> {};
template<> struct TestCppType<int64_t>: TestCppPrimitive<15> {};
template<> struct TestCppType<std::string>: TestCppPrimitive<16> {};

template<typename E, typename A>
struct TestCppType<std::vector<E, A>>: TestCppType<E>
{
  static constexpr bool sequence = true;
};

template<typename E, std::size_t N>
struct TestCppType<std::array<E, N>>: TestCppType<E> {};

struct TestCppMemberLayout
{
  const char * name;
  std::size_t offset;
  std::size_t size;             // sizeof the member
  uint8_t type_code;            // from the member's C++ type
  bool is_sequence;             // a std::vector
  MessageGetter nested_getter;  // template getter of the nested class, or null
};

struct TestCppStructureLayout
{
  const char * c_name;          // "talvoren_protocol__msg__DectObjects2D"
  std::size_t size;             // sizeof the class
  MessageGetter getter;         // its template getter
  const char * c_getter;        // the name of its C-linkage getter
  const TestCppMemberLayout * members;
  std::size_t member_count;
};

struct TestCppServiceLayout
{
  const char * kind;            // "srv", "action"
  const char * name;            // "Speak", "Planner_SendGoal"
  ServiceGetter getter;         // its template getter
  const char * c_getter;        // the name of its C-linkage getter
  MessageGetter request;        // template getters of its request and response
  MessageGetter response;
};

extern const TestCppStructureLayout talvoren_protocol__cpp_layout[];
extern const std::size_t talvoren_protocol__cpp_layout_size;
extern const TestCppServiceLayout talvoren_protocol__cpp_services[];
extern const std::size_t talvoren_protocol__cpp_services_size;
