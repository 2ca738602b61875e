#include "emit/common/c_header.hpp"

#include "emit/common/file_names.hpp"
#include "emit/common/printer.hpp"

namespace codegen {
namespace {

std::string frame(const std::string& path, const std::string& banner, const std::vector<std::string>& includes,
                  const std::string& declarations) {
  std::vector<std::string> include_lines;
  for (const auto& inc : includes) include_lines.push_back("#include " + inc);
  return render(R"(
    // $banner$
    #ifndef $guard$
    #define $guard$

    $includes$

    #ifdef __cplusplus
    extern "C" {
    #endif

    $declarations$
    #ifdef __cplusplus
    }
    #endif

    #endif  // $guard$
  )", {{"banner", banner},
       {"guard", include_guard(path)},
       {"includes", join(include_lines, "\n")},
       {"declarations", declarations}});
}

}  // namespace

void write_c_header(OutputSet& out, const std::string& dir, const std::string& path, const std::string& banner,
                    const std::vector<std::string>& includes, const std::string& declarations) {
  out.file(dir + "/" + path) << frame(path, banner, includes, declarations);
}

}  // namespace codegen
