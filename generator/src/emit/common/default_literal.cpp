#include "emit/common/default_literal.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace codegen {
namespace {

enum class Language { C, Cpp, Python };

const DefaultValue& value_of(const Field& f) {
  if (!f.default_value) throw std::logic_error("member '" + f.name + "' has no default value");
  return *f.default_value;
}

// Decimal text; in C and C++ the two values that a plain decimal literal
// cannot spell without a warning get the forms those languages read as
// the value itself.
std::string integer_text(const DefaultValue& v, Language language) {
  const std::uint64_t int64_max = static_cast<std::uint64_t>(INT64_MAX);
  const bool c_family = language != Language::Python;
  if (v.negative) {
    if (c_family && v.magnitude == int64_max + 1) return "(-9223372036854775807LL - 1)";
    return "-" + std::to_string(v.magnitude);
  }
  if (c_family && v.magnitude > int64_max) return std::to_string(v.magnitude) + "ULL";
  return std::to_string(v.magnitude);
}

// The shortest text that reads back as `v` ("0.1", "1e+38", "-0", "1").
template <typename T>
std::string shortest(T v) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

// A number's text as a floating literal: ".0" where it has neither a point
// nor an exponent.
std::string floating(std::string text) {
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string float_text(const Field& f, const DefaultValue& v, Language language) {
  const double number = v.number;
  const bool float32 = f.type.primitive == Primitive::Float32;
  if (language == Language::Python) return floating(shortest(number));
  // C writes an integral value that an integer literal holds exactly as
  // integer text, which converts to the member's type without loss.
  if (language == Language::C && number == std::floor(number) && std::fabs(number) <= 9007199254740992.0 &&
      !(number == 0 && std::signbit(number)))
    return std::to_string(static_cast<long long>(number));
  if (float32) return floating(shortest(static_cast<float>(number))) + "f";
  return floating(shortest(number));
}

std::string literal(const Field& f, Language language) {
  const DefaultValue& v = value_of(f);
  switch (f.type.primitive) {
    case Primitive::Bool:
      if (language == Language::Python) return v.boolean ? "True" : "False";
      return v.boolean ? "true" : "false";
    case Primitive::Float32:
    case Primitive::Float64:
      return float_text(f, v, language);
    case Primitive::String:
      throw std::logic_error("a string member has no default value");
    default:
      return integer_text(v, language);
  }
}

}  // namespace

std::string c_default_literal(const Field& f) { return literal(f, Language::C); }
std::string cpp_default_literal(const Field& f) { return literal(f, Language::Cpp); }
std::string python_default_literal(const Field& f) { return literal(f, Language::Python); }

}  // namespace codegen
