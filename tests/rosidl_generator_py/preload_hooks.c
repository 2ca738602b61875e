// Preloaded by the tests that run in a child interpreter:
//  - interposes rcutils' default allocator, which every C message function,
//    sequence initializer and string assignment fetches on each call, so
//    that allocations fail on request, and counts the blocks it hands out
//    that are not yet freed;
//  - interposes one converter that other converters call, and counts the
//    calls that reach it, to show that those calls go through the dynamic
//    symbol table.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "rcutils/allocator.h"

typedef struct _object PyObject;

static long countdown = -1;  // allocations left before they fail; -1: never
static long live_blocks = 0;
static rcutils_allocator_t real;

// `n` more allocations succeed, then all fail (n < 0: none fails).
void pyconv_fail_allocations_after(long n) { countdown = n; }
long pyconv_live_blocks(void) { return live_blocks; }

static int may_allocate(void)
{
  if (countdown < 0) {
    return 1;
  }
  if (countdown == 0) {
    return 0;
  }
  --countdown;
  return 1;
}

static void * failing_allocate(size_t size, void * state)
{
  void * p = may_allocate() ? real.allocate(size, state) : NULL;
  live_blocks += p != NULL;
  return p;
}

static void * failing_zero_allocate(size_t count, size_t size, void * state)
{
  void * p = may_allocate() ? real.zero_allocate(count, size, state) : NULL;
  live_blocks += p != NULL;
  return p;
}

static void * failing_reallocate(void * old, size_t size, void * state)
{
  if (!may_allocate()) {
    return NULL;
  }
  void * p = real.reallocate(old, size, state);
  live_blocks += old == NULL && p != NULL;
  return p;
}

static void counting_deallocate(void * p, void * state)
{
  live_blocks -= p != NULL;
  real.deallocate(p, state);
}

rcutils_allocator_t rcutils_get_default_allocator(void)
{
  static rcutils_allocator_t (* next)(void) = NULL;
  if (!next) {
    next = (rcutils_allocator_t (*)(void))dlsym(RTLD_NEXT, "rcutils_get_default_allocator");
  }
  real = next();
  rcutils_allocator_t a = real;
  a.allocate = failing_allocate;
  a.zero_allocate = failing_zero_allocate;
  a.reallocate = failing_reallocate;
  a.deallocate = counting_deallocate;
  return a;
}

static long point2_d_from_py_calls = 0;
long pyconv_point2_d_from_py_calls(void) { return point2_d_from_py_calls; }

bool talvoren_protocol__msg__point2_d__convert_from_py(PyObject * pymsg, void * ros_message)
{
  static bool (* next)(PyObject *, void *) = NULL;
  if (!next) {
    next = (bool (*)(PyObject *, void *))dlsym(RTLD_NEXT, "talvoren_protocol__msg__point2_d__convert_from_py");
  }
  ++point2_d_from_py_calls;
  return next(pymsg, ros_message);
}
