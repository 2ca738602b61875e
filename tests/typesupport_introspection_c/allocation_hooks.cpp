/*
 * Replaces malloc, calloc, realloc and free with wrappers that forward to the C library's own
 * functions. While an AllocationWindow is open on the calling thread, they count requests and live
 * blocks in a thread_local AllocationCounts, and they can refuse one chosen request. A window
 * saves the surrounding counts and starts fresh ones; when it is destroyed it restores the saved
 * counts and adds its live blocks to them.
 */
#include "allocation_hooks.hpp"

#include <cstddef>

extern "C" {
// These are the C library's own allocator entry points, called directly so that the replacements
// below do not call themselves.
void * __libc_malloc(size_t size);
void * __libc_calloc(size_t count, size_t size);
void * __libc_realloc(void * pointer, size_t size);
void __libc_free(void * pointer);
}

namespace
{

// Each thread has its own counts, so allocations made by other threads never reach a window.
thread_local AllocationCounts state;

// Counts one request; true when it is the one to fail.
bool refuse()
{
  if (!state.open) {
    return false;
  }
  ++state.requests;
  // With fail_at 0 no request fails; with fail_at 3 the third request in the window fails and is
  // counted in requests but never in live.
  if (state.fail_at != 0 && state.requests == state.fail_at) {
    state.failed = true;
    return true;
  }
  return false;
}

void note_allocated(const void * pointer)
{
  if (state.open && pointer) {
    ++state.live;
  }
}

void note_freed(const void * pointer)
{
  if (state.open && pointer) {
    --state.live;
  }
}

}  // namespace

extern "C" void * malloc(size_t size)
{
  if (refuse()) {
    return nullptr;
  }
  void * pointer = __libc_malloc(size);
  note_allocated(pointer);
  return pointer;
}

extern "C" void * calloc(size_t count, size_t size)
{
  if (refuse()) {
    return nullptr;
  }
  void * pointer = __libc_calloc(count, size);
  note_allocated(pointer);
  return pointer;
}

extern "C" void * realloc(void * old, size_t size)
{
  if (refuse()) {
    return nullptr;
  }
  void * pointer = __libc_realloc(old, size);
  // A realloc of null is a new block, and a realloc to size zero releases old; a moved block
  // leaves the live count unchanged.
  if (!old) {
    note_allocated(pointer);
  } else if (size == 0) {
    note_freed(old);
  }
  return pointer;
}

extern "C" void free(void * pointer)
{
  note_freed(pointer);
  __libc_free(pointer);
}

AllocationWindow::AllocationWindow(long fail_at)
: outer_(state)
{
  // outer_ has already copied the surrounding counts in the initializer, before this reset.
  state = AllocationCounts{};
  state.fail_at = fail_at;
  state.open = true;
}

AllocationWindow::~AllocationWindow()
{
  const long live = state.live;
  // A closed outer state gets nothing added, so blocks left by an outermost window are not carried
  // over.
  state = outer_;
  if (state.open) {
    state.live += live;
  }
}

long AllocationWindow::requests() const { return state.requests; }
bool AllocationWindow::failed() const { return state.failed; }
long AllocationWindow::live() const { return state.live; }
