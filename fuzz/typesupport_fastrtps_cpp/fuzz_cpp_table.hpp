// The structures the C++ fuzzer decodes: every structure of
// talvoren_protocol, in the order of its test tables (that of the C
// fuzzer's table), each with its C++ CDR callbacks record and its C entry.
#ifndef FUZZ__TYPESUPPORT_FASTRTPS_CPP__FUZZ_CPP_TABLE_HPP_
#define FUZZ__TYPESUPPORT_FASTRTPS_CPP__FUZZ_CPP_TABLE_HPP_

#include <vector>

#include "fuzz_table.hpp"
#include "test_support/cpp_registry.hpp"

struct FuzzCppStructure
{
  const cpp_test_structure_entry * entry;
  const message_type_support_callbacks_t * callbacks;
  const FuzzStructure * c;
};

// Looked up once, by the getters' exported names.
const std::vector<FuzzCppStructure> & fuzz_cpp_structures();

#endif  // FUZZ__TYPESUPPORT_FASTRTPS_CPP__FUZZ_CPP_TABLE_HPP_
