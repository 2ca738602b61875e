// Emits the C++ message classes of one package: per interface file the
// class header (detail/<iface>__struct.hpp) with one class template per
// structure, the service types of its services and, for an action, the
// action type; and the umbrella header (<iface>.hpp) that C++ users include.
//
// A class holds its members by value in declaration order. Its constructor
// takes the initialization mode: nested members are built with the same
// mode, strings and vectors start empty; ALL and ZERO then clear the
// numbers and strings of the class itself, ALL and DEFAULTS_ONLY set the
// members that have a default value (ZERO clears them). Copy, move and
// destruction are the compiler's, member by member.
#include <set>
#include <sstream>
#include <vector>

#include "emit/common/c_names.hpp"
#include "emit/common/file_names.hpp"
#include "emit/common/cpp_names.hpp"
#include "emit/common/default_literal.hpp"
#include "emit/common/member_error.hpp"
#include "emit/common/printer.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

// The three mode names are spliced into every generated constructor, and ALL is also its default
// argument, so a class built without an argument is cleared and then given its defaults.
const char* const kAll = "rosidl_runtime_cpp::MessageInitialization::ALL";
const char* const kZero = "rosidl_runtime_cpp::MessageInitialization::ZERO";
const char* const kDefaultsOnly = "rosidl_runtime_cpp::MessageInitialization::DEFAULTS_ONLY";

// The zero value of a primitive element, typed as its member.
std::string zero_literal(Primitive p) {
  // Each literal has its member's own type, so the generated assignment needs no conversion:
  // Float32 gets "0.0f", Float64 "0.0", Bool "false" and every other primitive "0".
  switch (p) {
    case Primitive::Bool: return "false";
    case Primitive::Float32: return "0.0f";
    case Primitive::Float64: return "0.0";
    default: return "0";
  }
}

// What the ALL and ZERO modes write into a member of the class itself;
// empty for members that need nothing (nested messages are built by their
// own constructor, vectors start empty).
std::string zero_statement(const Field& f) {
  const std::string m = "this->" + f.name;
  // A single nested member is built in the initializer list with the caller's mode, and a nested
  // sequence starts empty, so neither gets a statement here; a fixed-size array of messages goes
  // to refuse_member instead.
  if (f.type.is_nested) {
    if (f.cardinality == Cardinality::Array)
      refuse_member(f, "the C++ classes do not support fixed-size arrays of messages ('" + f.name + "')");
    return "";
  }
  // For example, a float32[3] member "pos" yields "this->pos.fill(0.0f);" and a plain string
  // member "label" yields "this->label = \"\";".
  switch (f.cardinality) {
    case Cardinality::Sequence:
      return "";
    case Cardinality::Array:
      return m + ".fill(" + (f.type.is_string() ? std::string("\"\"") : zero_literal(f.type.primitive)) + ");";
    case Cardinality::Single:
      return m + " = " + (f.type.is_string() ? std::string("\"\"") : zero_literal(f.type.primitive)) + ";";
  }
  return "";
}

// Sorts each member into lists: one with a default goes to defaults (its default literal) and
// default_zeroed (its zero), any other that needs a statement goes to zeroed. With int32 a and
// float64 b holding a default, ALL or ZERO gives "this->a = 0;", ALL or DEFAULTS_ONLY sets b to
// its literal, and ZERO gives "this->b = 0.0;".
std::string constructor_body(const Structure& s) {
  std::vector<std::string> zeroed, defaults, default_zeroed;
  for (const auto& f : s.fields) {
    if (f.default_value) {
      defaults.push_back("this->" + f.name + " = " + cpp_default_literal(f) + ";");
      default_zeroed.push_back("this->" + f.name + " = " + zero_literal(f.type.primitive) + ";");
      // A member with a default stays out of the zeroed block, so under ALL it is written once, by
      // its default, rather than zeroed first and overwritten in the second block.
      continue;
    }
    const std::string z = zero_statement(f);
    if (!z.empty()) zeroed.push_back(z);
  }
  std::vector<std::string> blocks;
  if (!zeroed.empty()) {
    blocks.push_back(render(R"(
      if ($all$ == _init ||
        $zero$ == _init)
      {
        $zeroed$
      })", {{"all", kAll}, {"zero", kZero}, {"zeroed", join(zeroed, "\n")}}));
  }
  if (!defaults.empty()) {
    blocks.push_back(render(R"(
      if ($all$ == _init ||
        $defaults_only$ == _init)
      {
        $defaults$
      } else if ($zero$ == _init) {
        $default_zeroed$
      })", {{"all", kAll},
            {"zero", kZero},
            {"defaults_only", kDefaultsOnly},
            {"defaults", join(defaults, "\n")},
            {"default_zeroed", join(default_zeroed, "\n")}}));
  }
  // When no member needs a statement (no members, or only nested messages and sequences), the body
  // just casts _init to void so the unused parameter draws no warning.
  if (blocks.empty()) return "(void)_init;";
  return join(blocks, "\n");
}

// ": header(_init),\n  img(_init)" for the nested members, or "".
std::string constructor_initializers(const Structure& s) {
  // The items follow field order, which is also declaration order, so the generated list matches
  // the order in which C++ initializes the members.
  std::vector<std::string> items;
  for (const auto& f : s.fields)
    if (f.type.is_nested && f.cardinality == Cardinality::Single) items.push_back(f.name + "(_init)");
  if (items.empty()) return "";
  return ": " + join(items, ",\n  ");
}

// For each field, builds a type alias with its member and an early-return inequality check. The
// class template takes the allocator as its parameter, and the plain name is an alias for
// std::allocator<void>. Equality compares members in declaration order and stops at the first
// difference.
void emit_class(const Structure& s, Printer& p) {
  std::vector<std::string> members, comparisons;
  for (const auto& f : s.fields) {
    members.push_back(render(R"(
      using _$name$_type = $type$;
      _$name$_type $name$;)", {{"name", f.name}, {"type", cpp_member_type(f)}}));
    comparisons.push_back(render(R"(
      if (this->$name$ != other.$name$) {
        return false;
      })", {{"name", f.name}}));
  }
  // When the list is empty the constructor line stays as it is; otherwise a line break puts the ":
  // ..." list under the parameter list.
  const std::string initializers = constructor_initializers(s);
  p.emit(R"(
    // $kind$/$name$
    template<class ContainerAllocator>
    struct $name$_
    {
      using Type = $name$_<ContainerAllocator>;

      explicit $name$_(rosidl_runtime_cpp::MessageInitialization _init = $all$)$initializers$
      {
        $body$
      }

      $members$

      using SharedPtr = std::shared_ptr<Type>;
      using ConstSharedPtr = std::shared_ptr<Type const>;

      bool operator==(const Type & other) const
      {
        $comparisons$
        return true;
      }
      bool operator!=(const Type & other) const
      {
        return !this->operator==(other);
      }
    };

    using $name$ = $name$_<std::allocator<void>>;

  )",
         {{"kind", s.kind},
          {"name", s.name},
          {"all", kAll},
          {"initializers", initializers.empty() ? "" : "\n" + initializers},
          {"body", constructor_body(s)},
          {"members", join(members, "\n\n")},
          {"comparisons", join(comparisons, "\n")}});
}

void emit_service(const Service& svc, Printer& p) {
  p.emit(R"(
    // service $name$
    struct $name$
    {
      using Request = $request$;
      using Response = $response$;
    };

  )",
         {{"name", svc.name}, {"request", cpp_class(*svc.request)}, {"response", cpp_class(*svc.response)}});
}

// The send-goal and get-result service types are named by their bare names, so they must be
// declared in the same namespace before the action. The cancel and status types come from
// action_msgs, whose headers emit_struct_header adds for an action file.
void emit_action(const Action& a, Printer& p) {
  p.emit(R"(
    // action $name$
    struct $name$
    {
      using Goal = $goal$;
      using Result = $result$;
      using Feedback = $feedback$;

      struct Impl
      {
        using SendGoalService = $send_goal$;
        using GetResultService = $get_result$;
        using FeedbackMessage = $feedback_message$;
        using CancelGoalService = action_msgs::srv::CancelGoal;
        using GoalStatusMessage = action_msgs::msg::GoalStatusArray;
      };
    };

  )",
         {{"name", a.name},
          {"goal", cpp_class(*a.goal)},
          {"result", cpp_class(*a.result)},
          {"feedback", cpp_class(*a.feedback)},
          {"send_goal", a.send_goal->name},
          {"get_result", a.get_result->name},
          {"feedback_message", cpp_class(*a.feedback_message)}});
}


// Collects the standard headers that the members' cardinalities and string types need, plus the
// class headers of nested types from other interface files. The sets keep each include once and in
// sorted order. The list then runs: standard headers, a blank line, the runtime header, and the
// nested headers.
void emit_struct_header(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  const std::string path = cpp_struct_header(file);
  std::set<std::string> standard = {"<cstdint>", "<memory>"};
  std::set<std::string> nested;
  for (const auto& s : file.structures)
    for (const auto& f : s.fields) {
      if (f.cardinality == Cardinality::Array) standard.insert("<array>");
      if (f.cardinality == Cardinality::Sequence) standard.insert("<vector>");
      if (f.type.is_string()) standard.insert("<string>");
      if (f.type.is_nested) {
        // A nested type from this same file is declared in this header, so including its own
        // header would make it include itself.
        const InterfaceFile* nf = u.nested(f.type).file;
        if (nf != &file) nested.insert("\"" + cpp_struct_header(*nf) + "\"");
      }
    }
  if (file.action) {
    nested.insert("\"action_msgs/msg/detail/goal_status_array__struct.hpp\"");
    nested.insert("\"action_msgs/srv/detail/cancel_goal__struct.hpp\"");
  }
  std::vector<std::string> includes(standard.begin(), standard.end());
  // The empty entry becomes a blank line (see the mapping below) that separates the angle-bracket
  // includes from the quoted ones.
  includes.push_back("");
  includes.push_back("\"rosidl_runtime_cpp/message_initialization.hpp\"");
  includes.insert(includes.end(), nested.begin(), nested.end());
  std::vector<std::string> include_lines;
  for (const auto& inc : includes) include_lines.push_back(inc.empty() ? "" : "#include " + inc);

  std::ostringstream body;
  Printer bp(body);
  // The order matters: the classes come first, then the services that name them, then the action
  // that names both.
  for (const auto& s : file.structures) emit_class(s, bp);
  for (const auto& svc : file.services) emit_service(svc, bp);
  if (file.action) emit_action(*file.action, bp);
  std::string declarations = body.str();
  while (!declarations.empty() && declarations.back() == '\n') declarations.pop_back();

  Printer p(out.file(std::string(cpp_classes_dir()) + "/" + path));
  p.emit(R"(
    // $banner$
    #ifndef $guard$
    #define $guard$

    $includes$

    namespace $package$
    {
    namespace $kind$
    {

    $declarations$

    }  // namespace $kind$
    }  // namespace $package$

    #endif  // $guard$
  )",
         {{"banner", generated_from(file) + ": the C++ message classes of this interface."},
          {"guard", include_guard(path)},
          {"includes", join(include_lines, "\n")},
          {"package", file.package},
          {"kind", file.kind},
          {"declarations", declarations}});
}

void emit_umbrella_header(const InterfaceFile& file, OutputSet& out) {
  const std::string path = cpp_umbrella_header(file);
  Printer p(out.file(std::string(cpp_classes_dir()) + "/" + path));
  p.emit(R"(
    // $banner$
    #ifndef $guard$
    #define $guard$

    #include "$struct_header$"

    #endif  // $guard$
  )",
         {{"banner", generated_from(file) + ": its C++ message classes."},
          {"guard", include_guard(path)},
          {"struct_header", cpp_struct_header(file)}});
}

}  // namespace

// For each interface file, adds the class header and then its umbrella header to the output set;
// nothing reaches the disk until OutputSet::write runs.
void emit_message_classes_cpp(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) {
    emit_struct_header(universe, file, out);
    emit_umbrella_header(file, out);
  }
}

}  // namespace codegen
