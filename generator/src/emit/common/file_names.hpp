// Names that every family derives from an interface file for the files it
// generates: their place below the detail directory, their include guards
// and the banner each one starts with.
#pragma once

#include <string>

#include "model/model.hpp"

namespace codegen {

// The directory of the generated sources of an interface's kind:
// "talvoren_protocol/msg/detail".
std::string detail_dir(const InterfaceFile& file);
// A generated file of the interface in that directory: detail_path(file,
// "__struct.h") is "talvoren_protocol/msg/detail/point2_d__struct.h".
std::string detail_path(const InterfaceFile& file, const std::string& suffix);

// Include guard from a header's path: "TALVOREN_PROTOCOL__MSG__POINT2_D_H_".
std::string include_guard(const std::string& path);

// The start of the banner of every file generated from one interface file,
// "Generated from msg/Point2D.msg"; each family adds what the file holds.
std::string generated_from(const InterfaceFile& file);

}  // namespace codegen
