#include "test_allocator.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "rcutils/allocator.h"

namespace test_allocator {
namespace {

Counters g_counters;
long g_fail_at = -1;
bool g_injected = false;
const char * g_fault = nullptr;
int g_state_tag;  // its address is the allocator's state

std::unordered_map<const void *, std::size_t> & blocks()
{
  static std::unordered_map<const void *, std::size_t> map;
  return map;
}

void check_state(void * state)
{
  if (state != &g_state_tag && !g_fault) {
    g_fault = "an allocator operation received a state that is not the allocator's";
  }
}

// Counts one allocation; true when this one is to fail.
bool should_fail()
{
  ++g_counters.allocations;
  if (g_fail_at < 0) {
    return false;
  }
  if (g_fail_at == 0) {
    g_fail_at = -1;
    g_injected = true;
    return true;
  }
  --g_fail_at;
  return false;
}

void * do_allocate(size_t size, void * state)
{
  check_state(state);
  if (should_fail()) {
    return nullptr;
  }
  void * p = std::malloc(size ? size : 1);
  if (p) {
    std::memset(p, kPoison, size);
    blocks()[p] = size;
  }
  return p;
}

void * do_zero_allocate(size_t count, size_t element_size, void * state)
{
  check_state(state);
  g_counters.last_zero_allocate_count = count;
  g_counters.last_zero_allocate_element_size = element_size;
  if (should_fail()) {
    return nullptr;
  }
  void * p = std::calloc(count ? count : 1, element_size ? element_size : 1);
  if (p) {
    blocks()[p] = count * element_size;
  }
  return p;
}

void do_deallocate(void * p, void * state)
{
  check_state(state);
  ++g_counters.deallocations;
  if (!p) {
    ++g_counters.null_deallocations;
    return;
  }
  auto it = blocks().find(p);
  if (it == blocks().end()) {
    if (!g_fault) {
      g_fault = "deallocate of a pointer that is not a live block";
    }
    return;  // leave it alone: freeing it could corrupt the heap
  }
  blocks().erase(it);
  std::free(p);
}

// Moves the block like realloc does, but always to a new address, and
// poisons the added bytes, so that callers that keep the old pointer or rely
// on the new tail being clear are caught.
void * do_reallocate(void * p, size_t size, void * state)
{
  check_state(state);
  std::size_t old_size = 0;
  if (p) {
    auto it = blocks().find(p);
    if (it == blocks().end()) {
      if (!g_fault) {
        g_fault = "reallocate of a pointer that is not a live block";
      }
      return nullptr;
    }
    old_size = it->second;
  }
  if (should_fail()) {
    return nullptr;
  }
  void * q = std::malloc(size ? size : 1);
  if (!q) {
    return nullptr;
  }
  std::memset(q, kPoison, size);
  if (p) {
    std::memcpy(q, p, old_size < size ? old_size : size);
    blocks().erase(p);
    std::free(p);
  }
  blocks()[q] = size;
  return q;
}

}  // namespace

const Counters & counters() {return g_counters;}

void reset()
{
  g_counters = Counters{};
  g_fail_at = -1;
  g_injected = false;
  g_fault = nullptr;
}

void fail_at(long n)
{
  g_fail_at = n;
  g_injected = false;
}

bool failure_injected() {return g_injected;}

std::size_t live_blocks() {return blocks().size();}

bool is_live(const void * p) {return blocks().count(p) != 0;}

std::size_t block_size(const void * p)
{
  auto it = blocks().find(p);
  return it == blocks().end() ? 0 : it->second;
}

const char * fault() {return g_fault;}

}  // namespace test_allocator

// The replacement of the ROS 2 default allocator.
extern "C" rcutils_allocator_t rcutils_get_default_allocator(void)
{
  using namespace test_allocator;
  ++g_counters.fetches;
  rcutils_allocator_t a;
  a.allocate = do_allocate;
  a.deallocate = do_deallocate;
  a.reallocate = do_reallocate;
  a.zero_allocate = do_zero_allocate;
  a.state = &g_state_tag;
  return a;
}
