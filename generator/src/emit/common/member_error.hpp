// A member that a family cannot generate is a fault of the definition: it
// stops the run like the parser's errors, naming the member's file and line.
#pragma once

#include <string>

#include "model/model.hpp"

namespace codegen {

// Throws DefinitionError "<file>:<line>: <what>". A member the generator
// added itself (an action wrapper's) has no line and is placed on line 1.
[[noreturn]] void refuse_member(const Field& field, const std::string& what);

}  // namespace codegen
