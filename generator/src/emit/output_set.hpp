// The files one generator run produces, kept in memory until every emitter
// has finished, then written in one pass.
#pragma once

#include <map>
#include <sstream>
#include <string>

namespace codegen {

class OutputSet {
 public:
  // Starts (or replaces) the file at `relative_path` and returns its buffer.
  std::ostringstream& file(const std::string& relative_path);

  const std::map<std::string, std::ostringstream>& files() const { return files_; }

  // Writes every file below `root`. A file whose content is unchanged is not
  // touched, so the build recompiles only what changed; a changed file is
  // written to a temporary name and renamed over the old one, so no reader
  // ever sees half a file.
  void write(const std::string& root) const;

 private:
  std::map<std::string, std::ostringstream> files_;
};

}  // namespace codegen
