/*
 * Builds Python module names, converter prefixes and source paths from package, kind and
 * snake-case names.
 */
#include "emit/common/py_names.hpp"

namespace codegen {

// Takes the file's snake name, so every structure of one file shares its module.
std::string py_module(const Structure& s) { return s.package + "." + s.kind + "._" + s.file->snake_name(); }

std::string py_converter_prefix(const Structure& s) { return s.package + "__" + s.kind + "__" + s.snake_name(); }

std::string py_file_stem(const InterfaceFile& file) {
  return "rosidl_generator_py/" + file.package + "/" + file.kind + "/_" + file.snake_name();
}

}  // namespace codegen
