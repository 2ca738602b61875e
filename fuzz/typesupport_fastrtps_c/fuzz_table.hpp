// The structures the fuzzer decodes: every structure of talvoren_protocol,
// in the order of its test registry, each with its CDR callbacks record.
#ifndef FUZZ__TYPESUPPORT_FASTRTPS_C__FUZZ_TABLE_HPP_
#define FUZZ__TYPESUPPORT_FASTRTPS_C__FUZZ_TABLE_HPP_

#include <vector>

#include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"
#include "test_support/registry.h"

struct FuzzStructure
{
  const test_structure_entry * entry;
  const message_type_support_callbacks_t * callbacks;
};

// Looked up once, by the getters' exported names.
const std::vector<FuzzStructure> & fuzz_structures();

#endif  // FUZZ__TYPESUPPORT_FASTRTPS_C__FUZZ_TABLE_HPP_
