// What the C++ CDR suites share: every structure of every package with its
// C++ class (from the generated C++ test tables), the C++ CDR handle and
// callbacks record of a structure found by the exported getter's name, and
// encodings made through that record. The C suites' support gives the C
// side: the C structures, their fill and their C CDR encodings.
#ifndef TESTS__TYPESUPPORT_FASTRTPS_CPP__CPP_CDR_SUPPORT_HPP_
#define TESTS__TYPESUPPORT_FASTRTPS_CPP__CPP_CDR_SUPPORT_HPP_

#include <string>
#include <vector>

#include "cdr_support.hpp"
#include "test_support/cpp_registry.hpp"

namespace cpp_cdr_test {

using cdr_test::Bytes;

// Every structure of one package, or of all packages, with its C++ class.
std::vector<const cpp_test_structure_entry *> structures_of(const std::string & package);
std::vector<const cpp_test_structure_entry *> all_structures();
const cpp_test_structure_entry & structure(const std::string & c_name);

const rosidl_message_type_support_t * message_handle(const std::string & c_name);
const message_type_support_callbacks_t * callbacks(const std::string & c_name);
const rosidl_service_type_support_t * service_handle(const std::string & service_c_name);

// An object of the C++ class, made and released through the table.
class Object
{
public:
  explicit Object(const cpp_test_structure_entry & entry)
  : entry_(entry), object_(entry.create()) {}
  ~Object() {entry_.destroy(object_);}
  Object(const Object &) = delete;
  Object & operator=(const Object &) = delete;
  void * get() const {return object_;}

private:
  const cpp_test_structure_entry & entry_;
  void * object_;
};

// Serializes `object` with the C++ callbacks record of `c_name` into a
// stream that already holds `prefix` zero bytes, in a zero-filled buffer of
// the exported size function's size; returns all bytes, prefix included.
Bytes serialize(
  const std::string & c_name, const void * object, size_t prefix = 0,
  eprosima::fastcdr::Cdr::Endianness endianness = eprosima::fastcdr::Cdr::LITTLE_ENDIANNESS);

}  // namespace cpp_cdr_test

#endif  // TESTS__TYPESUPPORT_FASTRTPS_CPP__CPP_CDR_SUPPORT_HPP_
