/*
 * Four allocator hooks share module-level counters. Each request adds its size to g_bytes whether
 * it is granted or refused, and flags set by the control functions decide refusal.
 * rcutils_get_default_allocator hands out these hooks.
 */
#include "allocator_hooks.hpp"

#include <cstdint>
#include <cstdlib>

#include "rcutils/allocator.h"

namespace allocator_hooks {

namespace {

size_t g_bytes = 0;
bool g_fail_all = false;
long g_fail_reallocate_at = -1;
long g_reallocates = 0;

void * do_allocate(size_t size, void *)
{
  g_bytes += size;
  return g_fail_all ? nullptr : std::malloc(size);
}

void do_deallocate(void * p, void *)
{
  std::free(p);
}

void * do_reallocate(void * p, size_t size, void *)
{
  g_bytes += size;
  // g_reallocates counts every reallocate, failing or not, so index n is the n-th call since
  // fail_reallocate_at.
  const bool fail = g_fail_all || g_reallocates++ == g_fail_reallocate_at;
  return fail ? nullptr : std::realloc(p, size);
}

void * do_zero_allocate(size_t count, size_t size, void *)
{
  // saturating: a forged count must not wrap into a small figure
  g_bytes += (size != 0 && count > SIZE_MAX / size) ? SIZE_MAX / 2 : count * size;
  // calloc itself refuses a product that overflows.
  return g_fail_all ? nullptr : std::calloc(count, size);
}

}  // namespace

void reset()
{
  g_bytes = 0;
  g_fail_all = false;
  g_fail_reallocate_at = -1;
  g_reallocates = 0;
}

size_t bytes_requested()
{
  return g_bytes;
}

void fail_every_allocation()
{
  g_fail_all = true;
}

void fail_reallocate_at(long n)
{
  g_reallocates = 0;
  g_fail_reallocate_at = n;
}

}  // namespace allocator_hooks

extern "C" rcutils_allocator_t rcutils_get_default_allocator(void)
{
  rcutils_allocator_t allocator;
  allocator.allocate = allocator_hooks::do_allocate;
  allocator.deallocate = allocator_hooks::do_deallocate;
  allocator.reallocate = allocator_hooks::do_reallocate;
  allocator.zero_allocate = allocator_hooks::do_zero_allocate;
  // No hook reads state, so null serves.
  allocator.state = nullptr;
  return allocator;
}
