/*
 * Derives names and lookups from the parsed interface model. It converts file and structure names
 * to snake case, and gathers a package's structures, services and actions across its files into
 * flat pointer lists. Universe::find_structure builds a package/kind/name index on its first call
 * and reuses it afterwards. Universe::nested resolves a type reference through that index and
 * throws when the type is missing. Per-primitive tables give each primitive's IDL name, C type,
 * sequence name and byte size. Every pointer returned here points into the packages' file vectors,
 * so those vectors must not change while the pointers are in use.
 */
#include "model/model.hpp"

#include <cctype>
#include <stdexcept>

namespace codegen {

std::string to_snake_case(const std::string& camel) {
  std::string out;
  for (std::size_t i = 0; i < camel.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(camel[i]);
    // The first character never gets a leading underscore. Characters that are not upper-case,
    // digits and underscores included, are only lower-cased.
    if (std::isupper(c) && i > 0) {
      const unsigned char prev = static_cast<unsigned char>(camel[i - 1]);
      // Checking the next letter splits an acronym before its last capital. For example,
      // "HTTPServer" gives "http_server", because only the S, followed by a lower-case e, starts a
      // word.
      const bool next_lower =
          i + 1 < camel.size() && std::islower(static_cast<unsigned char>(camel[i + 1]));
      // A capital that begins a capitalised word, or that follows a
      // lower-case letter or a digit, starts a new word.
      if (next_lower || std::islower(prev) || std::isdigit(prev)) {
        // This avoids a doubled underscore when the input already has one before the capital. For
        // example, "a_Bc" gives "a_bc", not "a__bc".
        if (out.empty() || out.back() != '_') out += '_';
      }
    }
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}

// "Point2D" gives "point2_d", because a capital after a digit starts a word.
std::string InterfaceFile::snake_name() const { return to_snake_case(name); }

std::string Structure::snake_name() const {
  // "Planner_SendGoal_Request" -> "planner__send_goal__request": each part
  // in snake case, joined by double underscores.
  std::string out;
  std::size_t start = 0;
  while (true) {
    // Each underscore-separated part is converted on its own, so an underscore in the name becomes
    // a double underscore in the result.
    const std::size_t end = name.find('_', start);
    // When no underscore remains, npos makes substr take the rest of the name.
    const std::string part = name.substr(start, end == std::string::npos ? end : end - start);
    if (!out.empty()) out += "__";
    out += to_snake_case(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The list holds pointers into each file's structures vector, in file order and then structure
// order within each file.
std::vector<const Structure*> Package::structures() const {
  std::vector<const Structure*> out;
  for (const auto& f : files)
    for (const auto& s : f.structures) out.push_back(&s);
  return out;
}

std::vector<const Service*> Package::services() const {
  std::vector<const Service*> out;
  for (const auto& f : files)
    for (const auto& s : f.services) out.push_back(&s);
  return out;
}

std::vector<const Action*> Package::actions() const {
  std::vector<const Action*> out;
  for (const auto& f : files)
    if (f.action) out.push_back(&*f.action);
  return out;
}

const Package* Universe::find_package(const std::string& name) const {
  auto it = packages.find(name);
  return it == packages.end() ? nullptr : &it->second;
}

const Structure* Universe::find_structure(const std::string& package, const std::string& kind,
                                          const std::string& name) const {
  // The index is built from all packages present at the first lookup, so every package must be
  // parsed before any lookup is made. If two keys ever collided, emplace would keep the first one.
  if (structure_index_.empty())
    for (const auto& [package_name, p] : packages)
      for (const auto& f : p.files)
        for (const auto& s : f.structures) structure_index_.emplace(package_name + "/" + f.kind + "/" + s.name, &s);
  // A key looks like "std_msgs/msg/Header", joining package, kind and name with slashes.
  const auto found = structure_index_.find(package + "/" + kind + "/" + name);
  return found == structure_index_.end() ? nullptr : found->second;
}

const Structure& Universe::nested(const TypeRef& type) const {
  const Structure* s = find_structure(type.package, type.kind, type.name);
  // An unresolved type here throws std::logic_error rather than returning null, so callers can use
  // the reference without a check.
  if (!s) throw std::logic_error("unresolved nested type " + type.package + "/" + type.name);
  return *s;
}

const char* primitive_idl_name(Primitive p) {
  switch (p) {
    case Primitive::Bool: return "bool";
    case Primitive::Byte: return "byte";
    case Primitive::Char: return "char";
    case Primitive::Uint8: return "uint8";
    case Primitive::Int8: return "int8";
    case Primitive::Uint16: return "uint16";
    case Primitive::Int16: return "int16";
    case Primitive::Uint32: return "uint32";
    case Primitive::Int32: return "int32";
    case Primitive::Uint64: return "uint64";
    case Primitive::Int64: return "int64";
    case Primitive::Float32: return "float32";
    case Primitive::Float64: return "float64";
    case Primitive::String: return "string";
  }
  // The "?" return is only reached for a value outside the listed enumerators.
  return "?";
}

const char* primitive_c_type(Primitive p) {
  switch (p) {
    case Primitive::Bool: return "bool";
    case Primitive::Byte: return "uint8_t";
    case Primitive::Char: return "signed char";
    case Primitive::Uint8: return "uint8_t";
    case Primitive::Int8: return "int8_t";
    case Primitive::Uint16: return "uint16_t";
    case Primitive::Int16: return "int16_t";
    case Primitive::Uint32: return "uint32_t";
    case Primitive::Int32: return "int32_t";
    case Primitive::Uint64: return "uint64_t";
    case Primitive::Int64: return "int64_t";
    case Primitive::Float32: return "float";
    case Primitive::Float64: return "double";
    case Primitive::String: return "rosidl_runtime_c__String";
  }
  return "?";
}

// Six primitives have sequence names that differ from their IDL names, such as bool giving
// "boolean" and byte giving "octet". The integer types fall back to their IDL names.
const char* primitive_sequence_name(Primitive p) {
  switch (p) {
    case Primitive::Bool: return "boolean";
    case Primitive::Byte: return "octet";
    case Primitive::Char: return "char";
    case Primitive::Float32: return "float";
    case Primitive::Float64: return "double";
    case Primitive::String: return "String";
    default: return primitive_idl_name(p);
  }
}

std::size_t primitive_size(Primitive p) {
  switch (p) {
    case Primitive::Bool:
    case Primitive::Byte:
    case Primitive::Char:
    case Primitive::Uint8:
    case Primitive::Int8: return 1;
    case Primitive::Uint16:
    case Primitive::Int16: return 2;
    case Primitive::Uint32:
    case Primitive::Int32:
    case Primitive::Float32: return 4;
    case Primitive::Uint64:
    case Primitive::Int64:
    case Primitive::Float64: return 8;
    // String gets 0 because its size is not fixed, unlike the other primitives, which range from 1
    // to 8 bytes.
    case Primitive::String: return 0;
  }
  return 0;
}

}  // namespace codegen
