/*
 * Orders a package's interface files, either from an optional interface_files.txt or in the
 * model's order. Each file is keyed by "<kind>/<Name>.<kind>". The list is then read line by line,
 * and unknown or repeated entries are rejected, as are files the list leaves out. The returned
 * pointers point into package.files and are valid only while the package lives.
 */
#include "emit/common/listing_order.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "parser/definition_parser.hpp"

namespace codegen {

namespace fs = std::filesystem;

std::vector<const InterfaceFile*> listing_order(const Package& package) {
  std::vector<const InterfaceFile*> order;
  if (package.files.empty()) return order;
  // Definitions lie at <root>/<kind>/<Name>.<kind>.
  const fs::path root = fs::path(package.files.front().path).parent_path().parent_path();
  const fs::path list_path = root / "interface_files.txt";
  std::ifstream in(list_path);
  // Without a readable list, the result is the model's order.
  if (!in) {
    for (const auto& f : package.files) order.push_back(&f);
    return order;
  }
  std::map<std::string, const InterfaceFile*> by_entry;
  for (const auto& f : package.files) by_entry[f.kind + "/" + f.name + "." + f.kind] = &f;
  std::map<const InterfaceFile*, int> listed_at;
  std::string line;
  int line_no = 0;
  const std::string where = list_path.string() + ":";
  while (std::getline(in, line)) {
    ++line_no;
    const auto first = line.find_first_not_of(" \t\r");
    // A line is a comment only when '#' is its first non-blank character.
    if (first == std::string::npos || line[first] == '#') continue;
    const auto last = line.find_last_not_of(" \t\r");
    // "  msg/Point2D.msg\r" becomes "msg/Point2D.msg".
    const std::string entry = line.substr(first, last - first + 1);
    const auto it = by_entry.find(entry);
    if (it == by_entry.end())
      throw DefinitionError(where + std::to_string(line_no) + ": '" + entry + "' is not an interface file of " +
                            package.name);
    // emplace fails on a repeat, and listed_at keeps the first line for the message.
    if (!listed_at.emplace(it->second, line_no).second)
      throw DefinitionError(where + std::to_string(line_no) + ": '" + entry + "' is listed twice (first on line " +
                            std::to_string(listed_at[it->second]) + ")");
    order.push_back(it->second);
  }
  for (const auto& [entry, file] : by_entry)
    if (!listed_at.count(file)) throw DefinitionError(where + "1: '" + entry + "' is missing from the list");
  return order;
}

}  // namespace codegen
