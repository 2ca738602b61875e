/*
 * Replaces global operator new and delete with malloc and free, raising g_largest_allocation
 * whenever a larger size is requested.
 */
#include "largest_allocation.hpp"

#include <cstdlib>
#include <new>

namespace cpp_cdr_test {

std::size_t g_largest_allocation = 0;

}  // namespace cpp_cdr_test

void * operator new(std::size_t size)
{
  if (size > cpp_cdr_test::g_largest_allocation) {
    cpp_cdr_test::g_largest_allocation = size;
  }
  // A zero-byte request still gets a non-null block.
  if (void * p = std::malloc(size ? size : 1)) {
    return p;
  }
  throw std::bad_alloc();
}

void operator delete(void * p) noexcept
{
  std::free(p);
}

void operator delete(void * p, std::size_t) noexcept
{
  std::free(p);
}
