// Names that the Python families share: the module that holds a
// structure's class, the prefix of its converters and the stem of an
// interface file's Python sources.
#pragma once

#include <string>

#include "model/model.hpp"

namespace codegen {

// Python module of a structure's class: "talvoren_protocol.msg._point2_d".
std::string py_module(const Structure& s);
// Prefix of a structure's converters, "<pkg>__<kind>__<snake>":
// "talvoren_protocol__srv__speak__request" (then "__convert_from_py", ...).
std::string py_converter_prefix(const Structure& s);
// Path of an interface file's Python sources without their ending:
// "rosidl_generator_py/talvoren_protocol/msg/_point2_d" (then ".py", "_s.c").
std::string py_file_stem(const InterfaceFile& file);

}  // namespace codegen
