/*
 * Gathers the generated C++ test tables of every listed package behind lookup functions, finds one
 * structure's entry by its C name, and reaches its C++ CDR type support through exported getter
 * symbols. structure scans all_structures, which walks cdr_test::packages() in order through
 * structures_of. serialize sizes its buffer from the entry, writes the prefix, then runs the
 * callbacks record's cdr_serialize.
 */
#include "cpp_cdr_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

// One list of packages feeds both the extern declarations and the lookup map, so a package added
// here gets both.
#define TALVOREN_CPP_TABLES(X) \
  X(talvoren_protocol) X(builtin_interfaces) X(unique_identifier_msgs) X(std_msgs) X(geometry_msgs) \
  X(sensor_msgs) X(nav_msgs) X(trajectory_msgs) X(control_msgs) X(diagnostic_msgs) X(action_msgs)

#define DECLARE_TABLE(pkg) \
  extern const cpp_test_structure_entry pkg ## __cpp_test_table[]; \
  extern const size_t pkg ## __cpp_test_table_size;
TALVOREN_CPP_TABLES(DECLARE_TABLE)
#undef DECLARE_TABLE

namespace cpp_cdr_test {

std::vector<const cpp_test_structure_entry *> structures_of(const std::string & package)
{
  // Built once on first call; at() below throws std::out_of_range for a package missing from the
  // list.
  static const std::map<std::string, std::pair<const cpp_test_structure_entry *, size_t>> tables = {
#define TABLE_ENTRY(pkg) {#pkg, {pkg ## __cpp_test_table, pkg ## __cpp_test_table_size}},
    TALVOREN_CPP_TABLES(TABLE_ENTRY)
#undef TABLE_ENTRY
  };
  std::vector<const cpp_test_structure_entry *> out;
  const auto & table = tables.at(package);
  for (size_t i = 0; i < table.second; ++i) {
    out.push_back(&table.first[i]);
  }
  return out;
}

std::vector<const cpp_test_structure_entry *> all_structures()
{
  std::vector<const cpp_test_structure_entry *> out;
  for (const auto & package : cdr_test::packages()) {
    for (const auto * e : structures_of(package)) {
      out.push_back(e);
    }
  }
  return out;
}

// Linear search over all packages; the first match wins. An unknown name records a test failure
// and then aborts, because a reference must be returned.
const cpp_test_structure_entry & structure(const std::string & c_name)
{
  for (const auto * e : all_structures()) {
    if (c_name == e->c_name) {
      return *e;
    }
  }
  ADD_FAILURE() << "no C++ structure " << c_name;
  std::abort();
}

const rosidl_message_type_support_t * message_handle(const std::string & c_name)
{
  using Getter = const rosidl_message_type_support_t * (*)();
  // The getter is found by symbol name; when it is absent the check fails non-fatally and null is
  // returned.
  auto getter = reinterpret_cast<Getter>(
    cdr_test::exported("rosidl_typesupport_fastrtps_cpp__get_message_type_support_handle__" + c_name));
  EXPECT_NE(getter, nullptr) << "no C++ CDR getter of " << c_name;
  return getter ? getter() : nullptr;
}

const message_type_support_callbacks_t * callbacks(const std::string & c_name)
{
  const rosidl_message_type_support_t * handle = message_handle(c_name);
  // The handle's data field holds the callbacks record.
  return handle ? static_cast<const message_type_support_callbacks_t *>(handle->data) : nullptr;
}

const rosidl_service_type_support_t * service_handle(const std::string & service_c_name)
{
  using Getter = const rosidl_service_type_support_t * (*)();
  auto getter = reinterpret_cast<Getter>(
    cdr_test::exported("rosidl_typesupport_fastrtps_cpp__get_service_type_support_handle__" + service_c_name));
  EXPECT_NE(getter, nullptr) << "no C++ CDR service getter of " << service_c_name;
  return getter ? getter() : nullptr;
}

Bytes serialize(
  const std::string & c_name, const void * object, size_t prefix,
  eprosima::fastcdr::Cdr::Endianness endianness)
{
  // The size is measured from offset prefix, so alignment padding matches a stream that already
  // holds the prefix bytes.
  Bytes bytes(prefix + structure(c_name).get_serialized_size(object, prefix), 0);
  eprosima::fastcdr::FastBuffer buffer(bytes.data(), bytes.size());
  eprosima::fastcdr::Cdr cdr(buffer, endianness, eprosima::fastcdr::Cdr::DDS_CDR);
  // Each char is one byte, so prefix 4 writes four zero bytes.
  for (size_t i = 0; i < prefix; ++i) {
    cdr.serialize('\0');
  }
  EXPECT_TRUE(callbacks(c_name)->cdr_serialize(object, cdr)) << c_name;
  // Trims the buffer to the bytes actually written.
  bytes.resize(cdr.getSerializedDataLength());
  return bytes;
}

}  // namespace cpp_cdr_test
