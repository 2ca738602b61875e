// The largest single allocation through operator new since the last reset:
// the programs that link largest_allocation.cpp replace the global
// operator new and delete with a counting pair.
#ifndef TYPESUPPORT_FASTRTPS_CPP_TEST__LARGEST_ALLOCATION_HPP_
#define TYPESUPPORT_FASTRTPS_CPP_TEST__LARGEST_ALLOCATION_HPP_

#include <cstddef>

namespace cpp_cdr_test {

extern std::size_t g_largest_allocation;

}  // namespace cpp_cdr_test

#endif  // TYPESUPPORT_FASTRTPS_CPP_TEST__LARGEST_ALLOCATION_HPP_
