// Wire rules that the C and the C++ CDR families share, so that both write
// and accept exactly the same bytes: the Fast-CDR operation type of each
// primitive and the fewest bytes a value can take on the wire.
#pragma once

#include <cstddef>
#include <string>

#include "model/model.hpp"

namespace codegen {

// The Fast-CDR operation type through which a primitive travels: unsigned
// kinds go through the signed type of the same width, bit for bit.
const char* cdr_type(Primitive p);

// Whether the member's type is the operation type itself (no cast needed).
bool travels_as_is(Primitive p);

// The fewest bytes one value of the type can take on the wire (padding not
// counted): what a received count of a sequence is checked against before
// the sequence is created or grows.
std::size_t min_wire_size(const Universe& u, const TypeRef& type);
std::size_t min_wire_size(const Universe& u, const Structure& s);

// The member's kind as the comment above its code names it:
// "float64", "sequence of std_msgs/Header", "array of 36 float64".
std::string kind_comment(const Field& f);

}  // namespace codegen
