/*
 * Assigns to a C string a text built from a seed, returning the assignment's result.
 */
#include <stdio.h>

#include "rosidl_runtime_c/string_functions.h"
#include "test_support/registry.h"

bool test_fill_string(void * string, uint32_t seed)
{
  char text[32];
  // a length that varies with the seed, 2 to 17 characters
  int n = snprintf(text, sizeof(text), "s%u", seed);
  // Seed 10 gives "s10" and pad 2, so "s10ab".
  unsigned pad = seed % 8u;
  for (unsigned i = 0; i < pad && n + 1 < (int)sizeof(text); ++i) {
    text[n++] = (char)('a' + (char)i);
  }
  text[n] = '\0';
  return rosidl_runtime_c__String__assign((rosidl_runtime_c__String *)string, text);
}
