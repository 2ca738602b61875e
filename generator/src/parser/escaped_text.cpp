/*
 * Copies a string byte by byte, writing each byte below 0x20 or equal to 0x7f as a \xNN escape, so
 * 0x0a becomes "\x0a".
 */
#include "parser/escaped_text.hpp"

namespace codegen {

std::string escape_control_bytes(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace codegen
