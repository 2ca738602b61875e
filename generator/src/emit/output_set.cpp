/*
 * Keeps each generated file as a string buffer keyed by relative path. Emitters fill buffers
 * through file(), and afterwards write() copies them below a root.
 */
#include "emit/output_set.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace codegen {

std::ostringstream& OutputSet::file(const std::string& relative_path) {
  auto& out = files_[relative_path];
  // str("") discards earlier text and clear() resets error flags, so a second request for the same
  // path starts fresh instead of appending.
  out.str("");
  out.clear();
  return out;
}

void OutputSet::write(const std::string& root) const {
  for (const auto& [relative, content] : files_) {
    const fs::path path = fs::path(root) / relative;
    const std::string text = content.str();
    {
      std::ifstream old(path, std::ios::binary);
      if (old) {
        const std::string existing((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (existing == text) continue;
      }
    }
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
  }
}

}  // namespace codegen
