#include "emit/common/cdr_wire.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace codegen {

const char* cdr_type(Primitive p) {
  switch (p) {
    case Primitive::Bool: return "bool";
    case Primitive::Byte:
    case Primitive::Char:
    case Primitive::Uint8:
    case Primitive::Int8: return "char";
    case Primitive::Uint16:
    case Primitive::Int16: return "int16_t";
    case Primitive::Uint32:
    case Primitive::Int32: return "int32_t";
    case Primitive::Uint64:
    case Primitive::Int64: return "int64_t";
    case Primitive::Float32: return "float";
    case Primitive::Float64: return "double";
    case Primitive::String: break;
  }
  throw std::logic_error("no CDR type for a string");
}

bool travels_as_is(Primitive p) {
  return p == Primitive::Bool || p == Primitive::Float32 || p == Primitive::Float64;
}

std::size_t min_wire_size(const Universe& u, const Structure& s) {
  // Remembered per structure: a structure nested many times over (two of
  // the level below at each of many levels) is summed once, not once per
  // path to it. Structures do not move once their universe is resolved.
  static std::map<std::pair<const Universe*, const Structure*>, std::size_t> known;
  const auto found = known.find({&u, &s});
  if (found != known.end()) return found->second;
  std::size_t total = 0;
  for (const auto& f : s.fields) {
    if (f.cardinality == Cardinality::Sequence) total += 4;
    else if (f.cardinality == Cardinality::Array) total += f.array_size * min_wire_size(u, f.type);
    else total += min_wire_size(u, f.type);
  }
  return known[{&u, &s}] = std::max<std::size_t>(total, 1);
}

std::size_t min_wire_size(const Universe& u, const TypeRef& type) {
  if (type.is_nested) return min_wire_size(u, u.nested(type));
  if (type.is_string()) return 4;  // a length of 0 is the shortest string the reader accepts
  return primitive_size(type.primitive);
}

std::string kind_comment(const Field& f) {
  std::string element = f.type.is_nested ? f.type.package + "/" + f.type.name : primitive_idl_name(f.type.primitive);
  if (f.cardinality == Cardinality::Sequence) return "sequence of " + element;
  if (f.cardinality == Cardinality::Array) return "array of " + std::to_string(f.array_size) + " " + element;
  return element;
}

}  // namespace codegen
