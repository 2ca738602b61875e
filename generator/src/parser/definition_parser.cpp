#include "parser/definition_parser.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "parser/default_value.hpp"
#include "parser/reserved_names.hpp"

namespace fs = std::filesystem;

namespace codegen {
namespace {

const std::map<std::string, Primitive>& primitive_names() {
  static const std::map<std::string, Primitive> names = {
      {"bool", Primitive::Bool},       {"byte", Primitive::Byte},
      {"char", Primitive::Char},       {"uint8", Primitive::Uint8},
      {"int8", Primitive::Int8},       {"uint16", Primitive::Uint16},
      {"int16", Primitive::Int16},     {"uint32", Primitive::Uint32},
      {"int32", Primitive::Int32},     {"uint64", Primitive::Uint64},
      {"int64", Primitive::Int64},     {"float32", Primitive::Float32},
      {"float64", Primitive::Float64}, {"string", Primitive::String},
  };
  return names;
}

[[noreturn]] void fail(const std::string& path, int line, const std::string& what) {
  throw DefinitionError(path + ":" + std::to_string(line) + ": " + what);
}

bool is_identifier(const std::string& s, bool allow_upper_start) {
  if (s.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(s[0]);
  if (!std::isalpha(first)) return false;
  if (!allow_upper_start && !std::islower(first)) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  if (s.back() == '_' || s.find("__") != std::string::npos) return false;
  return true;
}

// The largest element count of a fixed-size array, and the most bytes a
// structure may take in memory. Generated code writes sizes such as
// `N * 8` as int literals, and the introspection tables hold member
// offsets in 32 bits, so both stay within a signed 32-bit int.
constexpr std::uint64_t kMaxArraySize = INT32_MAX;
constexpr std::uint64_t kMaxStructureBytes = INT32_MAX;

// Parses the type token: `float64`, `float64[]`, `float64[36]`,
// `pkg/Type`, `Type[]`.
void parse_type(const std::string& token, const std::string& package, Field& field,
                const std::string& path, int line) {
  std::string base = token;
  const std::size_t bracket = token.find('[');
  if (bracket != std::string::npos) {
    if (token.back() != ']') fail(path, line, "malformed array type '" + token + "'");
    const std::string inside = token.substr(bracket + 1, token.size() - bracket - 2);
    base = token.substr(0, bracket);
    if (inside.empty()) {
      field.cardinality = Cardinality::Sequence;
    } else if (inside.rfind("<=", 0) == 0) {
      fail(path, line, "bounded sequences are not supported: '" + token + "'");
    } else {
      if (!std::all_of(inside.begin(), inside.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        fail(path, line, "malformed array size in '" + token + "'");
      field.cardinality = Cardinality::Array;
      // Read digit by digit, so that a count beyond any integer type is
      // refused rather than wrapped or clamped.
      std::uint64_t size = 0;
      for (char c : inside) {
        size = size * 10 + static_cast<std::uint64_t>(c - '0');
        if (size > kMaxArraySize)
          fail(path, line, "array size " + inside + " in '" + token + "' is too large (at most " +
                               std::to_string(kMaxArraySize) + ")");
      }
      field.array_size = static_cast<std::size_t>(size);
      if (field.array_size == 0) fail(path, line, "array size must be positive in '" + token + "'");
    }
  }
  if (base.find("<=") != std::string::npos)
    fail(path, line, "bounded strings are not supported: '" + token + "'");
  auto prim = primitive_names().find(base);
  if (prim != primitive_names().end()) {
    field.type.is_nested = false;
    field.type.primitive = prim->second;
    return;
  }
  field.type.is_nested = true;
  const std::size_t slash = base.find('/');
  if (slash == std::string::npos) {
    field.type.package = package;
    field.type.name = base;
  } else {
    field.type.package = base.substr(0, slash);
    field.type.name = base.substr(slash + 1);
    // Accept the long form `pkg/msg/Type` as well.
    if (field.type.name.rfind("msg/", 0) == 0) field.type.name = field.type.name.substr(4);
  }
  if (!is_identifier(field.type.package, false) || !is_identifier(field.type.name, true) ||
      !std::isupper(static_cast<unsigned char>(field.type.name[0])))
    fail(path, line, "unknown type '" + token + "'");
}

struct Section {
  std::vector<Field> fields;
  std::unordered_set<std::string> names;  // of the fields, to find a duplicate at once
  int first_line = 0;
};

// Splits a definition into its `---`-separated sections and parses each
// field line.
std::vector<Section> parse_sections(const std::string& path, const std::string& package,
                                    int& last_line) {
  std::ifstream in(path);
  if (!in) throw DefinitionError(path + ": cannot be read");
  std::vector<Section> sections(1);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    // A UTF-8 byte order mark, which some editors write, is not part of the text.
    if (line == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
    std::string text = raw.substr(0, raw.find('#'));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t lead = 0;
    while (lead < text.size() && std::isspace(static_cast<unsigned char>(text[lead]))) ++lead;
    text = text.substr(lead);
    if (text.empty()) continue;
    if (text == "---") {
      sections.emplace_back();
      sections.back().first_line = line;
      continue;
    }
    std::istringstream words(text);
    std::string type_token, name, default_value, extra;
    words >> type_token >> name;
    if (name.empty()) fail(path, line, "malformed field line '" + text + "': expected '<type> <name>'");
    if (name.find('=') != std::string::npos)
      fail(path, line, "constants are not supported: '" + text + "'");
    if (!is_identifier(name, false)) fail(path, line, "malformed field name '" + name + "'");
    const std::string reserved = reserved_member_name(name);
    if (!reserved.empty()) fail(path, line, "field name '" + name + "' " + reserved);
    Field field;
    field.name = name;
    field.line = line;
    parse_type(type_token, package, field, path, line);
    if (words >> default_value) {
      if (words >> extra) fail(path, line, "malformed field line '" + text + "'");
      if (field.type.is_nested || field.type.is_string() || field.cardinality != Cardinality::Single)
        fail(path, line, "default values are supported only for single numeric or bool fields");
      DefaultReading reading = read_default_value(field.type.primitive, default_value);
      if (!reading.value) fail(path, line, reading.refusal);
      field.default_value = reading.value;
    }
    if (!sections.back().names.insert(field.name).second)
      fail(path, line, "duplicate member '" + field.name + "'");
    sections.back().fields.push_back(std::move(field));
  }
  last_line = std::max(line, 1);
  return sections;
}

Field nested_field(const std::string& name, const std::string& package, const std::string& type,
                   const std::string& kind = "msg") {
  Field f;
  f.name = name;
  f.type.is_nested = true;
  f.type.package = package;
  f.type.kind = kind;
  f.type.name = type;
  return f;
}

Field primitive_field(const std::string& name, Primitive p) {
  Field f;
  f.name = name;
  f.type.primitive = p;
  return f;
}

Structure make_structure(const std::string& package, const std::string& kind,
                         const std::string& name, StructureRole role, std::vector<Field> fields) {
  Structure s;
  s.package = package;
  s.kind = kind;
  s.name = name;
  s.role = role;
  if (fields.empty()) {
    fields.push_back(primitive_field("structure_needs_at_least_one_member", Primitive::Uint8));
    s.has_placeholder = true;
  }
  s.fields = std::move(fields);
  return s;
}

// A C++ message class cannot hold a member named like the type another
// member (or the member itself) is declared with: the name would change
// meaning inside the class. The types the classes write as plain names are
// the fixed-width integers (`int32_t`, also as `std::vector<int32_t>` and
// `std::array<int32_t, N>`); byte and char members are `unsigned char`.
void refuse_members_named_like_member_types(const std::vector<Field>& fields, const std::string& path) {
  std::unordered_set<std::string> types;
  for (const auto& f : fields) {
    if (f.type.is_nested || f.type.is_string()) continue;
    if (f.type.primitive == Primitive::Byte || f.type.primitive == Primitive::Char) continue;
    types.insert(primitive_c_type(f.type.primitive));
  }
  for (const auto& f : fields)
    if (types.count(f.name))
      fail(path, f.line, "field name '" + f.name + "' is the C++ type of a member of the same structure, which the name would hide");
}

// Every type name an interface file gives, with what it names: its
// message, service type or action type, and the structures and service
// types derived from it. The C++ classes and the Python classes write them
// as they stand.
std::vector<std::pair<std::string, std::string>> type_names(const InterfaceFile& f) {
  std::vector<std::pair<std::string, std::string>> names;
  names.emplace_back(f.name, f.kind == "msg" ? "message" : f.kind == "srv" ? "service type" : "action type");
  if (f.kind == "action") {
    names.emplace_back(f.name + "_SendGoal", "service type");
    names.emplace_back(f.name + "_GetResult", "service type");
  }
  for (const auto& s : f.structures)
    if (s.name != f.name) names.emplace_back(s.name, "structure");
  return names;
}

void refuse_reserved_type_names(const InterfaceFile& f) {
  for (const auto& [name, role] : type_names(f)) {
    const std::string why = reserved_type_name(name, role);
    if (why.empty()) continue;
    if (name == f.name) fail(f.path, 1, "interface name '" + f.name + "' " + why);
    fail(f.path, 1, "interface name '" + f.name + "' gives the " + role + " '" + name + "', which " + why);
  }
}

InterfaceFile parse_file(const std::string& package, const std::string& kind, const fs::path& file) {
  InterfaceFile f;
  f.package = package;
  f.kind = kind;
  f.name = file.stem().string();
  f.path = file.string();
  if (!is_identifier(f.name, true) || !std::isupper(static_cast<unsigned char>(f.name[0])))
    throw DefinitionError(f.path + ":1: interface name '" + f.name + "' is not a CamelCase identifier");
  int last_line = 1;
  std::vector<Section> sections = parse_sections(f.path, package, last_line);
  const std::size_t expected = kind == "msg" ? 1 : kind == "srv" ? 2 : 3;
  // Too many sections: the first surplus `---`; too few: the end of the file.
  if (sections.size() != expected)
    fail(f.path, sections.size() > expected ? sections[expected].first_line : last_line,
         "a ." + kind + " file has " + std::to_string(expected) + " section(s), found " +
             std::to_string(sections.size()));
  for (const auto& section : sections) refuse_members_named_like_member_types(section.fields, f.path);
  if (kind == "msg") {
    f.structures.push_back(
        make_structure(package, kind, f.name, StructureRole::Message, std::move(sections[0].fields)));
  } else if (kind == "srv") {
    f.structures.push_back(make_structure(package, kind, f.name + "_Request",
                                          StructureRole::ServiceRequest, std::move(sections[0].fields)));
    f.structures.push_back(make_structure(package, kind, f.name + "_Response",
                                          StructureRole::ServiceResponse, std::move(sections[1].fields)));
  } else {
    const std::string& a = f.name;
    auto add = [&](const std::string& suffix, StructureRole role, std::vector<Field> fields) {
      f.structures.push_back(make_structure(package, kind, a + suffix, role, std::move(fields)));
    };
    add("_Goal", StructureRole::ActionGoal, std::move(sections[0].fields));
    add("_Result", StructureRole::ActionResult, std::move(sections[1].fields));
    add("_Feedback", StructureRole::ActionFeedback, std::move(sections[2].fields));
    Field goal = nested_field("goal", package, a + "_Goal", "action");
    Field result = nested_field("result", package, a + "_Result", "action");
    Field feedback = nested_field("feedback", package, a + "_Feedback", "action");
    const Field uuid = nested_field("goal_id", "unique_identifier_msgs", "UUID");
    add("_SendGoal_Request", StructureRole::SendGoalRequest, {uuid, goal});
    add("_SendGoal_Response", StructureRole::SendGoalResponse,
        {primitive_field("accepted", Primitive::Bool),
         nested_field("stamp", "builtin_interfaces", "Time")});
    add("_GetResult_Request", StructureRole::GetResultRequest, {uuid});
    add("_GetResult_Response", StructureRole::GetResultResponse,
        {primitive_field("status", Primitive::Int8), result});
    add("_FeedbackMessage", StructureRole::FeedbackMessage, {uuid, feedback});
  }
  refuse_reserved_type_names(f);
  return f;
}

// Wires the services and the action record to the structures, once the
// file's structure vector no longer moves.
void link_file(InterfaceFile& f) {
  for (auto& s : f.structures) {
    s.file = &f;
    for (auto& field : s.fields) field.file = &f;
  }
  if (f.kind == "srv") {
    f.services.push_back(Service{f.name, &f.structures[0], &f.structures[1]});
  } else if (f.kind == "action") {
    f.services.push_back(Service{f.name + "_SendGoal", &f.structures[3], &f.structures[4]});
    f.services.push_back(Service{f.name + "_GetResult", &f.structures[5], &f.structures[6]});
    Action a;
    a.name = f.name;
    a.goal = &f.structures[0];
    a.result = &f.structures[1];
    a.feedback = &f.structures[2];
    a.feedback_message = &f.structures[7];
    a.send_goal = &f.services[0];
    a.get_result = &f.services[1];
    f.action = a;
  }
}

// Two interface files of a kind must not give the same generated name: the
// snake-case name of a file names its C and C++ headers, its sources and its
// Python module ("LEDCommand" and "LedCommand" are both "led_command"), and
// the type names (messages, structures, service and action types) share the
// kind's C++ namespace, its Python package and its C symbols. The later file
// is refused, naming the earlier one.
void refuse_colliding_names(const Package& pkg) {
  struct Owner {
    const InterfaceFile* file;
    std::string what;
  };
  std::unordered_map<std::string, Owner> owners;
  auto claim = [&](const InterfaceFile& f, const std::string& key, const std::string& what) {
    const auto [it, fresh] = owners.emplace(f.kind + "/" + key, Owner{&f, what});
    const Owner& first = it->second;
    if (fresh || first.file == &f) return;
    fail(f.path, 1, "interface '" + f.name + "' gives " + what + ", which " + first.file->path + " ('" +
                        first.file->name + "') gives " + (first.what == what ? "too" : "as " + first.what) +
                        ": one would replace the other");
  };
  for (const auto& f : pkg.files) {
    claim(f, "file " + f.snake_name(), "the snake-case name '" + f.snake_name() + "' (the name of its generated files and Python module)");
    for (const auto& [name, role] : type_names(f)) claim(f, "type " + name, "the " + role + " '" + name + "'");
  }
}

}  // namespace

Package parse_package(const std::string& package_name, const std::string& root) {
  if (!is_identifier(package_name, false))
    throw DefinitionError("package name '" + package_name + "' is not a valid identifier");
  const std::string reserved = reserved_package_name(package_name);
  if (!reserved.empty()) throw DefinitionError("package name '" + package_name + "' " + reserved);
  Package pkg;
  pkg.name = package_name;
  for (const std::string kind : {"msg", "srv", "action"}) {
    const fs::path dir = fs::path(root) / kind;
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() == "." + kind) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) pkg.files.push_back(parse_file(package_name, kind, file));
  }
  refuse_colliding_names(pkg);
  for (auto& f : pkg.files) link_file(f);
  if (pkg.files.empty()) throw DefinitionError(root + ": no interface definitions found");
  return pkg;
}

void resolve_references(Universe& universe) {
  // The universe finds each nested type through its index, in constant
  // time: the checks below are linear in the members.
  auto find = [&](const TypeRef& type) {
    return universe.find_structure(type.package, type.kind, type.name);
  };

  for (auto& [name, pkg] : universe.packages) {
    std::set<std::string> deps;
    std::set<std::string> seen_names;
    for (const auto& f : pkg.files) {
      if (!seen_names.insert(f.kind + "/" + f.name).second)
        throw DefinitionError(f.path + ":1: duplicate interface '" + f.name + "'");
      for (const auto& s : f.structures) {
        for (const auto& field : s.fields) {
          if (!field.type.is_nested) continue;
          // Members the generator adds itself (the action wrappers') have no
          // line of their own: name the file's first line and the member.
          if (!find(field.type))
            fail(f.path, field.line ? field.line : 1,
                 "nested type '" + field.type.package + "/" + field.type.name +
                     "' is not provided by any definition" +
                     (field.line ? std::string() : " (member '" + field.name + "' of " + s.name + ")"));
          if (field.type.package != pkg.name) deps.insert(field.type.package);
        }
      }
    }
    pkg.dependencies.assign(deps.begin(), deps.end());
  }

  // Nesting must not be recursive: a structure cannot hold itself, by value
  // (it would be infinitely large) nor through arrays and sequences (its C
  // structure would hold the sequence type of a structure that is not yet
  // complete, and the C++ and Python members would build each other without
  // end). A depth-first walk of the nesting graph without recursion, so that
  // deep nesting cannot exhaust the stack, visits each structure once; the
  // order in which it leaves them has every nested structure before those
  // that hold it.
  struct Step {
    const Structure* structure;
    std::size_t next_field;
  };
  enum State { kUnseen, kOnPath, kDone };
  std::unordered_map<const Structure*, State> state;
  std::unordered_map<const Structure*, std::size_t> place_on_path;
  std::vector<const Structure*> nested_first;
  std::vector<Step> path;
  for (const auto& [name, pkg] : universe.packages) {
    for (const auto* root : pkg.structures()) {
      if (state[root] != kUnseen) continue;
      state[root] = kOnPath;
      place_on_path[root] = 0;
      path.push_back({root, 0});
      while (!path.empty()) {
        Step& step = path.back();
        if (step.next_field == step.structure->fields.size()) {
          state[step.structure] = kDone;
          nested_first.push_back(step.structure);
          path.pop_back();
          continue;
        }
        const Field& field = step.structure->fields[step.next_field++];
        if (!field.type.is_nested) continue;
        const Structure* nested = find(field.type);
        State& nested_state = state[nested];
        if (nested_state == kDone) continue;
        if (nested_state == kOnPath) {
          // The members from the nested structure's place on the path to
          // here form the cycle: "'A' holds itself through A.children -> B.a".
          const std::size_t first = place_on_path[nested];
          std::string cycle;
          for (std::size_t i = first; i < path.size(); ++i) {
            const Field& member = path[i].structure->fields[path[i].next_field - 1];
            cycle += (i == first ? "" : " -> ") + path[i].structure->name + "." + member.name;
          }
          const Field& start = path[first].structure->fields[path[first].next_field - 1];
          fail(nested->file->path, start.line ? start.line : 1, "'" + nested->name + "' holds itself through " + cycle);
        }
        nested_state = kOnPath;
        place_on_path[nested] = path.size();
        path.push_back({nested, 0});
      }
    }
  }

  // Every structure's size in memory must stay within kMaxStructureBytes.
  // What is counted is a bound above its C and its C++ size alike: a number
  // its size, a string 32 bytes (std::string; the C string record takes 24),
  // any sequence 40 (std::vector<bool>; the others take 24), a nested
  // message its own bound, an array its elements, and 8 bytes of padding
  // before every member and at the end. Nested structures come first, so
  // their bounds are known.
  std::unordered_map<const Structure*, std::uint64_t> bytes;
  for (const Structure* s : nested_first) {
    std::uint64_t total = 8;
    for (const auto& field : s->fields) {
      std::uint64_t element = 0;
      if (field.cardinality == Cardinality::Sequence) element = 40;
      else if (field.type.is_nested) element = bytes.at(find(field.type));
      else if (field.type.is_string()) element = 32;
      else element = primitive_size(field.type.primitive);
      // both factors are within 2^31, so neither this nor the sum overflows
      const std::uint64_t count = field.cardinality == Cardinality::Array ? field.array_size : 1;
      total += 8 + count * element;
      if (total > kMaxStructureBytes)
        fail(s->file->path, field.line ? field.line : 1,
             "member '" + field.name + "' makes '" + s->name + "' larger than " +
                 std::to_string(kMaxStructureBytes) + " bytes, the most a structure may take");
    }
    bytes[s] = total;
  }
}

}  // namespace codegen
