// The generator binary on small definition trees: bad input stops it with
// "<file>:<line>: <what>" and writes nothing; default values hold one value
// in the generated C, C++ and Python; names in snake case show in the paths
// it lists.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A temporary directory with a definition tree below `package/` and an
// output directory that holds one file of its own.
class Tree {
 public:
  Tree()
  {
    std::string pattern = (fs::temp_directory_path() / "codegen_test_XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directories(package() / "msg");
    fs::create_directories(output());
    write_file(output() / "keep.txt", "not generated\n");
  }
  ~Tree() {fs::remove_all(root_);}

  fs::path package() const {return root_ / "test_pkg";}
  fs::path output() const {return root_ / "out";}

  // Writes `text` to `relative` below the package.
  void add(const std::string & relative, const std::string & text) const
  {
    fs::create_directories((package() / relative).parent_path());
    write_file(package() / relative, text);
  }

  struct Result {
    int exit_code;
    std::string out;
    std::string err;
  };

  // Adds the two packages whose types the action wrappers nest.
  void add_action_dependencies()
  {
    fs::create_directories(root_ / "unique_identifier_msgs/msg");
    fs::create_directories(root_ / "builtin_interfaces/msg");
    write_file(root_ / "unique_identifier_msgs/msg/UUID.msg", "uint8[16] uuid\n");
    write_file(root_ / "builtin_interfaces/msg/Time.msg", "int32 sec\nuint32 nanosec\n");
    extra_packages_ = " --package unique_identifier_msgs='" +
      (root_ / "unique_identifier_msgs").string() + "' --package builtin_interfaces='" +
      (root_ / "builtin_interfaces").string() + "'";
  }

  Result run(const std::string & extra_arguments = "", const std::string & families = "rosidl_generator_c") const
  {
    const fs::path out = root_ / "stdout.txt";
    const fs::path err = root_ / "stderr.txt";
    const std::string command = "'" TALVOREN_CODEGEN "' --package test_pkg='" + package().string() +
      "'" + extra_packages_ +
      " --generate test_pkg --emit " + families + " --output '" + output().string() + "' " +
      extra_arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
  }

  // Every file below the output directory, with its content.
  std::vector<std::pair<std::string, std::string>> output_files() const
  {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto & entry : fs::recursive_directory_iterator(output())) {
      if (entry.is_regular_file()) {
        files.emplace_back(fs::relative(entry.path(), output()).string(), read_file(entry.path()));
      }
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  static std::string read_file(const fs::path & path)
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static void write_file(const fs::path & path, const std::string & text)
  {
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path root_;
  std::string extra_packages_;
};

struct BadDefinition {
  std::string what;
  const char * file;      // below the package
  std::string text;
  int line;               // expected in the message
  std::string message;    // expected after "<file>:<line>: "
  const char * families = "rosidl_generator_c";  // what the run emits
  const char * other_file = nullptr;  // a second file of the tree, below the package
  const char * other_text = nullptr;
  const char * other_named = nullptr;  // what the message says after the second file's path
  const char * third_file = nullptr;  // a third file of the tree, below the package
  const char * third_text = nullptr;
};

// Each integer kind with its least and greatest value, which a default may
// take, and the values just beyond them, which it may not.
struct IntegerEnds {
  const char * type;
  const char * least;
  const char * greatest;
  const char * below;
  const char * above;
};

const IntegerEnds kIntegerEnds[] = {
  {"int8", "-128", "127", "-129", "128"},
  {"uint8", "0", "255", "-1", "256"},
  {"byte", "0", "255", "-1", "256"},
  // char holds only the values C's signed char and C++'s unsigned char share
  {"char", "0", "127", "-1", "128"},
  {"int16", "-32768", "32767", "-32769", "32768"},
  {"uint16", "0", "65535", "-1", "65536"},
  {"int32", "-2147483648", "2147483647", "-2147483649", "2147483648"},
  {"uint32", "0", "4294967295", "-1", "4294967296"},
  {"int64", "-9223372036854775808", "9223372036854775807", "-9223372036854775809", "9223372036854775808"},
  {"uint64", "0", "18446744073709551615", "-1", "18446744073709551616"},
};

const BadDefinition kBadDefinitions[] = {
  {"unknown primitive", "msg/Bad.msg", "# comment\n\nint32 a\nfloatt64 b\n", 4, "unknown type 'floatt64'"},
  {"unknown type in a response", "srv/Bad.srv", "int32 a\n---\nuint33 b\n", 3, "unknown type 'uint33'"},
  {"type without name", "msg/Bad.msg", "int32 a\nfloat64\n", 2, "malformed field line"},
  {"words after the default", "msg/Bad.msg", "int32 a 1 2\n", 1, "malformed field line"},
  {"malformed array", "msg/Bad.msg", "int32 a\nint32[3 b\n", 2, "malformed array"},
  {"malformed field name", "msg/Bad.msg", "int32 Big\n", 1, "malformed field name 'Big'"},
  {"default on a string", "msg/Bad.msg", "string s x\n", 1, "default values are supported only"},
  {"default that is not a number", "msg/Bad.msg", "float64 x 1.0\nfloat64 y nan\n", 2,
    "malformed default value 'nan' for type float64"},
  {"default out of range", "msg/Bad.msg", "uint8 x 300\n", 1, "malformed default value '300' for type uint8"},
  {"fraction for an integer", "msg/Bad.msg", "int32 x 1.5\n", 1, "malformed default value '1.5' for type int32"},
  // (each integer kind just beyond its ends: kIntegerEnds, in bad_definitions())
  // tokens with a sign, a point or an exponent but no digit
  {"sign alone", "msg/Bad.msg", "int32 a -\n", 1, "malformed default value '-' for type int32"},
  {"point alone", "msg/Bad.msg", "float64 b .\n", 1, "malformed default value '.' for type float64"},
  {"sign and exponent", "msg/Bad.msg", "float32 c -e5\n", 1, "malformed default value '-e5' for type float32"},
  {"sign and point", "msg/Bad.msg", "float64 d +.\n", 1, "malformed default value '+.' for type float64"},
  {"point and exponent", "msg/Bad.msg", "float64 e .e1\n", 1, "malformed default value '.e1' for type float64"},
  {"exponent alone", "msg/Bad.msg", "float32 f e5\n", 1, "malformed default value 'e5' for type float32"},
  {"hex float", "msg/Bad.msg", "float64 x 0x1p3\n", 1, "malformed default value '0x1p3' for type float64"},
  {"infinity", "msg/Bad.msg", "float32 x inf\n", 1, "malformed default value 'inf' for type float32"},
  {"exponent without digits", "msg/Bad.msg", "float64 x 1e+\n", 1, "malformed default value '1e+' for type float64"},
  // floats their type cannot hold: beyond its range after rounding, or a
  // value with a non-zero digit that becomes zero (or minus zero)
  {"float32 beyond its range", "msg/Bad.msg", "float32 x 1e39\n", 1,
    "default value '1e39' is beyond the range of float32"},
  {"float32 rounding up to infinity", "msg/Bad.msg", "float32 x -3.4028236e38\n", 1,
    "default value '-3.4028236e38' is beyond the range of float32"},
  {"float64 beyond its range", "msg/Bad.msg", "float64 x 1.8e308\n", 1,
    "default value '1.8e308' is beyond the range of float64"},
  {"float32 too small", "msg/Bad.msg", "float32 x 1e-50\n", 1,
    "default value '1e-50' is not zero but becomes zero in float32"},
  {"float32 below half the least subnormal", "msg/Bad.msg", "float32 x -7e-46\n", 1,
    "default value '-7e-46' is not zero but becomes zero in float32"},
  {"float64 too small", "msg/Bad.msg", "float64 x 2e-324\n", 1,
    "default value '2e-324' is not zero but becomes zero in float64"},
  // defaults of 50,000 digits: refused with the line, never a crash
  {"integer of 50,000 digits", "msg/Bad.msg", "int32 a\nint64 x 1" + std::string(49999, '0') + "\n", 2,
    "malformed default value '100000"},
  {"float of 50,000 digits", "msg/Bad.msg", "float64 x 1" + std::string(49999, '0') + "\n", 1,
    "default value '100000"},
  {"float of 50,000 digits that becomes zero", "msg/Bad.msg", "float32 x 0." + std::string(49998, '0') + "1\n",
    1, "default value '0.000000"},
  {"exponent of 50,000 digits", "msg/Bad.msg", "float64 x 1e" + std::string(50000, '9') + "\n", 1,
    "default value '1e999999"},
  // control bytes from the input are quoted escaped, a NUL included
  {"NUL in a field name", "msg/Bad.msg", std::string("int32 a\0b\n", 10), 1, "malformed field name 'a\\x00b'"},
  {"NUL in a type", "msg/Bad.msg", std::string("int32 a\nint\0" "32 b\n", 17), 2, "unknown type 'int\\x0032'"},
  {"NUL in a default", "msg/Bad.msg", std::string("int32 a 1\0\n", 11), 1,
    "malformed default value '1\\x00' for type int32"},
  {"control bytes in a field name", "msg/Bad.msg", "int32 a\x01\x1f\x7f\n", 1,
    "malformed field name 'a\\x01\\x1f\\x7f'"},
  // bytes from 0x80 up are quoted as they are, and the message goes on to its end
  {"UTF-8 in a field name", "msg/Bad.msg", "int32 caf\xC3\xA9\n", 1, "malformed field name 'caf\xC3\xA9'"},
  {"bytes 0x80 and 0xff in a default", "msg/Bad.msg", "int32 a 1\x80\xFF\n", 1,
    "malformed default value '1\x80\xFF' for type int32"},
  {"duplicate member", "msg/Bad.msg", "int32 a\nstring b\n\nfloat64 a\n", 4, "duplicate member 'a'"},
  {"duplicate member in feedback", "action/Bad.action", "int32 a\n---\nint32 a\n---\nint32 x\nbool x\n", 6,
    "duplicate member 'x'"},
  {"nested type of this package", "msg/Bad.msg", "int32 a\nMissing m\n", 2,
    "nested type 'test_pkg/Missing' is not provided by any definition"},
  {"nested sequence", "srv/Bad.srv", "---\nMissing[] m\n", 2, "nested type 'test_pkg/Missing'"},
  {"nested type of another package", "msg/Bad.msg", "other_msgs/Thing t\n", 1,
    "nested type 'other_msgs/Thing' is not provided by any definition"},
  {"service without separator", "srv/Bad.srv", "int32 a\nint32 b\n", 2, "a .srv file has 2 section(s), found 1"},
  {"separator in a message", "msg/Bad.msg", "int32 a\n---\nint32 b\n", 2, "a .msg file has 1 section(s), found 2"},
  // nesting cycles, by value, through arrays and through sequences
  {"structure containing itself", "msg/Bad.msg", "int32 a\nBad inner\n", 2, "'Bad' holds itself through Bad.inner"},
  {"sequence of itself", "msg/Bad.msg", "int32 a\nBad[] children\n", 2, "'Bad' holds itself through Bad.children"},
  {"cycle through an array and a sequence", "msg/Bad.msg", "int32 a\nLoop[2] loops\n", 2,
    "'Bad' holds itself through Bad.loops -> Loop.back", "rosidl_generator_c", "msg/Loop.msg", "string s\nBad[] back\n"},
  {"cycle by value, then through a sequence", "msg/Bad.msg", "Loop loop\n", 1,
    "'Bad' holds itself through Bad.loop -> Loop.bads", "rosidl_generator_c", "msg/Loop.msg", "int32 x\nBad[] bads\n"},
  // a cycle that the walk reaches from a structure outside it: A holds B,
  // B holds C, C holds B[]
  {"cycle reached from another structure", "msg/B.msg", "int32 x\nC c\n", 2,
    "'B' holds itself through B.c -> C.bs", "rosidl_generator_c", "msg/A.msg", "B b\n", nullptr,
    "msg/C.msg", "B[] bs\n"},
  // two files that give the same generated name; the later one is refused
  {"snake-case names alike", "msg/LedCommand.msg", "int32 a\n", 1,
    "interface 'LedCommand' gives the snake-case name 'led_command' (the name of its generated files and Python module), which ",
    "rosidl_generator_c", "msg/LEDCommand.msg", "int32 b\n", " ('LEDCommand') gives too: one would replace the other"},
  {"snake-case names alike but for an underscore", "msg/Foo_Bar.msg", "int32 a\n", 1,
    "interface 'Foo_Bar' gives the snake-case name 'foo_bar' (the name of its generated files and Python module), which ",
    "rosidl_generator_c", "msg/FooBar.msg", "int32 a\n",
    " ('FooBar') gives too"},
  {"service type named like a structure of another service", "srv/Speak_Request.srv", "---\n", 1,
    "interface 'Speak_Request' gives the service type 'Speak_Request', which ", "rosidl_generator_c", "srv/Speak.srv",
    "---\n", " ('Speak') gives as the structure 'Speak_Request': one would replace the other"},
  {"action type named like a service type of another action", "action/Plan_SendGoal.action", "---\n---\n", 1,
    "interface 'Plan_SendGoal' gives the action type 'Plan_SendGoal', which ", "rosidl_generator_c",
    "action/Plan.action", "---\n---\n", " ('Plan') gives as the service type 'Plan_SendGoal'"},
  // interface names the generated C++ or Python code cannot take
  {"interface named by a macro", "msg/NULL.msg", "int32 a\n", 1,
    "interface name 'NULL' is a macro of the C++ headers the generated code includes"},
  {"interface named by a Python keyword", "srv/None.srv", "---\n", 1, "interface name 'None' is a keyword of Python"},
  {"interface named like the classes' pointer alias", "msg/SharedPtr.msg", "int32 a\n", 1,
    "interface name 'SharedPtr' is an alias that every generated C++ class declares"},
  {"service named like a member of its type", "srv/Response.srv", "---\n", 1,
    "interface name 'Response' is a member of every generated C++ service type"},
  {"action named like a member of its type", "action/Impl.action", "---\n---\n", 1,
    "interface name 'Impl' is a member of every generated C++ action type"},
  {"action without the packages its wrappers nest", "action/Bad.action", "int32 a\n---\n---\n", 1,
    "nested type 'unique_identifier_msgs/UUID' is not provided by any definition (member 'goal_id'"},
  // array sizes: beyond every integer type, beyond 32 bits, beyond a signed
  // int, and within one but making the structure larger than 2^31 - 1 bytes
  {"array size beyond 64 bits", "msg/Bad.msg", "int32 a\nint32[99999999999999999999] b\n", 2,
    "array size 99999999999999999999 in 'int32[99999999999999999999]' is too large (at most 2147483647)"},
  {"array size of 2^32", "msg/Bad.msg", "int32[4294967296] a\n", 1, "array size 4294967296 in"},
  {"array size of 2^31", "msg/Bad.msg", "string[2147483648] a\n", 1, "array size 2147483648 in"},
  {"zero-size array", "msg/Bad.msg", "int32[0] a\n", 1, "array size must be positive in 'int32[0]'"},
  {"array of 4 GB", "msg/Bad.msg", "int32 a\nint32[1000000000] b\n", 2,
    "member 'b' makes 'Bad' larger than 2147483647 bytes"},
  {"two arrays of 1.5 GB", "srv/Bad.srv", "---\nuint8[1500000000] a\nuint8[1500000000] b\n", 3,
    "member 'b' makes 'Bad_Response' larger than 2147483647 bytes"},
  {"arrays of a large nested message", "msg/Bad.msg", "Good[100000000] g\n", 1,
    "member 'g' makes 'Bad' larger than 2147483647 bytes"},
  // member names that C, C++ or Python reserve
  {"C++ and Python keyword", "msg/Bad.msg", "int32 a\nint32 class\n", 2,
    "field name 'class' is a keyword of C++ and Python"},
  {"Python keyword", "srv/Bad.srv", "int32 a\n---\nint32 def\n", 3, "field name 'def' is a keyword of Python"},
  {"C and C++ keyword", "msg/Bad.msg", "int32 int\n", 1, "field name 'int' is a keyword of C and C++"},
  {"keyword of all three", "action/Bad.action", "---\n---\nbool while\n", 3,
    "field name 'while' is a keyword of C, C++ and Python"},
  {"GNU C keyword", "msg/Bad.msg", "int32 typeof\n", 1, "field name 'typeof' is a keyword of C"},
  // member names that headers of the generated code define as macros, and
  // names of the C++ types of the structure's members
  {"member named by a macro", "msg/Bad.msg", "int32 a\nint32 errno\n", 2,
    "field name 'errno' is a macro of the C and C++ headers the generated code includes"},
  {"nested member named by a function-like macro", "msg/Bad.msg", "Good offsetof\n", 1,
    "field name 'offsetof' is a macro of the C and C++ headers the generated code includes"},
  {"member named like another member's type", "msg/Bad.msg", "int32 int64_t\nint64[3] x\n", 1,
    "field name 'int64_t' is the C++ type of a member of the same structure, which the name would hide"},
  {"sequence named like its own element type", "srv/Bad.srv", "---\nuint8[] uint8_t\n", 2,
    "field name 'uint8_t' is the C++ type of a member of the same structure"},
  // a byte order mark is read past, so the line and the type are as written
  {"unknown type after a byte order mark", "msg/Bad.msg", "\xEF\xBB\xBFint32 a\nfloatt64 b\n", 2,
    "unknown type 'floatt64'"},
  // members a family cannot generate are named where they are written
  {"int16 in the Python converters", "msg/Bad.msg", "int32 a\n\nint16 x\n", 3,
    "the Python converters do not support members of type int16 ('x')", "rosidl_generator_py"},
  {"string array in the Python converters", "srv/Bad.srv", "---\nstring[2] names\n", 2,
    "the Python converters do not support fixed-size arrays of strings or messages ('names')",
    "rosidl_generator_py"},
  {"int16 sequence in the Python classes", "msg/Bad.msg", "int16[] x\n", 1,
    "the Python classes have no array for int16 ('x')", "python_classes"},
  {"message array in the C++ classes", "msg/Bad.msg", "int32 a\nGood[2] g\n", 2,
    "the C++ classes do not support fixed-size arrays of messages ('g')", "message_classes_cpp"},
};

// The rows above, and each integer kind's values just beyond its ends.
std::vector<BadDefinition> bad_definitions()
{
  std::vector<BadDefinition> rows(std::begin(kBadDefinitions), std::end(kBadDefinitions));
  for (const IntegerEnds & ends : kIntegerEnds) {
    const std::string type = ends.type;
    for (const std::string value : {ends.below, ends.above}) {
      const std::string refusal = type == "char" ?
        "default value '" + value + "' for type char is not within 0 to 127" :
        "malformed default value '" + value + "' for type " + type;
      rows.push_back({type + " " + value, "msg/Bad.msg", type + " level " + value + "\n", 1, refusal});
    }
  }
  return rows;
}

const char kGood[] = "int32 a\nstring s\nfloat64[] more\n";
const char kZeta[] = "Good g\nGood[] goods\n";  // one nested type twice is no cycle

TEST(GeneratorErrors, BadDefinitionsStopWithFileAndLineAndWriteNothing)
{
  for (const BadDefinition & bad : bad_definitions()) {
    SCOPED_TRACE(bad.what);
    Tree tree;
    tree.add("msg/Good.msg", kGood);  // sorted before and after the bad file
    tree.add("msg/Zeta.msg", kZeta);
    tree.add(bad.file, bad.text);
    if (bad.other_file) {
      tree.add(bad.other_file, bad.other_text);
    }
    if (bad.third_file) {
      tree.add(bad.third_file, bad.third_text);
    }
    const auto before = tree.output_files();
    const Tree::Result result = tree.run("", bad.families);
    EXPECT_NE(result.exit_code, 0);
    const std::string expected = (tree.package() / bad.file).string() + ":" +
      std::to_string(bad.line) + ": " + bad.message;
    EXPECT_NE(result.err.find(expected), std::string::npos)
      << "expected: " << expected << "\nstderr: " << result.err.substr(0, 2000);
    if (bad.other_named) {
      const std::string other = (tree.package() / bad.other_file).string() + bad.other_named;
      EXPECT_NE(result.err.find(expected + other), std::string::npos)
        << "expected: " << expected << other << "\nstderr: " << result.err.substr(0, 2000);
    }
    // the message is one line: no control byte from the input reaches it raw
    const std::size_t control = result.err.find_first_of(std::string(
        "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17"
        "\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f") + '\0');
    EXPECT_EQ(control, std::string::npos) << "raw control byte at " << control;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);
    EXPECT_EQ(tree.output_files(), before);
  }
}

// Without the fault the same tree is generated, so "nothing written" above
// is a property of the failure.
TEST(GeneratorErrors, GoodTreeIsWritten)
{
  Tree tree;
  tree.add("msg/Good.msg", kGood);
  tree.add("msg/Zeta.msg", kZeta);
  const Tree::Result result = tree.run();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto files = tree.output_files();
  EXPECT_GT(files.size(), 1u);
  std::set<std::string> names;
  for (const auto & f : files) {
    names.insert(f.first);
  }
  EXPECT_TRUE(names.count("rosidl_generator_c/test_pkg/msg/detail/good__functions.c"));
  EXPECT_TRUE(names.count("keep.txt"));
}

// A byte order mark at the start of a file is read past: the file
// generates exactly what the same file without it does.
TEST(GeneratorErrors, ByteOrderMarkIsReadPast)
{
  Tree plain;
  plain.add("msg/Good.msg", kGood);
  ASSERT_EQ(plain.run().exit_code, 0);
  Tree marked;
  marked.add("msg/Good.msg", std::string("\xEF\xBB\xBF") + kGood);
  const Tree::Result result = marked.run();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(marked.output_files(), plain.output_files());
}

// Defaults that languages could read differently (leading zeros, signs,
// the ends of each integer range, float32 rounding beside a midpoint,
// subnormals, minus zero, tokens of 50,000 digits): the generated C and C++
// compile without warnings, the Python classes import, and a new C structure, a new C++
// object and a new Python object all hold the expected value. Integers are
// printed in decimal, floats as the bits of the double they widen to.
std::string double_bits(double value)
{
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

struct DefaultCase {
  const char * type;
  std::string literal;
  std::string expected;  // decimal, or double_bits() for floats
};

TEST(GeneratorDefaults, EveryLanguageHoldsTheSameValue)
{
  const DefaultCase cases[] = {
    {"int32", "010", "10"},
    {"int32", "08", "8"},
    {"int32", "+5", "5"},
    {"int32", "-0", "0"},
    {"uint8", "-0", "0"},
    {"int32", std::string(50000, '0') + "7", "7"},
    // (each integer kind at both ends: kIntegerEnds, added below)
    {"bool", "true", "1"},
    {"float64", "010", double_bits(10.0)},
    {"float64", "1", double_bits(1.0)},
    {"float64", "-0.0", double_bits(-0.0)},
    {"float32", "-0", double_bits(-0.0)},
    {"float64", "0.1", double_bits(0.1)},
    {"float32", "0.1", double_bits(0.1f)},
    {"float32", "+.5", double_bits(0.5)},
    {"float64", "5.E-1", double_bits(0.5)},
    {"float32", "1e38", double_bits(1e38f)},
    {"float32", "3.4028235e38", double_bits(std::numeric_limits<float>::max())},
    {"float32", "-16777217", double_bits(-16777216.0)},
    {"float32", "1e-40", double_bits(1e-40f)},
    {"float32", "1e-45", double_bits(std::numeric_limits<float>::denorm_min())},
    // float32 texts at and just beside the midpoint of two floats, where
    // rounding through a double first would land on the midpoint and tie
    {"float32", "1.000000059604644775390625", double_bits(1.0f)},
    {"float32", "1.0000000596046447753906251", double_bits(std::nextafter(1.0f, 2.0f))},
    {"float32", "1.0000000596046447753906249", double_bits(1.0f)},
    {"float32", "1.000000178813934326171875", double_bits(1.0f + 2 * std::numeric_limits<float>::epsilon())},
    {"float32", "1.0000001788139343261718749", double_bits(1.0f + std::numeric_limits<float>::epsilon())},
    {"float64", "9007199254740993", double_bits(9007199254740992.0)},
    {"float64", "1e16", double_bits(1e16)},
    {"float64", "-123456789012345678901234567890", double_bits(-123456789012345678901234567890.0)},
    {"float64", "1e308", double_bits(1e308)},
    {"float64", "-2.2250738585072014e-308", double_bits(-std::numeric_limits<double>::min())},
    {"float64", "5e-324", double_bits(std::numeric_limits<double>::denorm_min())},
    {"float64", "1." + std::string(49998, '0') + "1", double_bits(1.0)},
  };
  std::vector<DefaultCase> rows(std::begin(cases), std::end(cases));
  for (const IntegerEnds & ends : kIntegerEnds) {
    rows.push_back({ends.type, ends.least, ends.least});
    rows.push_back({ends.type, ends.greatest, ends.greatest});
  }
  Tree tree;
  std::string definition, expected, c_lines, py_members;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DefaultCase & c = rows[i];
    const std::string name = "m" + std::to_string(i);
    const std::string type = c.type;
    definition += type + " " + name + " " + c.literal + "\n";
    expected += name + " " + c.expected + "\n";
    const bool is_float = type == "float32" || type == "float64";
    const bool is_signed = type.rfind("int", 0) == 0 || type == "char";
    c_lines += "  " + std::string(is_float ? "print_float" : is_signed ? "print_signed" : "print_unsigned") +
      "(\"" + name + "\", m." + name + ");\n";
    py_members += "('" + name + "', " + (is_float ? "float" : type == "bool" ? "bool" : "int") + "), ";
  }
  tree.add("msg/Defaults.msg", definition);
  const Tree::Result result = tree.run("", "rosidl_generator_c,message_classes_cpp,python_classes");
  ASSERT_EQ(result.exit_code, 0) << result.err.substr(0, 2000);

  // One program body for C and C++: print every member of a new message.
  const fs::path work = tree.output().parent_path();
  const std::string printers =
    "static void print_signed(const char * n, long long v) {printf(\"%s %lld\\n\", n, v);}\n"
    "static void print_unsigned(const char * n, unsigned long long v) {printf(\"%s %llu\\n\", n, v);}\n"
    "static void print_float(const char * n, double v)\n"
    "{\n  uint64_t b;\n  memcpy(&b, &v, sizeof b);\n  printf(\"%s %016llx\\n\", n, (unsigned long long)b);\n}\n";
  std::ofstream(work / "defaults.c") <<
    "#include <stdint.h>\n#include <stdio.h>\n#include <string.h>\n"
    "#include \"test_pkg/msg/defaults.h\"\n" << printers <<
    "int main(void)\n{\n  test_pkg__msg__Defaults m;\n  if (!test_pkg__msg__Defaults__init(&m)) {return 1;}\n" <<
    c_lines << "  return 0;\n}\n";
  std::ofstream(work / "defaults.cpp") <<
    "#include <cstdint>\n#include <cstdio>\n#include <cstring>\n"
    "#include \"test_pkg/msg/defaults.hpp\"\n" << printers <<
    "int main()\n{\n  const test_pkg::msg::Defaults m;\n" << c_lines << "  return 0;\n}\n";
  std::ofstream(work / "defaults.py") <<
    "import struct\nfrom test_pkg.msg import Defaults\nm = Defaults()\n"
    "for name, kind in (" << py_members << "):\n"
    "    value = getattr(m, name)\n"
    "    assert type(value) is kind, (name, value)\n"
    "    if kind is float:\n"
    "        print(name, '%016x' % struct.unpack('<Q', struct.pack('<d', value))[0])\n"
    "    else:\n"
    "        print(name, int(value))\n";

  const std::string out = tree.output().string();
  const std::string warnings = " -Wall -Wextra -Wno-unused-parameter -Werror ";
  const std::string c_build = TALVOREN_C_COMPILER + warnings + "-I'" + out + "/rosidl_generator_c' " +
    TALVOREN_RUNTIME_C_INCLUDES + " '" + (work / "defaults.c").string() + "' '" + out +
    "/rosidl_generator_c/test_pkg/msg/detail/defaults__functions.c' " + TALVOREN_RUNTIME_C_LIBRARIES + " -o '" +
    (work / "defaults_c").string() + "'";
  const std::string cpp_build = TALVOREN_CXX_COMPILER + warnings + "-std=c++17 -I'" + out +
    "/typesupport_introspection_cpp' -I'" TALVOREN_RUNTIME_CPP_INCLUDE "' " TALVOREN_RUNTIME_C_INCLUDES " '" + (work / "defaults.cpp").string() +
    "' -o '" + (work / "defaults_cpp").string() + "'";
  const std::string python = "PYTHONPATH='" + out + "/rosidl_generator_py' " TALVOREN_PYTHON " '" +
    (work / "defaults.py").string() + "'";
  const std::pair<std::string, std::string> runs[] = {
    {c_build, (work / "defaults_c").string()},
    {cpp_build, (work / "defaults_cpp").string()},
    {"", python},
  };
  for (const auto & [build, run] : runs) {
    SCOPED_TRACE(build.empty() ? run : build);
    const std::string log = (work / "log.txt").string();
    if (!build.empty()) {
      ASSERT_EQ(std::system((build + " >'" + log + "' 2>&1").c_str()), 0) << Tree::read_file(log);
    }
    ASSERT_EQ(std::system((run + " >'" + log + "' 2>&1").c_str()), 0) << Tree::read_file(log);
    EXPECT_EQ(Tree::read_file(log), expected);
  }
}

// The largest array and structure accepted are generated.
TEST(GeneratorErrors, LargestArrayIsAccepted)
{
  Tree tree;
  tree.add("msg/Good.msg", "uint8[2147483000] a\n");
  const Tree::Result result = tree.run("--list");
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

// A failed run after a good one leaves the earlier output as it was, file
// times included, so the build picks up nothing new.
TEST(GeneratorErrors, FailedRunLeavesEarlierOutputUntouched)
{
  Tree tree;
  tree.add("msg/Good.msg", kGood);
  ASSERT_EQ(tree.run().exit_code, 0);
  const auto before = tree.output_files();
  const fs::path source = tree.output() / "rosidl_generator_c/test_pkg/msg/detail/good__functions.c";
  const auto time_before = fs::last_write_time(source);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  tree.add("msg/Good.msg", "int32 a\nstring a\n");
  EXPECT_NE(tree.run().exit_code, 0);
  EXPECT_EQ(tree.output_files(), before);
  EXPECT_EQ(fs::last_write_time(source), time_before);
}

// Package names that C++, Python or the generated code's headers reserve,
// that name a Python module the generated package could not be imported
// beside, or that the package's C++ namespace cannot take, stop the run
// before any file is read.
TEST(GeneratorErrors, ReservedPackageNamesAreRefused)
{
  struct Case {
    const char * name;
    const char * message;
  };
  const Case cases[] = {
    {"class", "package name 'class' is a keyword of C++ and Python"},
    {"linux", "package name 'linux' is a macro of the C and C++ headers the generated code includes"},
    {"array", "package name 'array' is a Python module that the generated Python imports"},
    {"int32_t", "package name 'int32_t' is declared at global scope by the C++ headers the generated code includes"},
    {"msg", "package name 'msg' is a namespace that the generated C++ code names types through"},
  };
  Tree tree;
  tree.add("msg/Good.msg", kGood);
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    const std::string command = "'" TALVOREN_CODEGEN "' --package " + std::string(c.name) + "='" +
      tree.package().string() + "' --generate " + c.name + " --emit rosidl_generator_c --output '" +
      tree.output().string() + "' 2>&1";
    FILE * pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) {
      err += buffer;
    }
    EXPECT_NE(pclose(pipe), 0);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_EQ(tree.output_files().size(), 1u) << "nothing but keep.txt";
}

TEST(GeneratorNames, SnakeCaseNamesOfInterfaceFiles)
{
  struct Case {
    const char * file;
    const char * expected;  // a listed path
  };
  const Case cases[] = {
    {"msg/DectObject2D.msg", "rosidl_generator_c/test_pkg/msg/detail/dect_object2_d__functions.c"},
    {"msg/LEDCommand.msg", "rosidl_generator_c/test_pkg/msg/detail/led_command__functions.c"},
    {"msg/TOF.msg", "rosidl_generator_c/test_pkg/msg/tof.h"},
    {"msg/MoveMentStatus.msg", "rosidl_generator_c/test_pkg/msg/detail/move_ment_status__struct.h"},
    {"srv/CheckIKSolutions.srv", "rosidl_generator_c/test_pkg/srv/detail/check_ik_solutions__functions.c"},
    {"action/CropPathPoint.action", "rosidl_generator_c/test_pkg/action/crop_path_point.h"},
  };
  Tree tree;
  tree.add_action_dependencies();
  const std::string text_for[] = {"int32 a\n", "int32 a\n---\n", "int32 a\n---\n---\n"};
  for (const Case & c : cases) {
    const std::string file = c.file;
    const int sections = file.rfind("srv/", 0) == 0 ? 1 : file.rfind("action/", 0) == 0 ? 2 : 0;
    tree.add(file, text_for[sections]);
  }
  const auto before = tree.output_files();
  const Tree::Result result = tree.run("--list");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::set<std::string> listed;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line); ) {
    listed.insert(line);
  }
  for (const Case & c : cases) {
    EXPECT_TRUE(listed.count(c.expected)) << c.file << " should list " << c.expected;
  }
  EXPECT_EQ(tree.output_files(), before) << "--list writes nothing";
}

}  // namespace
