// Typed access to the C++ CDR support for the worked examples: a class's
// callbacks record through the C++ getter template, writing into a stream
// (after `prefix` zero bytes) and reading from a stream over given bytes.
#ifndef TESTS__TYPESUPPORT_FASTRTPS_CPP__TYPED_CDR_HPP_
#define TESTS__TYPESUPPORT_FASTRTPS_CPP__TYPED_CDR_HPP_

#include <gtest/gtest.h>

#include <vector>

#include "fastcdr/Cdr.h"
#include "fastcdr/FastBuffer.h"
#include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"
#include "rosidl_typesupport_fastrtps_cpp/message_type_support_decl.hpp"

namespace typed_cdr {

using Bytes = std::vector<char>;

template<class T>
const message_type_support_callbacks_t & callbacks()
{
  return *static_cast<const message_type_support_callbacks_t *>(
    rosidl_typesupport_fastrtps_cpp::get_message_type_support_handle<T>()->data);
}

// The bytes the record's serializer writes for `message` from `prefix`
// (prefix bytes included, padding zero).
template<class T>
Bytes write(const T & message, size_t prefix = 0)
{
  Bytes bytes(prefix + callbacks<T>().get_serialized_size(&message) + 8, 0);
  eprosima::fastcdr::FastBuffer buffer(bytes.data(), bytes.size());
  eprosima::fastcdr::Cdr cdr(buffer);
  for (size_t i = 0; i < prefix; ++i) {
    cdr.serialize('\0');
  }
  EXPECT_TRUE(callbacks<T>().cdr_serialize(&message, cdr));
  bytes.resize(cdr.getSerializedDataLength());
  return bytes;
}

// A reading stream over a copy of the bytes in a block of exactly that size.
class Reader
{
public:
  explicit Reader(const Bytes & bytes)
  : data_(new char[bytes.empty() ? 1 : bytes.size()]),
    buffer_(data_, bytes.size()),
    cdr_(buffer_)
  {
    std::copy(bytes.begin(), bytes.end(), data_);
  }
  ~Reader() {delete[] data_;}
  eprosima::fastcdr::Cdr & cdr() {return cdr_;}
  size_t consumed() const {return cdr_.getSerializedDataLength();}

  template<class T>
  bool read(T & message)
  {
    return callbacks<T>().cdr_deserialize(cdr_, &message);
  }

private:
  char * data_;
  eprosima::fastcdr::FastBuffer buffer_;
  eprosima::fastcdr::Cdr cdr_;
};

}  // namespace typed_cdr

#endif  // TESTS__TYPESUPPORT_FASTRTPS_CPP__TYPED_CDR_HPP_
