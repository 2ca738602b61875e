#include "emit/common/printer.hpp"

#include <sstream>
#include <stdexcept>
#include <vector>

namespace codegen {

namespace {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::string dedent(std::string_view tmpl) {
  std::vector<std::string_view> lines = split_lines(tmpl);
  if (!lines.empty() && blank(lines.front())) lines.erase(lines.begin());
  // A template ending in "\n    )" leaves an indented last line: drop its
  // whitespace so the output ends with the newline.
  if (!lines.empty() && blank(lines.back())) lines.back() = std::string_view();
  size_t common = std::string_view::npos;
  for (auto line : lines) {
    if (blank(line)) continue;
    const size_t lead = line.find_first_not_of(" ");
    if (lead < common) common = lead;
  }
  if (common == std::string_view::npos) common = 0;
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!blank(lines[i])) out.append(lines[i].substr(common));
    if (i + 1 < lines.size()) out.push_back('\n');
  }
  return out;
}

void Printer::outdent() {
  if (indent_.size() < 2) throw std::logic_error("printer: outdent without indent");
  indent_.resize(indent_.size() - 2);
}

// A line's leading whitespace is held back until the line shows something
// else, so that a line which turns out to hold only an empty substitution
// can be dropped whole.
void Printer::put(char c) {
  if (c == '\n') {
    out_ << pending_lead_;
    out_.put('\n');
    start_line();
    return;
  }
  if (at_line_start_) {
    pending_lead_ = indent_;
    line_lead_ = indent_;
    at_line_start_ = false;
  }
  if (in_lead_ && (c == ' ' || c == '\t')) {
    line_lead_.push_back(c);
    pending_lead_.push_back(c);
    return;
  }
  if (in_lead_) {
    out_ << pending_lead_;
    pending_lead_.clear();
    in_lead_ = false;
  }
  out_.put(c);
}

void Printer::start_line() {
  at_line_start_ = true;
  in_lead_ = true;
  line_lead_.clear();
  pending_lead_.clear();
}

void Printer::put(std::string_view text) {
  for (char c : text) put(c);
}

void Printer::print(std::string_view tmpl, const Vars& vars) {
  size_t i = 0;
  while (i < tmpl.size()) {
    const char c = tmpl[i];
    if (c != '$') {
      put(c);
      ++i;
      continue;
    }
    const size_t close = tmpl.find('$', i + 1);
    if (close == std::string_view::npos)
      throw std::logic_error("printer: unterminated '$' in template: " + std::string(tmpl.substr(i, 40)));
    const std::string name(tmpl.substr(i + 1, close - i - 1));
    i = close + 1;
    if (name.empty()) {
      put('$');
      continue;
    }
    const auto it = vars.find(name);
    if (it == vars.end()) throw std::logic_error("printer: no value for '$" + name + "$'");
    if (it->second.empty() && in_lead_ && (i == tmpl.size() || tmpl[i] == '\n')) {
      // an empty value alone on its line: the line is dropped
      start_line();
      if (i < tmpl.size()) ++i;
      continue;
    }
    // Lines of the value after the first take the indentation of the line
    // the substitution lands on.
    const std::string lead = at_line_start_ ? indent_ : line_lead_;
    const std::string& value = it->second;
    for (size_t k = 0; k < value.size(); ++k) {
      put(value[k]);
      if (value[k] == '\n' && k + 1 < value.size() && value[k + 1] != '\n') {
        // Write the landing line's indentation (beyond the printer's own,
        // which put() adds) before the value's next line.
        for (char l : lead.substr(std::min(indent_.size(), lead.size()))) put(l);
      }
    }
  }
}

void Printer::emit(std::string_view tmpl, const Vars& vars) { print(dedent(tmpl), vars); }

void Printer::finish() {
  out_ << pending_lead_;
  pending_lead_.clear();
}

Printer::~Printer() { finish(); }

std::string render(std::string_view tmpl, const Vars& vars) {
  std::ostringstream out;
  Printer p(out);
  p.emit(tmpl, vars);
  p.finish();
  return out.str();
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

}  // namespace codegen
