// rosidl_codegen: reads interface definitions and writes the generated
// sources of the chosen deliverable families for one package.
//
//   rosidl_codegen --package NAME=DIR [--package NAME=DIR ...]
//                  --generate NAME --emit FAMILY[,FAMILY...]
//                  --output DIR [--list]
//
// Every --package is parsed so that nested types resolve; only the package
// named by --generate is emitted. --list prints the paths that would be
// written (one per line, relative to --output) and writes nothing. Any fault
// in the definitions stops the run before a single file is written.
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "emit/emitters.hpp"
#include "parser/definition_parser.hpp"

namespace {

int usage(const char* why) {
  std::cerr << "rosidl_codegen: " << why
            << "\nusage: rosidl_codegen --package NAME=DIR... --generate NAME --emit FAMILY[,FAMILY...] "
               "--output DIR [--list]\n";
  return 2;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, sep))
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> packages;
  std::string generate, output;
  std::vector<std::string> families;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (arg == "--package") {
      const std::string v = value();
      const auto eq = v.find('=');
      if (eq == std::string::npos) return usage("--package takes NAME=DIR");
      packages.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (arg == "--generate") {
      generate = value();
    } else if (arg == "--emit") {
      families = split(value(), ',');
    } else if (arg == "--output") {
      output = value();
    } else if (arg == "--list") {
      list = true;
    } else {
      return usage(("unknown argument '" + arg + "'").c_str());
    }
  }
  if (packages.empty() || generate.empty() || families.empty() || (output.empty() && !list))
    return usage("missing arguments");

  try {
    codegen::Universe universe;
    for (const auto& [name, dir] : packages) {
      if (universe.packages.count(name)) return usage(("package '" + name + "' given twice").c_str());
      universe.packages.emplace(name, codegen::parse_package(name, dir));
    }
    codegen::resolve_references(universe);
    const codegen::Package* target = universe.find_package(generate);
    if (!target) return usage(("--generate names no --package: " + generate).c_str());

    codegen::OutputSet out;
    for (const auto& family : families) {
      bool found = false;
      for (const auto& e : codegen::all_emitters()) {
        if (family == e.name) {
          e.emit(universe, *target, out);
          found = true;
        }
      }
      if (!found) return usage(("unknown family '" + family + "'").c_str());
    }
    if (list) {
      for (const auto& [path, content] : out.files()) std::cout << path << "\n";
      return 0;
    }
    out.write(output);
  } catch (const codegen::DefinitionError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "rosidl_codegen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
