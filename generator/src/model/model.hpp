// The in-memory model of a set of ROS 2 interface packages: packages hold
// interface files (msg, srv, action), interface files hold message
// structures, structures hold fields. Every emitter reads only this model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace codegen {

// Primitive kinds of the interface definition format (the subset this
// generator accepts). `String` is the unbounded string.
enum class Primitive {
  Bool,
  Byte,
  Char,
  Uint8,
  Int8,
  Uint16,
  Int16,
  Uint32,
  Int32,
  Uint64,
  Int64,
  Float32,
  Float64,
  String,
};

// The element type of a field: a primitive, or a message of some package.
struct TypeRef {
  bool is_nested = false;
  Primitive primitive = Primitive::Uint8;  // when !is_nested
  std::string package;                     // when is_nested
  std::string kind = "msg";                // when is_nested: "msg", or "action"
                                           // for an action's own goal/result/feedback
  std::string name;                        // when is_nested (e.g. "Header")

  bool is_string() const { return !is_nested && primitive == Primitive::String; }
  bool is_primitive_value() const { return !is_nested && primitive != Primitive::String; }
};

enum class Cardinality {
  Single,    // one value
  Array,     // fixed-size array `T[N]`
  Sequence,  // unbounded sequence `T[]`
};

struct InterfaceFile;

// A default value as the parser read it, in the member's own type; the
// emitters write each language's literal from it, so that C, C++ and Python
// start a member at the same value however the definition spelled it.
struct DefaultValue {
  bool boolean = false;         // bool
  bool negative = false;        // integer kinds: the value is -magnitude
  std::uint64_t magnitude = 0;  // integer kinds (never a negative zero)
  double number = 0.0;          // float64, or the float32 value widened (exactly)
};

struct Field {
  std::string name;
  TypeRef type;
  Cardinality cardinality = Cardinality::Single;
  std::size_t array_size = 0;          // for Cardinality::Array
  std::optional<DefaultValue> default_value;  // single primitive members only
  int line = 0;                        // line in the definition file; 0 for the
                                       // members the generator adds itself
  const InterfaceFile* file = nullptr; // the definition file, once the package's
                                       // files no longer move
};

enum class StructureRole {
  Message,           // a .msg file
  ServiceRequest,    // request of a .srv file
  ServiceResponse,   // response of a .srv file
  ActionGoal,
  ActionResult,
  ActionFeedback,
  SendGoalRequest,
  SendGoalResponse,
  GetResultRequest,
  GetResultResponse,
  FeedbackMessage,
};

// One message structure, e.g. talvoren_protocol__srv__Speak_Request.
struct Structure {
  std::string package;  // "talvoren_protocol"
  std::string kind;     // "msg", "srv" or "action"
  std::string name;     // "Speak_Request", "Planner_SendGoal_Request", "Point2D"
  StructureRole role = StructureRole::Message;
  std::vector<Field> fields;  // never empty: a definition without fields
                              // gets the placeholder member
  bool has_placeholder = false;
  const InterfaceFile* file = nullptr;

  // "talvoren_protocol__msg__Point2D"
  std::string c_name() const { return package + "__" + kind + "__" + name; }
  // "point2_d", "speak__request", "planner__send_goal__request"
  std::string snake_name() const;
};

// A service type: its request and response structures. A .srv file has one;
// an .action file has two (<Action>_SendGoal and <Action>_GetResult).
struct Service {
  std::string name;  // "Speak", "Planner_SendGoal"
  const Structure* request = nullptr;
  const Structure* response = nullptr;
};

struct Action {
  std::string name;  // "Planner"
  const Structure* goal = nullptr;
  const Structure* result = nullptr;
  const Structure* feedback = nullptr;
  const Structure* feedback_message = nullptr;
  const Service* send_goal = nullptr;
  const Service* get_result = nullptr;
};

struct InterfaceFile {
  std::string package;
  std::string kind;   // "msg", "srv", "action"
  std::string name;   // "DectObject2D"
  std::string path;   // as given on the command line, for messages
  // Structures in the order the generated sources define them:
  // msg: the message; srv: request, response; action: goal, result,
  // feedback, send-goal request/response, get-result request/response,
  // feedback message.
  std::vector<Structure> structures;
  std::vector<Service> services;   // srv: 1; action: 2 (send goal, get result)
  std::optional<Action> action;    // action files only

  // "dect_object2_d"
  std::string snake_name() const;
};

struct Package {
  std::string name;
  std::vector<InterfaceFile> files;  // msg files, then srv, then action; each by name
  std::vector<std::string> dependencies;  // other packages whose types are nested

  std::vector<const Structure*> structures() const;
  std::vector<const Service*> services() const;
  std::vector<const Action*> actions() const;
};

// All packages known to one generator run.
class Universe {
 public:
  // Packages are kept in a std::map, so pointers into them stay valid.
  std::map<std::string, Package> packages;

  const Package* find_package(const std::string& name) const;
  // The structure `<package>/<kind>/<name>`, or null.
  const Structure* find_structure(const std::string& package, const std::string& kind,
                                  const std::string& name) const;
  // The message a field's nested type names (always kind "msg").
  const Structure& nested(const TypeRef& type) const;

 private:
  // "<package>/<kind>/<name>" of every structure, built on the first lookup
  // (every package is added before any type is resolved).
  mutable std::unordered_map<std::string, const Structure*> structure_index_;
};

// Names of primitive kinds.
const char* primitive_idl_name(Primitive p);  // "float64"
const char* primitive_c_type(Primitive p);    // "double"
// Name used by rosidl_runtime_c's primitive sequence types ("double",
// "boolean", "uint8"): rosidl_runtime_c__<name>__Sequence.
const char* primitive_sequence_name(Primitive p);
std::size_t primitive_size(Primitive p);      // size on the wire and in C (0 for String)

// Snake-case form of a CamelCase interface name: "DectObject2D" -> "dect_object2_d".
std::string to_snake_case(const std::string& camel);

}  // namespace codegen
