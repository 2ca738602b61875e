// The frame every generated C header shares: a banner, the include guard,
// the includes and an extern "C" block for C++ readers.
#pragma once

#include <string>
#include <vector>

#include "emit/output_set.hpp"

namespace codegen {

// Writes the header `path` below `dir` ("rosidl_generator_c",
// "typesupport_c", ...): the frame around `declarations`, which are written
// as given (normally ending with a line feed). `includes` are written as
// given, each between quotes or angle brackets already ("<stdbool.h>",
// "\"rosidl_runtime_c/string.h\"").
void write_c_header(OutputSet& out, const std::string& dir, const std::string& path, const std::string& banner,
                    const std::vector<std::string>& includes, const std::string& declarations);

}  // namespace codegen
