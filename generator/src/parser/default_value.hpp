// Reads the default value that a definition gives a member of a primitive
// kind, by a hand scanner whose work grows with the token's length alone.
#pragma once

#include <optional>
#include <string>

#include "model/model.hpp"

namespace codegen {

// The value of `token` for a member of kind `kind`, or, when the member's
// type cannot hold it or the token is no number of that kind, the reason
// (the text that follows "<file>:<line>: ").
struct DefaultReading {
  std::optional<DefaultValue> value;
  std::string refusal;
};

// Accepted: true and false for bool; [+-]digits within the range of an
// integer kind (leading zeros are decimal: 010 is ten; char takes 0 to
// 127, the values it holds alike in C and C++); a decimal number
// [+-](digits[.digits]|.digits)[(e|E)[+-]digits] for float32 and float64,
// rounded to the type, that neither rounds beyond the type's range nor
// becomes zero when it has a non-zero digit. No nan, inf or hex forms.
DefaultReading read_default_value(Primitive kind, const std::string& token);

}  // namespace codegen
