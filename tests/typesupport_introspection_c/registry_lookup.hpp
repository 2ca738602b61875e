// Lookups in the generated table of every structure.
#pragma once

#include <cstring>
#include <string>

#include "test_support/registry.h"

// This is a linear search for an exact match on the C name; it returns null when no registry entry
// matches, so callers must check.
inline const test_structure_entry * find_structure(const std::string & c_name)
{
  for (size_t i = 0; i < talvoren_protocol__test_registry_size; ++i) {
    if (c_name == talvoren_protocol__test_registry[i].c_name) {
      return &talvoren_protocol__test_registry[i];
    }
  }
  return nullptr;
}

inline bool ends_with(const std::string & text, const std::string & suffix)
{
  // This is false when the suffix is longer than the text, and true for an empty suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
