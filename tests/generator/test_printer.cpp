// The generator's code printer: substitutions, indentation of multi-line
// values, template dedenting and the errors a bad template raises.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "emit/common/printer.hpp"

namespace {

using codegen::Printer;
using codegen::render;

// Doubling the delimiter prints a single literal dollar, while each $name$ is replaced by its
// entry from the map.
TEST(Printer, SubstitutesNamesAndDollar) {
  std::ostringstream out;
  Printer(out).print("$a$ + $b$ costs $$5\n", {{"a", "x"}, {"b", "y"}});
  EXPECT_EQ(out.str(), "x + y costs $5\n");
}

TEST(Printer, MultiLineValueKeepsLandingIndentation) {
  std::ostringstream out;
  // The value lands after four spaces, so each later line of it gets those four spaces too, except
  // the blank line, which stays empty with no trailing spaces.
  Printer(out).print("{\n    $body$\n}\n", {{"body", "a();\n\nif (x) {\n  b();\n}"}});
  EXPECT_EQ(out.str(), "{\n    a();\n\n    if (x) {\n      b();\n    }\n}\n");
}

TEST(Printer, EmitDropsFirstEmptyLineAndCommonIndentation) {
  // The leading newline of the raw string is dropped and the six spaces common to every line are
  // removed, leaving two spaces before return.
  EXPECT_EQ(render(R"(
      int $name$(void)
      {
        return 0;
      }
    )", {{"name", "f"}}),
            "int f(void)\n{\n  return 0;\n}\n");
}

TEST(Printer, IndentShiftsEveryLineAndValueLines) {
  std::ostringstream out;
  Printer p(out);
  // One indent level is two spaces here; it applies to template lines and to the value's second
  // line alike, but not to the empty line.
  p.indent();
  p.print("x = $v$;\n\ny;\n", {{"v", "1 +\n2"}});
  p.outdent();
  p.print("z;\n");
  EXPECT_EQ(out.str(), "  x = 1 +\n  2;\n\n  y;\nz;\n");
}

TEST(Printer, LineOfOnlyAnEmptySubstitutionIsDropped) {
  const char* tmpl = R"(
    {
      $before$
      x;$tail$
      $after$
    }
  )";
  // A line holding only an empty substitution disappears, but an empty $tail$ after x; keeps its
  // line.
  EXPECT_EQ(render(tmpl, {{"before", ""}, {"tail", ""}, {"after", ""}}), "{\n  x;\n}\n");
  EXPECT_EQ(render(tmpl, {{"before", "a;\nb;"}, {"tail", " // t"}, {"after", "c;"}}),
            "{\n  a;\n  b;\n  x; // t\n  c;\n}\n");
  // a whitespace-only line of the template itself stays, as does a value
  // that leaves text on its line
  std::ostringstream out;
  {
    Printer p(out);
    p.indent();
    // The whitespace-only template line is kept and gains the two-space indent (four spaces in
    // all), a line with only the empty $v$ keeps its ;, and the final $e$ line is dropped.
    p.print("  \n$v$;\n$e$", {{"v", ""}, {"e", ""}});
  }
  EXPECT_EQ(out.str(), "    \n  ;\n");
  EXPECT_EQ(codegen::join({"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(codegen::join({}, ", "), "");
}

TEST(Printer, BadTemplatesThrow) {
  EXPECT_THROW(render("$missing$", {}), std::logic_error);
  // A lone dollar that is neither doubled nor closed is rejected.
  EXPECT_THROW(render("cost $5", {}), std::logic_error);
  std::ostringstream out;
  // Outdenting below zero indentation throws.
  EXPECT_THROW(Printer(out).outdent(), std::logic_error);
}

}  // namespace
