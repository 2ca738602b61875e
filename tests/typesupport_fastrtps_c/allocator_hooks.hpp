// This executable's replacement of the ROS 2 default allocator: it defines
// rcutils_get_default_allocator, which the libraries call through the
// dynamic symbol table, so every sequence and string the CDR reader
// creates draws its memory from here. It counts the bytes requested and
// can refuse requests.
#ifndef TESTS__TYPESUPPORT_FASTRTPS_C__ALLOCATOR_HOOKS_HPP_
#define TESTS__TYPESUPPORT_FASTRTPS_C__ALLOCATOR_HOOKS_HPP_

#include <cstddef>

namespace allocator_hooks {

// Forgets counts and armed failures.
void reset();
// Bytes requested through allocate, zero_allocate and reallocate since reset().
size_t bytes_requested();
// Every allocate, zero_allocate and reallocate fails from now on.
void fail_every_allocation();
// The reallocate with index `n` (0 = the next one) fails.
void fail_reallocate_at(long n);

}  // namespace allocator_hooks

#endif  // TESTS__TYPESUPPORT_FASTRTPS_C__ALLOCATOR_HOOKS_HPP_
