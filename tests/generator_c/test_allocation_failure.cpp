// Allocation failure, swept over every allocation: for every structure the
// Nth allocation of __create, of filling and copying, of
// __Sequence__create/__Sequence__init and of a growing __Sequence__copy
// fails, for N = 0, 1, ... until a run needs no more than N allocations.
// Each call reports false or null, leaves its output valid, and nothing
// leaks.
#include <gtest/gtest.h>

#include "checked_test.h"
#include "structures.h"
#include "talvoren_protocol/msg/point2_d.h"
#include "rosidl_runtime_c/string_functions.h"
#include "test_allocator.h"

using structures::Record;
using structures::element;
using structures::filled_sequence;

namespace {

class AllocationFailure : public CheckedTest {};

// Runs `attempt(n)` for n = 0, 1, ... while it reports that the armed
// failure was injected; stops at the first test failure.
template<class Attempt>
void for_each_failing_allocation(Attempt attempt)
{
  for (long n = 0; n < 100000; ++n) {
    bool injected = false;
    attempt(n, injected);
    if (::testing::Test::HasFailure() || !injected) {
      return;
    }
  }
  FAIL() << "no run completed without a failure";
}

// Calls `op` with the allocation `n` (counted from here) set to fail; sets
// `injected` when it did fail.
template<class Op>
void with_failure_at(long n, bool & injected, Op op)
{
  test_allocator::fail_at(n);
  op();
  injected = test_allocator::failure_injected();
  test_allocator::fail_at(-1);
}

TEST_F(AllocationFailure, TestAllocatorReplacesTheDefaultAllocatorInsideTheLibraries)
{
  auto * point = talvoren_protocol__msg__Point2D__create();
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(test_allocator::counters().fetches, 1u);
  EXPECT_EQ(test_allocator::block_size(point), sizeof(*point));
  rosidl_runtime_c__String text;
  ASSERT_TRUE(rosidl_runtime_c__String__init(&text));
  EXPECT_TRUE(test_allocator::is_live(text.data));
  rosidl_runtime_c__String__fini(&text);
  talvoren_protocol__msg__Point2D__destroy(point);
  EXPECT_EQ(live(), 0u);
  EXPECT_EQ(test_allocator::counters().allocations, 2u);
  EXPECT_EQ(test_allocator::counters().deallocations, 2u);
}

TEST_F(AllocationFailure, Create)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    for_each_failing_allocation([&](long n, bool & injected) {
      void * p = nullptr;
      with_failure_at(n, injected, [&] {p = e->create();});
      if (injected) {
        EXPECT_EQ(p, nullptr) << "allocation " << n;
      } else {
        EXPECT_NE(p, nullptr);
      }
      e->destroy(p);
      EXPECT_EQ(live(), 0u) << "allocation " << n;
    });
  }
}

// Filling goes through the sequence initializers of every element type and
// the string functions: a failure leaves a structure that __destroy
// releases completely.
TEST_F(AllocationFailure, FillAndDestroy)
{
  for (const auto * e : structures::all()) {
    if (e->all_primitive) {
      continue;
    }
    SCOPED_TRACE(e->c_name);
    for_each_failing_allocation([&](long n, bool & injected) {
      void * p = e->create();
      ASSERT_NE(p, nullptr);
      bool ok = false;
      with_failure_at(n, injected, [&] {ok = e->fill(p, 5);});
      EXPECT_EQ(ok, !injected) << "allocation " << n;
      e->destroy(p);
      EXPECT_EQ(live(), 0u) << "allocation " << n;
    });
  }
}

// __init in caller memory that holds arbitrary bytes: a failure finalizes
// only the members this call initialized, so no garbage pointer reaches
// deallocate (the allocator flags that) and nothing is lost.
TEST_F(AllocationFailure, InitInCallerMemory)
{
  for (const auto * e : structures::all()) {
    if (e->all_primitive) {
      continue;
    }
    SCOPED_TRACE(e->c_name);
    for_each_failing_allocation([&](long n, bool & injected) {
      structures::Storage raw(e->size, 0x5C);
      bool ok = false;
      with_failure_at(n, injected, [&] {ok = e->init(raw.get());});
      EXPECT_EQ(ok, !injected) << "allocation " << n;
      if (ok) {
        e->fini(raw.get());
      }
      EXPECT_EQ(live(), 0u) << "allocation " << n;
      EXPECT_EQ(test_allocator::fault(), nullptr) << test_allocator::fault() << ", allocation " << n;
    });
  }
}

// A failed __copy returns false and leaves a destination that can be
// copied into again and finalized.
TEST_F(AllocationFailure, Copy)
{
  for (const auto * e : structures::all()) {
    if (e->all_primitive) {
      continue;
    }
    SCOPED_TRACE(e->c_name);
    void * source = e->create();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(e->fill(source, 5));
    const std::size_t baseline = live();
    for (const uint32_t previous : {0u, 7u}) {  // into a fresh and into a filled structure
      SCOPED_TRACE(previous ? "filled destination" : "fresh destination");
      for_each_failing_allocation([&](long n, bool & injected) {
        void * target = e->create();
        ASSERT_NE(target, nullptr);
        if (previous) {
          ASSERT_TRUE(e->fill(target, previous));
        }
        bool ok = false;
        with_failure_at(n, injected, [&] {ok = e->copy(source, target);});
        EXPECT_EQ(ok, !injected) << "allocation " << n;
        EXPECT_TRUE(e->copy(source, target)) << "allocation " << n;
        EXPECT_TRUE(e->are_equal(source, target)) << "allocation " << n;
        e->destroy(target);
        EXPECT_EQ(live(), baseline) << "allocation " << n;
      });
    }
    e->destroy(source);
  }
}

TEST_F(AllocationFailure, SequenceCreateAndInit)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    for_each_failing_allocation([&](long n, bool & injected) {
      void * r = nullptr;
      with_failure_at(n, injected, [&] {r = e->sequence_create(3);});
      EXPECT_EQ(r == nullptr, injected) << "allocation " << n;
      e->sequence_destroy(r);
      EXPECT_EQ(live(), 0u) << "allocation " << n;
    });
    for_each_failing_allocation([&](long n, bool & injected) {
      Record r;
      std::memset(&r, 0x5C, sizeof(r));
      const Record before = r;
      bool ok = false;
      with_failure_at(n, injected, [&] {ok = e->sequence_init(&r, 3);});
      EXPECT_EQ(ok, !injected) << "allocation " << n;
      if (injected) {
        EXPECT_EQ(std::memcmp(&r, &before, sizeof(r)), 0) << "record written, allocation " << n;
      } else {
        e->sequence_fini(&r);
      }
      EXPECT_EQ(live(), 0u) << "allocation " << n;
    });
  }
}

// A growing __Sequence__copy that fails: when the growth itself failed, the
// destination keeps its size, capacity and elements (an empty one stays
// {null, 0, 0}); when an element copy failed, the added elements after it
// are zero-filled initialized structures, not garbage. Either way the record
// can be copied into again and finalized without a leak.
TEST_F(AllocationFailure, SequenceCopyGrowth)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    Record * source = filled_sequence(*e, 3, 10);
    ASSERT_NE(source, nullptr);
    void * zeroed = std::calloc(1, e->size);
    ASSERT_TRUE(e->init(zeroed));
    const std::size_t baseline = live();
    for (const std::size_t old_capacity : {0u, 1u}) {
      SCOPED_TRACE(old_capacity ? "destination of one element" : "empty destination");
      for_each_failing_allocation([&](long n, bool & injected) {
        Record target{nullptr, 0, 0};
        if (old_capacity) {
          ASSERT_TRUE(e->sequence_init(&target, 1));
          ASSERT_TRUE(e->fill(target.data, 99));
        }
        bool ok = false;
        with_failure_at(n, injected, [&] {ok = e->sequence_copy(source, &target);});
        EXPECT_EQ(ok, !injected) << "allocation " << n;
        EXPECT_EQ(target.data == nullptr, target.capacity == 0) << "allocation " << n;
        EXPECT_LE(target.size, target.capacity) << "allocation " << n;
        if (injected && target.capacity < source->size) {
          // the growth failed
          EXPECT_EQ(target.size, old_capacity) << "allocation " << n;
          EXPECT_EQ(target.capacity, old_capacity) << "allocation " << n;
          if (old_capacity) {
            void * expected = e->create();
            ASSERT_TRUE(e->fill(expected, 99));
            EXPECT_TRUE(e->are_equal(target.data, expected)) << "allocation " << n;
            e->destroy(expected);
          }
        } else if (injected) {
          // an element copy failed after the growth
          EXPECT_EQ(target.size, source->size) << "allocation " << n;
          EXPECT_EQ(target.capacity, source->size) << "allocation " << n;
          std::size_t failed = 0;
          while (failed < source->size &&
            e->are_equal(element(*e, source->data, failed), element(*e, target.data, failed)))
          {
            ++failed;
          }
          for (std::size_t i = failed + 1; i < target.size; ++i) {
            EXPECT_EQ(first_difference(element(*e, target.data, i), zeroed, e->size), -1)
              << "element " << i << ", allocation " << n;
          }
        }
        EXPECT_TRUE(e->sequence_copy(source, &target)) << "allocation " << n;
        EXPECT_TRUE(e->sequence_are_equal(source, &target)) << "allocation " << n;
        e->sequence_fini(&target);
        EXPECT_EQ(live(), baseline) << "allocation " << n;
      });
    }
    e->fini(zeroed);
    std::free(zeroed);
    e->sequence_destroy(source);
  }
}

}  // namespace
