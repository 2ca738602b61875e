/*
 * Turns a member's default-value token into a DefaultValue, or into a refusal text.
 * read_default_value picks the path by kind: bool takes only the two literals; float kinds need a
 * token that scan_decimal accepts, then strtof or strtod rounds it and the result is checked for
 * overflow and for underflow to zero; integer kinds reuse scan_decimal's digit span and add up the
 * magnitude against integer_range's limit for that sign. Strings are always refused.
 */
#include "parser/default_value.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace codegen {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The parts of a decimal number token.
struct Decimal {
  bool negative = false;
  std::size_t digits_begin = 0;  // the digits before any '.'
  std::size_t digits_end = 0;
  bool has_point = false;
  bool has_exponent = false;
  bool has_nonzero_digit = false;  // in the digits before the exponent
};

// Scans [+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)? in one pass.
std::optional<Decimal> scan_decimal(const std::string& s) {
  Decimal d;
  std::size_t i = 0;
  // The sign sits outside [digits_begin, digits_end), so the integer loop below reads digits only.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
  d.digits_begin = i;
  std::size_t digits = 0;
  // `digits` counts the digits on both sides of the point, so ".5" and "5." pass but a lone "." or
  // "-" does not.
  for (; i < s.size() && is_digit(s[i]); ++i, ++digits) d.has_nonzero_digit |= s[i] != '0';
  d.digits_end = i;
  if (i < s.size() && s[i] == '.') {
    d.has_point = true;
    for (++i; i < s.size() && is_digit(s[i]); ++i, ++digits) d.has_nonzero_digit |= s[i] != '0';
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    d.has_exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exponent_begin = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    // An exponent needs at least one digit: "1e" and "1e+" are refused.
    if (i == exponent_begin) return std::nullopt;
  }
  // Any trailing character, such as a suffix "f" or a second point, refuses the whole token.
  if (i != s.size()) return std::nullopt;
  return d;
}

// The most an integer kind holds, and the magnitude of its least value.
void integer_range(Primitive kind, std::uint64_t& high, std::uint64_t& low_magnitude) {
  // Unsigned kinds keep low_magnitude 0, so the only negative token they accept is "-0".
  low_magnitude = 0;
  switch (kind) {
    case Primitive::Byte:
    case Primitive::Uint8: high = UINT8_MAX; break;
    // char is signed char in C and unsigned char in C++: only 0 to 127 are
    // the same value in both
    case Primitive::Char: high = INT8_MAX; break;
    case Primitive::Int8: high = INT8_MAX; low_magnitude = std::uint64_t{1} << 7; break;
    case Primitive::Uint16: high = UINT16_MAX; break;
    case Primitive::Int16: high = INT16_MAX; low_magnitude = std::uint64_t{1} << 15; break;
    case Primitive::Uint32: high = UINT32_MAX; break;
    case Primitive::Int32: high = INT32_MAX; low_magnitude = std::uint64_t{1} << 31; break;
    case Primitive::Uint64: high = UINT64_MAX; break;
    // Only Int64 reaches this branch; every other kind is handled above or returned earlier.
    default: high = INT64_MAX; low_magnitude = std::uint64_t{1} << 63; break;
  }
}

}  // namespace

DefaultReading read_default_value(Primitive kind, const std::string& token) {
  const std::string type = primitive_idl_name(kind);
  const DefaultReading malformed{std::nullopt, "malformed default value '" + token + "' for type " + type};
  DefaultValue value;
  switch (kind) {
    case Primitive::String:
      return malformed;
    case Primitive::Bool:
      if (token != "true" && token != "false") return malformed;
      value.boolean = token == "true";
      return {value, ""};
    case Primitive::Float32:
    case Primitive::Float64: {
      const std::optional<Decimal> d = scan_decimal(token);
      if (!d) return malformed;
      // strtof rounds the decimal text to a float directly (through a
      // double it could round twice). Subnormal results set ERANGE too, so
      // the result itself tells what happened.
      const double v = kind == Primitive::Float32 ? std::strtof(token.c_str(), nullptr)
                                                  : std::strtod(token.c_str(), nullptr);
      if (std::isinf(v))
        return {std::nullopt, "default value '" + token + "' is beyond the range of " + type};
      // A non-zero token that rounds to zero, e.g. "1e-50" for float32, is refused rather than
      // silently becoming 0.
      if (v == 0 && d->has_nonzero_digit)
        return {std::nullopt, "default value '" + token + "' is not zero but becomes zero in " + type};
      value.number = v;
      return {value, ""};
    }
    default:
      break;
  }
  const std::optional<Decimal> d = scan_decimal(token);
  // Integer kinds refuse "1.0" and "1e3" even when the value is whole.
  if (!d || d->has_point || d->has_exponent) return malformed;
  std::uint64_t high = 0, low_magnitude = 0;
  integer_range(kind, high, low_magnitude);
  const std::uint64_t limit = d->negative ? low_magnitude : high;
  const DefaultReading out_of_range =
      kind == Primitive::Char
          ? DefaultReading{std::nullopt, "default value '" + token +
                                             "' for type char is not within 0 to 127, the values that C's "
                                             "signed char and C++'s unsigned char hold alike"}
          : malformed;
  std::uint64_t magnitude = 0;
  for (std::size_t i = d->digits_begin; i < d->digits_end; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(token[i] - '0');
    // Checks before multiplying, so the magnitude never overflows. For int8 "128": limit 127;
    // after "12", 12 > 12 is false, but 127 - 120 = 7 < 8, so it is refused.
    if (magnitude > limit / 10 || limit - magnitude * 10 < digit) return out_of_range;
    magnitude = magnitude * 10 + digit;
  }
  // "-0" keeps negative false, which preserves the model's rule that no negative zero exists.
  value.negative = d->negative && magnitude != 0;
  value.magnitude = magnitude;
  return {value, ""};
}

}  // namespace codegen
