// What the C CDR suites share: every structure of every package (from the
// generated test registries), the CDR handle, callbacks record and size
// functions of a structure found by its exported names, and streams over
// byte vectors.
#ifndef TESTS__TYPESUPPORT_FASTRTPS_C__CDR_SUPPORT_HPP_
#define TESTS__TYPESUPPORT_FASTRTPS_C__CDR_SUPPORT_HPP_

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "fastcdr/Cdr.h"
#include "fastcdr/FastBuffer.h"
#include "rosidl_runtime_c/message_type_support_struct.h"
#include "rosidl_runtime_c/service_type_support_struct.h"
#include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"
#include "rosidl_typesupport_fastrtps_cpp/service_type_support.h"
#include "test_support/registry.h"

namespace cdr_test {

using Bytes = std::vector<char>;
using SizeFunction = size_t (*)(const void *, size_t);
using MaxSizeFunction = size_t (*)(bool &, bool &, size_t);

// "talvoren_protocol", then the stand-in packages.
const std::vector<std::string> & packages();
// Every structure of one package, or of all packages.
std::vector<const test_structure_entry *> structures_of(const std::string & package);
std::vector<const test_structure_entry *> all_structures();
// The structure with this C name; fails the test when there is none.
const test_structure_entry & structure(const std::string & c_name);
// The package of a structure ("talvoren_protocol" of "talvoren_protocol__msg__Bbox").
std::string package_of(const test_structure_entry & entry);

// A function or variable of the loaded libraries by its exported name (null
// when there is none).
void * exported(const std::string & name);

const rosidl_message_type_support_t * message_handle(const std::string & c_name);
const rosidl_message_type_support_t * message_handle(const test_structure_entry & entry);
const message_type_support_callbacks_t * callbacks(const test_structure_entry & entry);
SizeFunction size_function(const test_structure_entry & entry);
MaxSizeFunction max_size_function(const test_structure_entry & entry);

// A service type derived from its request structure ("<Service>_Request").
struct ServiceType
{
  std::string package;
  std::string kind;
  std::string name;  // "Speak", "Planner_SendGoal"
  const test_structure_entry * request;
  const test_structure_entry * response;
};
std::vector<ServiceType> services_of(const std::string & package);
const rosidl_service_type_support_t * service_handle(const ServiceType & service);

// A structure made by its __create and released by its __destroy.
class Message
{
public:
  explicit Message(const test_structure_entry & entry);
  Message(const test_structure_entry & entry, uint32_t fill_seed);
  ~Message();
  Message(const Message &) = delete;
  Message & operator=(const Message &) = delete;
  void * get() const {return msg_;}
  template<class T>
  T * as() const {return static_cast<T *>(msg_);}

private:
  const test_structure_entry & entry_;
  void * msg_;
};

// Serializes `msg` with its structure's callback into a stream that already
// holds `prefix` zero bytes; returns all bytes, prefix included, padding
// zero. A false result fails the test (and the bytes so far are returned).
Bytes serialize(
  const test_structure_entry & entry, const void * msg, size_t prefix = 0,
  eprosima::fastcdr::Cdr::Endianness endianness = eprosima::fastcdr::Cdr::LITTLE_ENDIANNESS);

// A reading stream over a copy of `bytes`, kept in a block of exactly that
// size so that a read past the end is a heap overrun the tools see.
class Reader
{
public:
  explicit Reader(
    const Bytes & bytes,
    eprosima::fastcdr::Cdr::Endianness endianness = eprosima::fastcdr::Cdr::LITTLE_ENDIANNESS);
  ~Reader();
  eprosima::fastcdr::Cdr & cdr() {return cdr_;}
  size_t consumed() const {return cdr_.getSerializedDataLength();}

private:
  char * data_;
  eprosima::fastcdr::FastBuffer buffer_;
  eprosima::fastcdr::Cdr cdr_;
};

// Skips `prefix` bytes of a stream (one char at a time, keeping the
// alignment origin at the stream's start).
void skip(eprosima::fastcdr::Cdr & cdr, size_t prefix);

// Changes one to four places of an encoding at random, as hostile input
// would: a flipped bit, a large or all-ones word (a forged count or
// length), a cut tail or a random byte.
void mutate(Bytes & bytes, std::mt19937 & random);

}  // namespace cdr_test

#endif  // TESTS__TYPESUPPORT_FASTRTPS_C__CDR_SUPPORT_HPP_
