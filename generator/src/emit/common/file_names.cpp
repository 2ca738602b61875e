/*
 * Derives the paths, include guards and banners of generated files from an interface file's
 * package, kind and snake-case name.
 */
#include "emit/common/file_names.hpp"

#include <cctype>

namespace codegen {

std::string detail_dir(const InterfaceFile& file) { return file.package + "/" + file.kind + "/detail"; }

std::string detail_path(const InterfaceFile& file, const std::string& suffix) {
  return detail_dir(file) + "/" + file.snake_name() + suffix;
}

// Each '/' becomes "__", each '.' becomes "_", other characters are uppercased, and a final "_" is
// added: "a/msg/b.h" gives "A__MSG__B_H_".
std::string include_guard(const std::string& path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '/') out += "__";
    else if (c == '.') out += "_";
    else out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out + "_";
}

std::string generated_from(const InterfaceFile& file) {
  return "Generated from " + file.kind + "/" + file.name + "." + file.kind;
}

}  // namespace codegen
