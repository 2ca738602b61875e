/*
 * Names the three fill passes and, for a pass's length mode and a seed, gives a length and a
 * boolean value.
 */
#include "test_support/registry.h"

const test_fill_pass test_fill_passes[] = {
  {"one_to_three", TEST_FILL_ONE_TO_THREE},
  {"empty", TEST_FILL_EMPTY},
  {"zero_to_three", TEST_FILL_ZERO_TO_THREE},
};
const size_t test_fill_pass_count = sizeof(test_fill_passes) / sizeof(test_fill_passes[0]);

size_t test_fill_length(uint32_t seed, test_fill_lengths lengths)
{
  switch (lengths) {
    case TEST_FILL_EMPTY:
      return 0;
    case TEST_FILL_ZERO_TO_THREE:
      // mixed, so that neighbouring members and elements differ
      return (size_t)((seed * 2654435761u) >> 16) % 4u;
    case TEST_FILL_ONE_TO_THREE:
    default:
      // Seed 4 gives 1 + 4 % 3 = 2, so lengths run 1 to 3.
      return 1u + seed % 3u;
  }
}

bool test_fill_bool(uint32_t seed, test_fill_lengths lengths)
{
  const bool value = (seed & 1u) != 0;
  // The other passes invert the value: seed 1 gives true for one_to_three, false otherwise.
  return lengths == TEST_FILL_ONE_TO_THREE ? value : !value;
}
