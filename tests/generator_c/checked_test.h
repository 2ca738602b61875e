// Fixture for every test of the structure suites: the test allocator starts
// counting afresh, and at the end of the test every block is released again
// and no allocator misuse was seen.
#ifndef TESTS__GENERATOR_C__CHECKED_TEST_H_
#define TESTS__GENERATOR_C__CHECKED_TEST_H_

#include <gtest/gtest.h>

#include <cstring>

#include "test_allocator.h"

class CheckedTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    test_allocator::reset();
    // relative to what an earlier, failed test may have lost
    baseline_ = test_allocator::live_blocks();
  }
  void TearDown() override
  {
    test_allocator::fail_at(-1);
    EXPECT_EQ(live(), 0u) << "blocks leaked by the test's calls";
    EXPECT_EQ(test_allocator::fault(), nullptr) << test_allocator::fault();
  }
  // Blocks handed out since the test started and not yet released.
  std::size_t live() const {return test_allocator::live_blocks() - baseline_;}

 private:
  std::size_t baseline_ = 0;
};

// Offset of the first byte in which two structures of `size` bytes differ,
// or -1. Two pointer-sized words that both point to live blocks count as
// equal: those are the buffers of strings and sequences, which necessarily
// lie at different addresses.
inline long first_difference(const void * a, const void * b, std::size_t size)
{
  const unsigned char * pa = static_cast<const unsigned char *>(a);
  const unsigned char * pb = static_cast<const unsigned char *>(b);
  for (std::size_t o = 0; o < size; ) {
    if (o % sizeof(void *) == 0 && o + sizeof(void *) <= size) {
      const void * wa;
      const void * wb;
      std::memcpy(&wa, pa + o, sizeof(wa));
      std::memcpy(&wb, pb + o, sizeof(wb));
      if (wa != wb && test_allocator::is_live(wa) && test_allocator::is_live(wb)) {
        o += sizeof(void *);
        continue;
      }
    }
    if (pa[o] != pb[o]) {
      return static_cast<long>(o);
    }
    ++o;
  }
  return -1;
}

#endif  // TESTS__GENERATOR_C__CHECKED_TEST_H_
