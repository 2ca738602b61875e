// The generator's C CDR family on a small package of its own: the
// load-time initializer walks the files in the reverse of the order that
// interface_files.txt gives, and a list that does not match the package's
// files stops generation with "<list>:<line>: <what>" and writes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each instance makes its own temporary directory holding a package "pkg" of two messages and one
// service whose request and response use both messages, and deletes the whole tree, generated
// output included, when it goes out of scope.
class Package
{
public:
  Package()
  {
    std::string pattern = (fs::temp_directory_path() / "fastrtps_c_listing_XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX of the buffer in place and creates the directory, so
    // the string must be writable, and each Package gets a directory that no other test shares.
    root_ = mkdtemp(pattern.data());
    write("pkg/msg/Alpha.msg", "int32 a\n");
    write("pkg/msg/Beta.msg", "string b\n");
    write("pkg/srv/Gamma.srv", "Alpha a\n---\nBeta[] b\n");
  }
  ~Package() {fs::remove_all(root_);}

  void write(const std::string & relative, const std::string & text) const
  {
    fs::create_directories((root_ / relative).parent_path());
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before any generation reads it.
    std::ofstream(root_ / relative) << text;
  }

  int generate(std::string * err) const
  {
    const fs::path err_file = root_ / "stderr.txt";
    // Paths are wrapped in single quotes for the shell, and stderr goes to a file so the test can
    // compare the generator's message exactly.
    const std::string command = "'" TALVOREN_CODEGEN "' --package pkg='" + (root_ / "pkg").string() +
      "' --generate pkg --emit typesupport_fastrtps_c --output '" + output().string() + "' 2>'" +
      err_file.string() + "'";
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(err_file).rdbuf();
    *err = text.str();
    // std::system returns a wait status: a normal exit gives the generator's exit code, while a
    // death by signal gives -1, which matches no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path output() const {return root_ / "out";}
  fs::path list() const {return root_ / "pkg/interface_files.txt";}

  std::string initializer() const
  {
    std::stringstream text;
    // A missing initializer gives an empty string, for which call_position returns npos.
    text << std::ifstream(output() / "typesupport_fastrtps_c/pkg/detail/load_time_initializer.cpp").rdbuf();
    return text.str();
  }

private:
  fs::path root_;
};

// Position of the first call of `function` after the initializer's start.
size_t call_position(const std::string & source, const std::string & function)
{
  // Searching from the constructor attribute skips any declarations of the load functions above
  // the initializer; the two leading spaces and "();" match only a call statement. Either search
  // may return npos.
  const size_t body = source.find("__attribute__((constructor))");
  return source.find("  " + function + "();", body);
}

TEST(ListingOrder, InitializerWalksTheListBackwards)
{
  Package p;
  // The comment line and the blank line name no file. The listed order Beta, Gamma, Alpha must
  // come out as calls to Alpha, then Gamma, then Beta.
  p.write("pkg/interface_files.txt", "# listing order\nmsg/Beta.msg\nsrv/Gamma.srv\n\nmsg/Alpha.msg\n");
  std::string err;
  ASSERT_EQ(p.generate(&err), 0) << err;
  const std::string source = p.initializer();
  const size_t alpha = call_position(source, "pkg__msg__alpha__fastrtps_c_load");
  const size_t gamma = call_position(source, "pkg__srv__gamma__fastrtps_c_load");
  const size_t beta = call_position(source, "pkg__msg__beta__fastrtps_c_load");
  ASSERT_NE(alpha, std::string::npos);
  ASSERT_NE(gamma, std::string::npos);
  ASSERT_NE(beta, std::string::npos);
  EXPECT_LT(alpha, gamma);
  EXPECT_LT(gamma, beta);
}

TEST(ListingOrder, WithoutAListTheModelOrderIsTheListingOrder)
{
  // Without interface_files.txt the calls come Gamma, Beta, Alpha: the package's own order of
  // Alpha, Beta, Gamma, walked backwards.
  Package p;
  std::string err;
  ASSERT_EQ(p.generate(&err), 0) << err;
  const std::string source = p.initializer();
  EXPECT_LT(call_position(source, "pkg__srv__gamma__fastrtps_c_load"),
    call_position(source, "pkg__msg__beta__fastrtps_c_load"));
  EXPECT_LT(call_position(source, "pkg__msg__beta__fastrtps_c_load"),
    call_position(source, "pkg__msg__alpha__fastrtps_c_load"));
}

struct BadList
{
  const char * list;
  const char * message;  // after "<list>:"
};

TEST(ListingOrder, ListThatDoesNotMatchThePackageStopsGeneration)
{
  const BadList cases[] = {
    {"msg/Alpha.msg\nmsg/Beta.msg\nsrv/Gamma.srv\nmsg/Delta.msg\n",
      "4: 'msg/Delta.msg' is not an interface file of pkg"},
    {"msg/Alpha.msg\nmsg/Beta.msg\nmsg/Alpha.msg\nsrv/Gamma.srv\n",
      "3: 'msg/Alpha.msg' is listed twice (first on line 1)"},
    {"msg/Alpha.msg\nsrv/Gamma.srv\n", "1: 'msg/Beta.msg' is missing from the list"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.list);
    Package p;
    p.write("pkg/interface_files.txt", c.list);
    std::string err;
    // Exit code 1, exactly one line on stderr and no typesupport_fastrtps_c directory under the
    // output: a bad list stops generation before anything is written.
    EXPECT_EQ(p.generate(&err), 1);
    EXPECT_EQ(err, p.list().string() + ":" + c.message + "\n");
    EXPECT_FALSE(fs::exists(p.output() / "typesupport_fastrtps_c"));
  }
}

}  // namespace
