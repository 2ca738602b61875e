// Fills, compares and sizes C structures knowing them only through their
// member tables: offsets, type codes, nested tables and sequence accessors.
// No code here knows any structure of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "introspection_support.hpp"

// Gives every member of an initialized structure a value derived from the
// seed that differs from what initialization leaves: numbers not zero,
// booleans true, strings not empty, sequences of 1 to 3 elements (through
// the resize accessor), nested messages filled alike. False when a string
// or a sequence cannot be stored.
bool walker_fill(const MessageMembers & table, void * message, uint32_t seed);

// Whether member `index` holds the same value in both structures (bit for
// bit for numbers); on a difference `where` names the path to it.
bool walker_member_equal(
  const MessageMembers & table, uint32_t index, const void * lhs, const void * rhs, std::string & where);

// Whether every member is the same in both structures.
bool walker_equal(const MessageMembers & table, const void * lhs, const void * rhs, std::string & where);

// The size of a structure's CDR encoding from `offset`, by the encoding's
// rules read from its member table (strings counted by their `size`). With
// `count_empty_padding` it counts, as the size functions do, the alignment
// in front of the elements of an empty sequence of numbers, which the
// serializer never writes; without it, the bytes the serializer writes.
std::size_t walker_cdr_size(
  const MessageMembers & table, const void * message, std::size_t offset, bool count_empty_padding);

// Stores `byte` into every boolean of the structure, at every depth: single
// members, array and sequence elements, and those of nested structures.
// Returns how many it stored.
std::size_t walker_set_booleans(const MessageMembers & table, void * message, unsigned char byte);
