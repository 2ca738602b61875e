// Reads interface definition files (.msg, .srv, .action) into the model.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "model/model.hpp"

namespace codegen {

// A fault in the definition input. The text names the file and the line,
// "path:line: message", like a compiler diagnostic.
class DefinitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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
