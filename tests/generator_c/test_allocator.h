// A counting allocator that replaces the ROS 2 default allocator for the
// whole test executable: this executable defines
// rcutils_get_default_allocator, and the libraries reach that function
// through the dynamic symbol table, so every structure function and every
// rosidl_runtime_c string and sequence function draws its memory from here.
//
// It records every live block with its size, can fail the Nth allocation
// (allocate, zero_allocate or reallocate, counted from arming), fills
// memory that allocate and reallocate hand out with a poison byte so that
// code which forgets to clear memory is caught, and flags a deallocate of a
// pointer it never handed out or a call with a foreign state pointer.
#ifndef TESTS__GENERATOR_C__TEST_ALLOCATOR_H_
#define TESTS__GENERATOR_C__TEST_ALLOCATOR_H_

#include <cstddef>
#include <cstdint>

namespace test_allocator {

constexpr unsigned char kPoison = 0xA5;

struct Counters {
  std::size_t fetches = 0;          // calls of rcutils_get_default_allocator
  std::size_t allocations = 0;      // allocate + zero_allocate + reallocate
  std::size_t deallocations = 0;    // deallocate, including null
  std::size_t null_deallocations = 0;
  std::size_t last_zero_allocate_count = 0;
  std::size_t last_zero_allocate_element_size = 0;
};

// Counters since the last reset().
const Counters& counters();
// Clears the counters and any fault (live blocks are kept).
void reset();

// Fails the allocation with index `n` (0 = the next one); -1 disarms.
void fail_at(long n);
// True when the armed failure has been injected since the last fail_at().
bool failure_injected();

// Number of blocks currently handed out, and their total size.
std::size_t live_blocks();
// Whether `p` is a block handed out and not yet released.
bool is_live(const void * p);
// Size of the live block at `p` (0 when `p` is not a live block).
std::size_t block_size(const void * p);

// A description of the first misuse seen since reset() (foreign state,
// unknown pointer), or null.
const char * fault();

}  // namespace test_allocator

#endif  // TESTS__GENERATOR_C__TEST_ALLOCATOR_H_
