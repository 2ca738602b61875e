// Text from the input, made fit to print in a message.
#pragma once

#include <string>

namespace codegen {

// `text` with every control byte (below 0x20, and 0x7f) written as "\xNN".
std::string escape_control_bytes(const std::string& text);

}  // namespace codegen
