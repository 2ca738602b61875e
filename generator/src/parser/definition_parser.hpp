// Reads interface definition files (.msg, .srv, .action) into the model.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "model/model.hpp"
#include "parser/escaped_text.hpp"

namespace codegen {

// A fault in the definition input. The text names the file and the line,
// "path:line: message", like a compiler diagnostic. Control bytes that it
// quotes from the input are written as \xNN escapes, so that a NUL cannot cut
// the message short and no byte reaches the terminal raw.
class DefinitionError : public std::runtime_error {
 public:
  explicit DefinitionError(const std::string& what) : std::runtime_error(escape_control_bytes(what)) {}
};

// Parses every msg/, srv/ and action/ file below `root` (files sorted by
// name within each kind) into a package called `package_name`. The action
// wrapper structures refer to unique_identifier_msgs/UUID and
// builtin_interfaces/Time, and every nested type must be found in
// `universe` (after all packages are added) or resolve_references fails.
Package parse_package(const std::string& package_name, const std::string& root);

// Checks that every nested type names a message that exists, and records
// each package's dependencies. Throws DefinitionError.
void resolve_references(Universe& universe);

}  // namespace codegen
