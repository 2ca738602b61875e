// A small code printer: templates are raw strings that look like the code
// they produce, with named substitutions `$name$` filled from a map.
//
//   Printer p(out);
//   p.emit(R"(
//     bool $type$__init($type$ * msg)
//     {
//       $members$
//       return true;
//     }
//   )", {{"type", t}, {"members", body}});
//
// Rules:
//  - `$name$` is replaced by vars.at(name); `$$` writes one `$`. A name the
//    map lacks, or a `$` without its closing `$`, throws std::logic_error, so
//    a typo in a template stops the generator instead of writing bad code.
//  - A value that spans several lines keeps the indentation of the line it
//    lands on: every line of the value after the first is indented by the
//    leading whitespace of that line. Empty lines get no indentation.
//  - `emit` drops the template's first line when it is empty and the common
//    leading indentation of its lines, so templates can be indented with the
//    C++ code around them; `print` writes the template as it stands.
//  - A line that holds nothing but a substitution whose value is empty is
//    dropped whole, so optional parts of a template need no special case.
//  - `indent()`/`outdent()` shift every following line by two spaces.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace codegen {

using Vars = std::map<std::string, std::string>;

class Printer {
 public:
  explicit Printer(std::ostream& out) : out_(out) {}
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Writes the template exactly as given, with its substitutions.
  void print(std::string_view tmpl, const Vars& vars = {});
  // Writes the template with its first empty line and common indentation
  // removed (see above).
  void emit(std::string_view tmpl, const Vars& vars = {});

  void indent() { indent_ += "  "; }
  void outdent();

  // Writes out leading whitespace still held back (a last line without a
  // line feed); the destructor does the same.
  void finish();

 private:
  void put(char c);
  void put(std::string_view text);
  void start_line();

  std::ostream& out_;
  std::string indent_;      // added before every non-empty line
  std::string line_lead_;   // leading whitespace of the current output line
  bool at_line_start_ = true;
  std::string pending_lead_;  // leading whitespace not yet written
  bool in_lead_ = true;     // still in the current line's leading whitespace
};

// The template's substitutions filled in, as a string (same rules as
// Printer::emit, without the printer's own indentation).
std::string render(std::string_view tmpl, const Vars& vars = {});

// The template with its first empty line and common indentation removed.
std::string dedent(std::string_view tmpl);

// The parts with `separator` between them ("a, b, c").
std::string join(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace codegen
