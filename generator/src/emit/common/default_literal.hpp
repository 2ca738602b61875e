// The literal of a member's default value in each language, written from
// the parsed value (never from the definition's text), so that a new C
// structure, a new C++ object and a new Python object hold the same number:
// `010` is ten everywhere, `-0` of a float keeps its sign, and a float32
// default is the float that C holds in every language.
#pragma once

#include <string>

#include "model/model.hpp"

namespace codegen {

// For `msg->x = ...;` in C: integral floats within 2^53 as integer text
// (`1`), other floats in shortest round-trip form (`0.5`, `0.1f`).
std::string c_default_literal(const Field& f);
// For `this->x = ...;` in C++: floats always as floating literals (`1.0`, `0.1f`).
std::string cpp_default_literal(const Field& f);
// For `self.x = ...` in Python: True/False, integers in decimal, floats as
// the double C holds (a float32 0.1 is 0.10000000149011612).
std::string python_default_literal(const Field& f);

}  // namespace codegen
