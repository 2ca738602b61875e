#include "emit/common/c_header.hpp"

#include "emit/common/c_names.hpp"

namespace codegen {

std::ostringstream& open_c_header(OutputSet& out, const std::string& dir, const std::string& path,
                                  const std::string& banner, const std::vector<std::string>& includes) {
  std::ostringstream& o = out.file(dir + "/" + path);
  const std::string guard = include_guard(path);
  o << "// " << banner << "\n#ifndef " << guard << "\n#define " << guard << "\n\n";
  for (const auto& inc : includes) o << "#include " << inc << "\n";
  o << "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
  return o;
}

void close_c_header(std::ostream& o, const std::string& path) {
  o << "\n#ifdef __cplusplus\n}\n#endif\n\n#endif  // " << include_guard(path) << "\n";
}

}  // namespace codegen
