// One sweep over every structure of the package: creation and destruction,
// initialization in caller memory, comparison and copy, the sequence
// functions, and the placeholder structures.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "checked_test.h"
#include "structures.h"
#include "test_allocator.h"

using structures::Record;
using structures::Storage;
using structures::element;
using structures::filled_sequence;
using test_allocator::counters;

namespace {

class Structures : public CheckedTest {};

TEST_F(Structures, TableHoldsEveryStructureOnce)
{
  std::set<std::string> names;
  std::size_t msg = 0, srv = 0, action = 0;
  std::set<std::string> placeholders;
  for (const auto * e : structures::all()) {
    EXPECT_TRUE(names.insert(e->c_name).second) << e->c_name;
    const std::string kind = e->kind;
    msg += kind == "msg";
    srv += kind == "srv";
    action += kind == "action";
    if (e->placeholder) {
      placeholders.insert(e->c_name);
    }
  }
  EXPECT_EQ(names.size(), 398u);
  EXPECT_EQ(msg, 80u);
  EXPECT_EQ(srv, 158u);
  EXPECT_EQ(action, 160u);
  EXPECT_EQ(placeholders, (std::set<std::string>{
    "talvoren_protocol__srv__TrashCloud_Request",
    "talvoren_protocol__srv__RobotBaseParamGet_Request",
    "talvoren_protocol__action__ArmMapping_Feedback",
    "talvoren_protocol__action__GlobalPlanning_Feedback",
    "talvoren_protocol__action__CropPathPoint_Feedback",
    "talvoren_protocol__action__Security_Feedback"}));
}

// __create allocates exactly one structure and leaves it as zero-filled
// memory that __init initialized: primitives 0, strings empty, sequences
// {null, 0, 0}.
TEST_F(Structures, CreateGivesZeroFilledInitializedStructure)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    void * p = e->create();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(test_allocator::block_size(p), e->size);
    Storage reference(e->size, 0);
    ASSERT_TRUE(e->init(reference.get()));
    EXPECT_EQ(first_difference(p, reference.get(), e->size), -1);
    EXPECT_TRUE(e->are_equal(p, reference.get()));
    e->fini(reference.get());
    e->destroy(p);
  }
}

// __init on memory holding arbitrary bytes writes only its owning members:
// a structure of primitives keeps every byte; elsewhere each byte is either
// as it was or as __init leaves it on zeroed memory. __fini releases all.
TEST_F(Structures, InitInCallerMemoryWritesOnlyOwningMembers)
{
  const unsigned char garbage = 0x5C;
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    Storage raw(e->size, garbage);
    Storage zeroed(e->size, 0);
    ASSERT_TRUE(e->init(raw.get()));
    ASSERT_TRUE(e->init(zeroed.get()));
    for (std::size_t o = 0; o < e->size; ++o) {
      if (e->all_primitive) {
        ASSERT_EQ(raw.bytes()[o], garbage) << "byte " << o << " was written by __init";
        continue;
      }
      if (o % sizeof(void *) == 0 && o + sizeof(void *) <= e->size &&
        first_difference(raw.bytes() + o, zeroed.bytes() + o, sizeof(void *)) < 0)
      {
        o += sizeof(void *) - 1;  // as on zeroed memory, or both a string's buffer
        continue;
      }
      ASSERT_TRUE(raw.bytes()[o] == garbage || raw.bytes()[o] == zeroed.bytes()[o]) << "byte " << o;
    }
    e->fini(raw.get());
    e->fini(zeroed.get());
  }
}

TEST_F(Structures, NullArgumentsAreRejected)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    void * p = e->create();
    ASSERT_NE(p, nullptr);
    Storage before(e->size, 0);
    std::memcpy(before.get(), p, e->size);
    test_allocator::reset();
    EXPECT_FALSE(e->init(nullptr));
    e->fini(nullptr);
    EXPECT_FALSE(e->are_equal(nullptr, p));
    EXPECT_FALSE(e->are_equal(p, nullptr));
    EXPECT_FALSE(e->copy(nullptr, p));
    EXPECT_FALSE(e->copy(p, nullptr));
    EXPECT_EQ(std::memcmp(before.get(), p, e->size), 0);
    Record r{nullptr, 0, 0};
    EXPECT_FALSE(e->sequence_init(nullptr, 3));
    e->sequence_fini(nullptr);
    EXPECT_FALSE(e->sequence_are_equal(nullptr, &r));
    EXPECT_FALSE(e->sequence_are_equal(&r, nullptr));
    EXPECT_FALSE(e->sequence_copy(nullptr, &r));
    EXPECT_FALSE(e->sequence_copy(&r, nullptr));
    EXPECT_EQ(counters().allocations, 0u);
    EXPECT_EQ(counters().deallocations, 0u);
    // the sequence initializer and finalizer look at the record before
    // they fetch the allocator
    EXPECT_EQ(counters().fetches, 0u);
    // The destroy functions fetch the allocator and still hand the null
    // pointer to deallocate.
    e->destroy(nullptr);
    e->sequence_destroy(nullptr);
    EXPECT_EQ(counters().fetches, 2u);
    EXPECT_EQ(counters().null_deallocations, 2u);
    EXPECT_EQ(counters().deallocations, 2u);
    e->destroy(p);
  }
}

// Whether element `i` of `r` holds what fill(seed) gives.
bool element_holds(const test_structure_entry & e, const Record & r, std::size_t i, uint32_t seed)
{
  void * expected = e.create();
  const bool ok = expected && e.fill(expected, seed) && e.are_equal(element(e, r.data, i), expected);
  e.destroy(expected);
  return ok;
}

// Filled with one seed, copied into a fresh and into a differently filled
// structure: equal to the source. Filled with another seed: unequal. In
// every fill pass, so that empty sequences are copied over full ones.
TEST_F(Structures, CopyMakesEqualStructures)
{
  for (std::size_t pass = 0; pass < test_fill_pass_count; ++pass) {
    const test_fill_lengths lengths = test_fill_passes[pass].lengths;
    SCOPED_TRACE(test_fill_passes[pass].name);
    for (const auto * e : structures::all()) {
      SCOPED_TRACE(e->c_name);
      void * a = e->create();
      void * b = e->create();
      void * c = e->create();
      ASSERT_TRUE(a && b && c);
      ASSERT_TRUE(e->fill_with(a, 1, lengths));
      ASSERT_TRUE(e->fill(c, 2));
      EXPECT_TRUE(e->are_equal(a, a));
      if (lengths == TEST_FILL_ONE_TO_THREE) {
        // (in the other passes both may hold only empty sequences)
        EXPECT_FALSE(e->are_equal(a, c));
        EXPECT_FALSE(e->are_equal(c, a));
      }
      ASSERT_TRUE(e->copy(a, b));
      EXPECT_TRUE(e->are_equal(a, b));
      EXPECT_TRUE(e->are_equal(b, a));
      ASSERT_TRUE(e->copy(a, c));
      EXPECT_TRUE(e->are_equal(c, a));
      // the source is read only
      void * fresh = e->create();
      ASSERT_TRUE(e->fill_with(fresh, 1, lengths));
      EXPECT_TRUE(e->are_equal(a, fresh));
      e->destroy(fresh);
      e->destroy(a);
      e->destroy(b);
      e->destroy(c);
    }
  }
}

// A structure or sequence copied onto itself succeeds and is left exactly
// as it was: no byte changes, nothing is allocated or released (a member
// copy would otherwise read what it has just released).
TEST_F(Structures, CopyOntoItselfTouchesNothing)
{
  for (std::size_t pass = 0; pass < test_fill_pass_count; ++pass) {
    const test_fill_lengths lengths = test_fill_passes[pass].lengths;
    SCOPED_TRACE(test_fill_passes[pass].name);
    for (const auto * e : structures::all()) {
      SCOPED_TRACE(e->c_name);
      void * a = e->create();
      void * expected = e->create();
      ASSERT_TRUE(a && expected);
      ASSERT_TRUE(e->fill_with(a, 7, lengths));
      ASSERT_TRUE(e->fill_with(expected, 7, lengths));
      Storage before(e->size, 0);
      std::memcpy(before.get(), a, e->size);

      Record * r = filled_sequence(*e, 3, 7);
      ASSERT_NE(r, nullptr);
      const Record record_before = *r;

      test_allocator::reset();
      EXPECT_TRUE(e->copy(a, a));
      EXPECT_TRUE(e->sequence_copy(r, r));
      EXPECT_EQ(counters().fetches, 0u);
      EXPECT_EQ(counters().allocations, 0u);
      EXPECT_EQ(counters().deallocations, 0u);
      EXPECT_EQ(std::memcmp(before.get(), a, e->size), 0);
      EXPECT_TRUE(e->are_equal(a, expected));
      EXPECT_EQ(r->data, record_before.data);
      EXPECT_EQ(r->size, record_before.size);
      EXPECT_EQ(r->capacity, record_before.capacity);
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(element_holds(*e, *r, i, 7 + static_cast<uint32_t>(i))) << i;
      }

      Record empty{nullptr, 0, 0};
      EXPECT_TRUE(e->sequence_copy(&empty, &empty));
      EXPECT_EQ(empty.data, nullptr);
      EXPECT_EQ(empty.size, 0u);
      EXPECT_EQ(empty.capacity, 0u);

      e->sequence_destroy(r);
      e->destroy(a);
      e->destroy(expected);
    }
  }
}

// A structure of primitives is initialized, finalized, compared and copied
// without the allocator being fetched at all; no comparison ever fetches it.
TEST_F(Structures, FunctionsThatDoNotAllocateDoNotFetchTheAllocator)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    void * a = e->create();
    void * b = e->create();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(e->fill(a, 3));
    Record s1{nullptr, 0, 0};
    Record s2{nullptr, 0, 0};
    ASSERT_TRUE(e->sequence_init(&s1, 2));
    ASSERT_TRUE(e->sequence_init(&s2, 2));
    test_allocator::reset();
    e->are_equal(a, b);
    e->sequence_are_equal(&s1, &s2);
    EXPECT_EQ(counters().fetches, 0u);
    if (e->all_primitive) {
      Storage raw(e->size, 0);
      EXPECT_TRUE(e->init(raw.get()));
      EXPECT_TRUE(e->copy(a, raw.get()));
      e->fini(raw.get());
      // a copy that needs no growth
      EXPECT_TRUE(e->sequence_copy(&s1, &s2));
      EXPECT_EQ(counters().fetches, 0u);
    }
    e->sequence_fini(&s1);
    e->sequence_fini(&s2);
    e->destroy(a);
    e->destroy(b);
  }
}

TEST_F(Structures, SequenceInitAndCreate)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    Record r;
    std::memset(&r, 0x5C, sizeof(r));
    test_allocator::reset();
    ASSERT_TRUE(e->sequence_init(&r, 0));
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.size, 0u);
    EXPECT_EQ(r.capacity, 0u);
    EXPECT_EQ(counters().allocations, 0u);
    e->sequence_fini(&r);  // an empty record: nothing to do

    ASSERT_TRUE(e->sequence_init(&r, 3));
    EXPECT_EQ(counters().last_zero_allocate_count, 3u);
    EXPECT_EQ(counters().last_zero_allocate_element_size, e->size);
    ASSERT_NE(r.data, nullptr);
    EXPECT_EQ(r.size, 3u);
    EXPECT_EQ(r.capacity, 3u);
    Storage reference(e->size, 0);
    ASSERT_TRUE(e->init(reference.get()));
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(first_difference(element(*e, r.data, i), reference.get(), e->size), -1) << i;
    }
    e->fini(reference.get());
    e->sequence_fini(&r);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.size, 0u);
    EXPECT_EQ(r.capacity, 0u);

    auto * empty = static_cast<Record *>(e->sequence_create(0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(test_allocator::block_size(empty), sizeof(Record));
    EXPECT_EQ(empty->data, nullptr);
    EXPECT_EQ(empty->size, 0u);
    EXPECT_EQ(empty->capacity, 0u);
    e->sequence_destroy(empty);
  }
}

TEST_F(Structures, SequenceCopyGrowsToExactlyTheSourceSize)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    Record * source = filled_sequence(*e, 3, 10);
    Record * target = filled_sequence(*e, 1, 99);
    ASSERT_TRUE(source && target);
    ASSERT_TRUE(e->sequence_copy(source, target));
    EXPECT_EQ(test_allocator::block_size(target->data), 3 * e->size);
    EXPECT_EQ(target->size, 3u);
    EXPECT_EQ(target->capacity, 3u);
    EXPECT_TRUE(e->sequence_are_equal(source, target));
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(element_holds(*e, *target, i, 10 + static_cast<uint32_t>(i))) << i;
    }

    // into an empty record
    Record empty{nullptr, 0, 0};
    ASSERT_TRUE(e->sequence_copy(source, &empty));
    EXPECT_EQ(empty.size, 3u);
    EXPECT_EQ(empty.capacity, 3u);
    EXPECT_TRUE(e->sequence_are_equal(&empty, source));
    e->sequence_fini(&empty);

    e->sequence_destroy(source);
    e->sequence_destroy(target);
  }
}

// A destination with room keeps its array and capacity; its spare elements
// stay initialized with their old contents and are finalized with the rest.
TEST_F(Structures, SequenceCopyNeverShrinks)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    Record * source = filled_sequence(*e, 2, 20);
    Record * target = filled_sequence(*e, 5, 30);
    ASSERT_TRUE(source && target);
    target->size = 4;
    void * const array = target->data;
    ASSERT_TRUE(e->sequence_copy(source, target));
    EXPECT_EQ(target->data, array);
    EXPECT_EQ(target->size, 2u);
    EXPECT_EQ(target->capacity, 5u);
    EXPECT_TRUE(element_holds(*e, *target, 0, 20));
    EXPECT_TRUE(element_holds(*e, *target, 1, 21));
    for (std::size_t i = 2; i < 5; ++i) {
      EXPECT_TRUE(element_holds(*e, *target, i, 30 + static_cast<uint32_t>(i))) << i;
    }
    // Equality looks at the elements in use only, not at the capacity.
    EXPECT_TRUE(e->sequence_are_equal(source, target));
    EXPECT_TRUE(e->sequence_are_equal(target, source));

    // An empty source empties the destination but keeps its array.
    Record empty{nullptr, 0, 0};
    test_allocator::reset();
    ASSERT_TRUE(e->sequence_copy(&empty, target));
    EXPECT_EQ(counters().fetches, 0u);
    EXPECT_EQ(target->data, array);
    EXPECT_EQ(target->size, 0u);
    EXPECT_EQ(target->capacity, 5u);
    EXPECT_TRUE(e->sequence_are_equal(&empty, target));

    // __Sequence__fini finalizes all five elements: the fixture's leak
    // check fails otherwise for every element type that owns memory.
    e->sequence_destroy(source);
    e->sequence_destroy(target);
  }
}

TEST_F(Structures, SequenceAreEqualComparesSizeThenElements)
{
  for (const auto * e : structures::all()) {
    SCOPED_TRACE(e->c_name);
    Record a{nullptr, 0, 0};
    Record b{nullptr, 0, 0};
    EXPECT_TRUE(e->sequence_are_equal(&a, &b));
    Record * two = filled_sequence(*e, 2, 40);
    Record * three = filled_sequence(*e, 3, 40);
    Record * other = filled_sequence(*e, 2, 41);
    ASSERT_TRUE(two && three && other);
    EXPECT_FALSE(e->sequence_are_equal(two, three));
    EXPECT_FALSE(e->sequence_are_equal(&a, two));
    EXPECT_FALSE(e->sequence_are_equal(two, other));
    three->size = 2;  // the first two elements equal those of `two`
    EXPECT_TRUE(e->sequence_are_equal(two, three));
    three->size = 3;
    e->sequence_destroy(two);
    e->sequence_destroy(three);
    e->sequence_destroy(other);
  }
}

// A definition without fields gives a structure of one uint8 member that
// every function treats as an ordinary uint8.
TEST_F(Structures, PlaceholderStructuresBehaveAsOneUint8)
{
  std::size_t seen = 0;
  for (const auto * e : structures::all()) {
    if (!e->placeholder) {
      continue;
    }
    ++seen;
    SCOPED_TRACE(e->c_name);
    ASSERT_EQ(e->size, 1u);
    EXPECT_TRUE(e->all_primitive);
    auto * a = static_cast<uint8_t *>(e->create());
    auto * b = static_cast<uint8_t *>(e->create());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, 0u);
    EXPECT_TRUE(e->are_equal(a, b));
    *a = 7;
    *b = 8;
    EXPECT_FALSE(e->are_equal(a, b));
    EXPECT_TRUE(e->copy(a, b));
    EXPECT_EQ(*b, 7u);
    EXPECT_TRUE(e->are_equal(a, b));
    uint8_t raw = 0xC3;
    EXPECT_TRUE(e->init(&raw));
    EXPECT_EQ(raw, 0xC3);
    e->fini(&raw);
    EXPECT_EQ(raw, 0xC3);
    // sequences hold one byte per element
    Record s{nullptr, 0, 0};
    ASSERT_TRUE(e->sequence_init(&s, 4));
    EXPECT_EQ(test_allocator::block_size(s.data), 4u);
    e->sequence_fini(&s);
    e->destroy(a);
    e->destroy(b);
  }
  EXPECT_EQ(seen, 6u);
}

}  // namespace
