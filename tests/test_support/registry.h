// The generated per-package table of every structure, used by the test
// suites to sweep all structures.
#ifndef TEST_SUPPORT__REGISTRY_H_
#define TEST_SUPPORT__REGISTRY_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef bool (*test_init_fn)(void *);
typedef void (*test_fini_fn)(void *);
typedef void * (*test_create_fn)(void);
typedef bool (*test_are_equal_fn)(const void *, const void *);
typedef bool (*test_copy_fn)(const void *, void *);
typedef bool (*test_seq_init_fn)(void *, size_t);
typedef void * (*test_seq_create_fn)(size_t);
typedef bool (*test_fill_fn)(void *, uint32_t seed);

// How a fill chooses the length of every sequence it fills, at every depth.
typedef enum test_fill_lengths
{
  TEST_FILL_ONE_TO_THREE,   // 1 to 3 elements, varying with the seed
  TEST_FILL_EMPTY,          // no element
  TEST_FILL_ZERO_TO_THREE,  // 0 to 3 elements, varying with the seed and the member
} test_fill_lengths;
typedef bool (*test_fill_with_fn)(void *, uint32_t seed, test_fill_lengths lengths);

typedef struct test_structure_entry
{
  const char * c_name;     // "talvoren_protocol__msg__Point2D"
  const char * kind;       // "msg", "srv", "action"
  const char * name;       // "Point2D", "Speak_Request"
  const char * file_snake; // snake-case name of the interface file
  size_t size;             // sizeof the structure
  bool all_primitive;      // no member owns memory
  bool placeholder;        // the definition has no field
  test_init_fn init;
  test_fini_fn fini;
  test_create_fn create;
  test_fini_fn destroy;
  test_are_equal_fn are_equal;
  test_copy_fn copy;
  test_seq_init_fn sequence_init;
  test_fini_fn sequence_fini;
  test_seq_create_fn sequence_create;
  test_fini_fn sequence_destroy;
  test_are_equal_fn sequence_are_equal;
  test_copy_fn sequence_copy;
  test_fill_fn fill;  // sets every member to content derived from the seed
                      // (fill_with with TEST_FILL_ONE_TO_THREE)
  test_fill_with_fn fill_with;  // the same with the given sequence lengths
} test_structure_entry;

// The passes a sweep over filled structures runs, so that every sweep meets
// filled sequences, empty ones, and both mixed in one structure: each pass
// fills with fill_with(msg, seed, pass.lengths). Booleans take the opposite
// value in the passes after the first, so every boolean member is both true
// and false across the passes for any one seed.
typedef struct test_fill_pass
{
  const char * name;  // "one_to_three", "empty", "zero_to_three"
  test_fill_lengths lengths;
} test_fill_pass;
extern const test_fill_pass test_fill_passes[];
extern const size_t test_fill_pass_count;

// Helpers of the generated fill functions: a short text derived from the
// seed; the length of a sequence; the value of a boolean.
bool test_fill_string(void * string, uint32_t seed);
size_t test_fill_length(uint32_t seed, test_fill_lengths lengths);
bool test_fill_bool(uint32_t seed, test_fill_lengths lengths);

extern const test_structure_entry talvoren_protocol__test_registry[];
extern const size_t talvoren_protocol__test_registry_size;

#ifdef __cplusplus
}
#endif

#endif  // TEST_SUPPORT__REGISTRY_H_
