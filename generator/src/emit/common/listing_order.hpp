// The order in which a package lists its interface files. A package may
// keep the list in `interface_files.txt` at its root (one `<kind>/<Name>.<kind>`
// path a line, `#` comments); without that file the listing order is the
// model's own order (msg, srv, action files, each by name).
#pragma once

#include <vector>

#include "model/model.hpp"

namespace codegen {

// Every interface file of the package, each exactly once, in listing order.
// Throws DefinitionError when the list names a file the package does not
// have, names one twice, or leaves one out.
std::vector<const InterfaceFile*> listing_order(const Package& package);

}  // namespace codegen
