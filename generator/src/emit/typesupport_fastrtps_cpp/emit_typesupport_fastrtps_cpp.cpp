// Emits the C++ CDR type support of one package (typesupport_fastrtps_cpp/):
// per interface file a header declaring the exported functions and a source
// with, per structure, the exported cdr_serialize, cdr_deserialize,
// get_serialized_size and max_serialized_size_<Type> on the C++ message
// class, the four static entry points of its CDR callbacks record, the
// record, the message handle and its two getters (the template
// specialization and the C-linkage one), and per service type the service
// callbacks record, the service handle and its two getters; per package the
// load-time initializer that completes the handles and the service records.
//
// The bytes are those of the C CDR family: the same member order, the same
// encoder operations, fixed arrays without a count. What each kind of member
// needs is decided here once; the count, string and stream checks live in
// the hand-written runtime/typesupport_fastrtps_cpp helper.
#include <set>
#include <sstream>

#include "emit/common/cdr_wire.hpp"
#include "emit/common/cpp_names.hpp"
#include "emit/common/file_names.hpp"
#include "emit/common/listing_order.hpp"
#include "emit/common/printer.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

// The two prefixes start the C-linkage getter names; message_getter and service_getter append
// package, kind and name joined by double underscores, so package "pkg", kind "msg" and structure
// "Foo" give the message prefix followed by "pkg__msg__Foo". The header declares these names, the
// source defines them and the load function calls them, so all three must go through these
// helpers.
const char* const kMessageGetterPrefix = "rosidl_typesupport_fastrtps_cpp__get_message_type_support_handle__";
const char* const kServiceGetterPrefix = "rosidl_typesupport_fastrtps_cpp__get_service_type_support_handle__";

// The namespace of a type's exported CDR functions.
std::string ts_namespace(const std::string& package, const std::string& kind) {
  // For package "pkg" and kind "srv" this gives "pkg::srv::typesupport_fastrtps_cpp". Header
  // declarations, source definitions and every nested member's call are qualified by it, so they
  // agree only while all of them are built here.
  return package + "::" + kind + "::typesupport_fastrtps_cpp";
}
// Overload for a member's type reference: a nested member's serializer, size and maximum calls are
// qualified by the namespace of the member's own type, which may belong to another package.
std::string ts_namespace(const TypeRef& t) { return ts_namespace(t.package, t.kind); }

std::string message_getter(const Structure& s) {
  return kMessageGetterPrefix + s.package + "__" + s.kind + "__" + s.name;
}
// The name is keyed on the interface file's package and kind plus the service name, not on its
// request or response structure.
std::string service_getter(const InterfaceFile& file, const Service& service) {
  return kServiceGetterPrefix + file.package + "__" + file.kind + "__" + service.name;
}
// Hidden function of each source that completes its handles at load time.
std::string file_load_function(const InterfaceFile& file) {
  // The same name is defined by emit_file_load, then declared and called by emit_initializer, so a
  // change here must keep those three in step; package, kind and snake name together keep it apart
  // from other files' load functions.
  return file.package + "__" + file.kind + "__" + file.snake_name() + "__fastrtps_cpp_load";
}

// This one path serves as the header's output location, as the source's own include, and as the
// nested include written into other files' headers.
std::string header_path(const InterfaceFile& file) { return detail_path(file, "__rosidl_typesupport_fastrtps_cpp.hpp"); }
// Finds the header of whichever interface file defines a nested type, through the universe's
// lookup of that type.
std::string header_path(const Universe& u, const TypeRef& t) { return header_path(*u.nested(t).file); }
std::string source_path(const InterfaceFile& file) {
  // The source lives under the detail directory in a dds_fastrtps subdirectory, named after the
  // file's snake name.
  return detail_dir(file) + "/dds_fastrtps/" + file.snake_name() + "__type_support.cpp";
}

// The primitive's byte width as text. The size and maximum-size code uses it both as the alignment
// passed to padding and as the element size.
std::string width(const Field& f) { return std::to_string(primitive_size(f.type.primitive)); }

// ---------------------------------------------------------------------------
// Serializer: one function per member kind, each the statements for one member.

std::string write_single(const Field& f, const std::string& m) {
  // A nested member hands the stream to its own type's exported serializer rather than writing
  // bytes itself.
  if (f.type.is_nested)
    return render("$ns$::cdr_serialize($m$, cdr);\n", {{"ns", ts_namespace(f.type)}, {"m", m}});
  if (f.type.is_string()) return render("talvoren_fastrtps_cpp::write_string(cdr, $m$);\n", {{"m", m}});
  // When travels_as_is holds, the member is passed to the stream unchanged; otherwise it is
  // converted to the type cdr_type names first.
  if (travels_as_is(f.type.primitive)) return render("cdr.serialize($m$);\n", {{"m", m}});
  return render("cdr.serialize(static_cast<$t$>($m$));\n", {{"t", cdr_type(f.type.primitive)}, {"m", m}});
}

// Primitive values go out in a single array call. Nested or string elements loop instead, each
// element rendered by write_single under the name "element".
std::string write_array(const Field& f, const std::string& m) {
  // a fixed-size array travels as its elements alone, without a count
  if (f.type.is_primitive_value())
    return render("cdr.serializeArray($m$.data(), $m$.size());\n", {{"m", m}});
  return render(R"(
    for (const auto & element : $m$) {
      $write$
    }
  )", {{"m", m}, {"write", write_single(f, "element")}});
}

// Nested elements cannot use the stream's vector operation, so the count is written through the
// helper and then each element is serialized in index order.
std::string write_sequence(const Field& f, const std::string& m) {
  if (f.type.is_nested)
    return render(R"(
      talvoren_fastrtps_cpp::write_count(cdr, $m$.size());
      for (size_t i = 0; i < $m$.size(); ++i) {
        $ns$::cdr_serialize($m$[i], cdr);
      }
    )", {{"m", m}, {"ns", ts_namespace(f.type)}});
  // A sequence of strings is delegated whole to the helper, count included.
  if (f.type.is_string()) return render("talvoren_fastrtps_cpp::write_string_sequence(cdr, $m$);\n", {{"m", m}});
  // the stream's own vector operation (the boolean one too): count, then
  // the elements in one array call; a failed array write puts the stream
  // back before the count
  return render(R"(
    talvoren_fastrtps_cpp::check_count($m$.size());
    cdr.serialize($m$);
  )", {{"m", m}});
}

// The cardinality picks the writer; any value other than Single or Array is handled as a sequence.
std::string write_member(const Field& f) {
  // The expression names the parameter ros_message of the emitted functions, so it must match the
  // parameter name in emit_structure's template.
  const std::string m = "ros_message." + f.name;
  std::string body;
  if (f.cardinality == Cardinality::Single) body = write_single(f, m);
  else if (f.cardinality == Cardinality::Array) body = write_array(f, m);
  else body = write_sequence(f, m);
  // Each member's statements are preceded by a generated comment naming the member and its kind,
  // which annotates the emitted source.
  return "// " + f.name + ": " + kind_comment(f) + "\n" + body;
}

// ---------------------------------------------------------------------------
// Deserializer

std::string read_single(const Field& f, const std::string& m) {
  // Deserialization mirrors write_single, member by member, so the bytes are consumed in the order
  // they were written.
  if (f.type.is_nested)
    return render("$ns$::cdr_deserialize(cdr, $m$);\n", {{"ns", ts_namespace(f.type)}, {"m", m}});
  // Strings are read with the stream's own string operation, while writing goes through the
  // helper's write_string.
  if (f.type.is_string()) return render("cdr.deserialize($m$);\n", {{"m", m}});
  // Booleans are tested before travels_as_is, so a bool member is always read through read_bool
  // and its returned value assigned, never by a direct stream read.
  if (f.type.primitive == Primitive::Bool)
    return render("$m$ = talvoren_fastrtps_cpp::read_bool(cdr);\n", {{"m", m}});
  if (travels_as_is(f.type.primitive)) return render("cdr.deserialize($m$);\n", {{"m", m}});
  // The member's storage is read in place as the encoder type through a reference cast, the
  // counterpart of the static_cast on the write side.
  return render("cdr.deserialize(reinterpret_cast<$t$ &>($m$));\n", {{"t", cdr_type(f.type.primitive)}, {"m", m}});
}

// Bool arrays loop element by element so that each element goes through read_bool; only non-bool
// primitive values take the single deserializeArray call. Writing, by contrast, sends bool arrays
// in one array call.
std::string read_array(const Field& f, const std::string& m) {
  if (f.type.primitive == Primitive::Bool || !f.type.is_primitive_value())
    return render(R"(
      for (auto & element : $m$) {
        $read$
      }
    )", {{"m", m}, {"read", read_single(f, "element")}});
  return render("cdr.deserializeArray($m$.data(), $m$.size());\n", {{"m", m}});
}

// The universe is needed here only for min_wire_size, the smallest encoded size of one nested
// element.
std::string read_sequence(const Universe& u, const Field& f, const std::string& m) {
  if (f.type.is_nested)
    // the count is checked against the bytes left before the vector grows
    return render(R"(
      {
        const uint32_t count = talvoren_fastrtps_cpp::read_message_count(cdr, $min$);
        $m$.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
          $ns$::cdr_deserialize(cdr, $m$[i]);
        }
      }
    )", {{"m", m}, {"ns", ts_namespace(f.type)}, {"min", std::to_string(min_wire_size(u, f.type))}});
  // a string sequence's count is checked at four bytes per element
  if (f.type.is_string()) return render("talvoren_fastrtps_cpp::read_string_sequence(cdr, $m$);\n", {{"m", m}});
  // the stream's own vector operation: it checks the count against the
  // bytes left, resizes, reads, and puts the stream back on failure
  return render("cdr.deserialize($m$);\n", {{"m", m}});
}

// Members are read in the same field order that write_member writes them.
std::string read_member(const Universe& u, const Field& f) {
  const std::string m = "ros_message." + f.name;
  std::string body;
  if (f.cardinality == Cardinality::Single) body = read_single(f, m);
  else if (f.cardinality == Cardinality::Array) body = read_array(f, m);
  else body = read_sequence(u, f, m);
  return "// " + f.name + ": " + kind_comment(f) + "\n" + body;
}

// ---------------------------------------------------------------------------
// Serialized size

const char* const kPad = "talvoren_fastrtps_cpp::padding";

// reads_message is shared across every member of one structure and is only ever set, never
// cleared. It records whether any emitted size statement touches ros_message, so that
// emit_structure knows whether to add the void cast.
std::string size_member(const Field& f, bool& reads_message) {
  const std::string m = "ros_message." + f.name;
  std::string body;
  if (f.cardinality == Cardinality::Single) {
    if (f.type.is_nested) {
      reads_message = true;
      body = render("current_alignment += $ns$::get_serialized_size($m$, current_alignment);\n",
                    {{"ns", ts_namespace(f.type)}, {"m", m}});
    } else if (f.type.is_string()) {
      reads_message = true;
      // A string costs padding to 4, a 4-byte length, its characters and the terminating NUL; for
      // "abc" the bytes after the padding are 4 + 3 + 1 = 8.
      body = render("current_alignment += $pad$(current_alignment, 4) + 4 + $m$.size() + 1;\n",
                    {{"pad", kPad}, {"m", m}});
    } else {
      // A single primitive's size is fixed, so this branch reads nothing from the message.
      body = render("current_alignment += $pad$(current_alignment, $w$) + $w$;\n", {{"pad", kPad}, {"w", width(f)}});
    }
  } else {
    const bool array = f.cardinality == Cardinality::Array;
    // Only an array of primitive values leaves the flag alone, because its count is the literal
    // array size; a sequence reads .size(), and nested or string arrays iterate over the member.
    reads_message = reads_message || !array || !f.type.is_primitive_value();
    // Sequences put their 4-byte count before the elements; arrays have no count.
    if (!array) body = render("current_alignment += $pad$(current_alignment, 4) + 4;\n", {{"pad", kPad}});
    // The count is a literal for arrays and a runtime expression for sequences. An array of 5
    // elements of width 4 adds padding plus 5 * 4 = 20.
    const std::string count = array ? std::to_string(f.array_size) : m + ".size()";
    if (f.type.is_nested) {
      body += render(R"(
        for (const auto & element : $m$) {
          current_alignment += $ns$::get_serialized_size(element, current_alignment);
        }
      )", {{"m", m}, {"ns", ts_namespace(f.type)}});
    } else if (f.type.is_string()) {
      body += render(R"(
        for (const auto & element : $m$) {
          current_alignment += $pad$(current_alignment, 4) + 4 + element.size() + 1;
        }
      )", {{"m", m}, {"pad", kPad}});
    } else {
      // the elements' alignment counts even when there are none
      body += render("current_alignment += $pad$(current_alignment, $w$) + $n$ * $w$;\n",
                     {{"pad", kPad}, {"w", width(f)}, {"n", count}});
    }
  }
  return "// " + f.name + ": " + kind_comment(f) + "\n" + body;
}

// ---------------------------------------------------------------------------
// Maximum serialized size

std::string max_nested_call(const Field& f) {
  // Each expansion gets fresh inner flags and calls the nested maximum at the current alignment,
  // so the nested padding is computed from the true offset. The flags are combined with AND, so
  // any unbounded or non-plain nested member clears the outer ones. inner_size is left for the
  // caller to feed into last_member_size.
  return render(R"(
    bool inner_full_bounded = true;
    bool inner_is_plain = true;
    const size_t inner_size = $ns$::max_serialized_size_$name$(inner_full_bounded, inner_is_plain, current_alignment);
    current_alignment += inner_size;
    full_bounded = full_bounded && inner_full_bounded;
    is_plain = is_plain && inner_is_plain;
  )", {{"ns", ts_namespace(f.type)}, {"name", f.type.name}});
}

std::string max_member(const Field& f) {
  std::string body;
  // Any sequence, whatever its element kind, clears both flags.
  if (f.cardinality == Cardinality::Sequence) {
    // counted as empty; the elements' maximum is never visited
    body = render(R"(
      full_bounded = false;
      is_plain = false;
      current_alignment += $pad$(current_alignment, 4) + 4;
    )", {{"pad", kPad}});
    // Only primitive-value sequences add the elements' alignment padding; nested and string
    // sequences stop after the count.
    if (f.type.is_primitive_value())
      body += render("current_alignment += $pad$(current_alignment, $w$);\n", {{"pad", kPad}, {"w", width(f)}});
    // last_member_size is the byte count of the last member that plain_test compares against the
    // class layout.
    body += "last_member_size = 0;\n";
  } else {
    // A single member is handled as an array of one, so both share the nested, string and
    // primitive branches below.
    const std::size_t n = f.cardinality == Cardinality::Array ? f.array_size : 1;
    if (f.type.is_nested) {
      // The braces give inner_full_bounded, inner_is_plain and inner_size their own scope, so two
      // nested members in one function do not collide; in the loop form, the loop body provides
      // that scope.
      if (n == 1)
        body = render(R"(
          {
            $call$
            last_member_size = inner_size;
          }
        )", {{"call", max_nested_call(f)}});
      else
        body = render(R"(
          last_member_size = 0;
          for (size_t i = 0; i < $n$; ++i) {
            $call$
            last_member_size += inner_size;
          }
        )", {{"call", max_nested_call(f)}, {"n", std::to_string(n)}});
    } else if (f.type.is_string()) {
      // counted as empty: the length and the NUL
      const std::string one = render("current_alignment += $pad$(current_alignment, 4) + 4 + 1;\n", {{"pad", kPad}});
      // Strings clear both flags, single or array alike.
      body = "full_bounded = false;\nis_plain = false;\n";
      body += n == 1 ? one : render(R"(
        for (size_t i = 0; i < $n$; ++i) {
          $one$
        }
      )", {{"one", one}, {"n", std::to_string(n)}});
      body += "last_member_size = 0;\n";
    } else {
      // For n = 4 and width "8" this is the text "4 * 8", emitted both as the growth of
      // current_alignment and as last_member_size.
      const std::string bytes = n == 1 ? width(f) : std::to_string(n) + " * " + width(f);
      body = render(R"(
        current_alignment += $pad$(current_alignment, $w$) + $bytes$;
        last_member_size = $bytes$;
      )", {{"pad", kPad}, {"w", width(f)}, {"bytes", bytes}});
    }
  }
  return "// " + f.name + ": " + kind_comment(f) + "\n" + body;
}

// Whether a structure can come out plain at all: a string or a sequence of
// its own clears is_plain before the final test.
bool may_be_plain(const Structure& s) {
  // This mirrors max_member, where sequences and strings always clear is_plain; nested members can
  // still clear it at run time through the inner flag.
  for (const auto& f : s.fields)
    if (f.cardinality == Cardinality::Sequence || f.type.is_string()) return false;
  return true;
}

// ---------------------------------------------------------------------------
// One structure

void emit_structure(const Universe& u, const Structure& s, Printer& p) {
  // All four pieces come from one pass over the fields, so all four emitted functions visit
  // members in the same order.
  std::vector<std::string> writes, reads, sizes, maxes;
  bool reads_message = false;
  for (const auto& f : s.fields) {
    writes.push_back(write_member(f));
    reads.push_back(read_member(u, f));
    sizes.push_back(size_member(f, reads_message));
    maxes.push_back(max_member(f));
  }
  // A last member at offset 4 with last_member_size 4 and a max_size of 8 stays plain. Any
  // difference between the class layout and the encoding makes the sum differ and clears is_plain.
  const std::string plain_test =
      may_be_plain(s)
          ? render(R"(
              // plain only if the encoding ends where the class's last member ends
              if (is_plain) {
                is_plain = offsetof($cls$, $last$) + last_member_size == max_size;
              }
            )", {{"cls", cpp_class(s)}, {"last", s.fields.back().name}})
          : "(void)last_member_size;  // a string or a sequence makes it unbounded\n";
  // "unused" is empty once any member reads ros_message; otherwise the cast keeps the parameter
  // from going unused.
  const Vars vars = {
      {"cls", cpp_class(s)},
      {"name", s.name},
      {"namespace", s.package + "::" + s.kind},
      {"writes", join(writes, "")},
      {"reads", join(reads, "")},
      {"sizes", join(sizes, "")},
      {"maxes", join(maxes, "")},
      {"plain_test", plain_test},
      {"unused", reads_message ? "" : "(void)ros_message;  // every member has a fixed size\n"},
  };
  // get_serialized_size returns only the growth of current_alignment, so a caller passes its own
  // offset and gets back this message's bytes including padding. The static entry points below
  // start at offset 0.
  p.emit(R"(
    // $cls$

    bool cdr_serialize(const $cls$ & ros_message, eprosima::fastcdr::Cdr & cdr)
    {
      $writes$
      return true;
    }

    bool cdr_deserialize(eprosima::fastcdr::Cdr & cdr, $cls$ & ros_message)
    {
      $reads$
      return true;
    }

    size_t get_serialized_size(const $cls$ & ros_message, size_t current_alignment)
    {
      $unused$
      const size_t initial_alignment = current_alignment;

      $sizes$
      return current_alignment - initial_alignment;
    }

    size_t max_serialized_size_$name$(bool & full_bounded, bool & is_plain, size_t current_alignment)
    {
      const size_t initial_alignment = current_alignment;
      size_t last_member_size = 0;
      full_bounded = true;
      is_plain = true;

      $maxes$
      const size_t max_size = current_alignment - initial_alignment;
      $plain_test$
      return max_size;
    }

    // The entry points of the callbacks record call the exported functions
    // above by their symbols, so an interposed definition is the one that runs.

    static bool _$name$__cdr_serialize(const void * untyped_ros_message, eprosima::fastcdr::Cdr & cdr)
    {
      return cdr_serialize(*static_cast<const $cls$ *>(untyped_ros_message), cdr);
    }

    static bool _$name$__cdr_deserialize(eprosima::fastcdr::Cdr & cdr, void * untyped_ros_message)
    {
      return cdr_deserialize(cdr, *static_cast<$cls$ *>(untyped_ros_message));
    }

    static uint32_t _$name$__get_serialized_size(const void * untyped_ros_message)
    {
      const size_t size = get_serialized_size(*static_cast<const $cls$ *>(untyped_ros_message), 0);
      // a size of 4 GiB or more does not fit the 32-bit result: report the
      // largest one rather than a wrapped, too small size
      return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    }

    static size_t _$name$__max_serialized_size(char & bounds_info)
    {
      bool full_bounded;
      bool is_plain;
      const size_t max_size = max_serialized_size_$name$(full_bounded, is_plain, 0);
      bounds_info = is_plain ? ROSIDL_TYPESUPPORT_FASTRTPS_PLAIN_TYPE :
        full_bounded ? ROSIDL_TYPESUPPORT_FASTRTPS_BOUNDED_TYPE : ROSIDL_TYPESUPPORT_FASTRTPS_UNBOUNDED_TYPE;
      return max_size;
    }

    static const message_type_support_callbacks_t _$name$__callbacks = {
      "$namespace$",
      "$name$",
      _$name$__cdr_serialize,
      _$name$__cdr_deserialize,
      _$name$__get_serialized_size,
      _$name$__max_serialized_size,
    };

    // the identifier is stored at load time
    static rosidl_message_type_support_t _$name$__handle = {
      nullptr,
      &_$name$__callbacks,
      get_message_typesupport_handle_function,
    };

  )", vars);
}

// The request and response members and the identifier start as nullptr and are filled in by the
// file's load function; for that reason this record and handle are not const, unlike the message
// callbacks record.
void emit_service_records(const InterfaceFile& file, const Service& service, Printer& p) {
  p.emit(R"(
    // service $name$: the request and response handles and the identifier
    // are stored at load time
    static service_type_support_callbacks_t _$name$__service_callbacks = {
      "$namespace$",
      "$name$",
      nullptr,
      nullptr,
    };

    static rosidl_service_type_support_t _$name$__service_handle = {
      nullptr,
      &_$name$__service_callbacks,
      get_service_typesupport_handle_function,
    };

  )", {{"name", service.name}, {"namespace", file.package + "::" + file.kind}});
}

// The getters: a specialization of the dependency's template and a C-linkage
// function, each returning the handle's address and nothing else.
void emit_getters(const InterfaceFile& file, Printer& p) {
  // The handles are qualified with the type namespace because these getters are emitted after that
  // namespace closes, inside rosidl_typesupport_fastrtps_cpp.
  const std::string ns = ts_namespace(file.package, file.kind);
  for (const auto& s : file.structures)
    p.emit(R"(
      template<>
      const rosidl_message_type_support_t *
      get_message_type_support_handle<$cls$>()
      {
        return &$ns$::_$name$__handle;
      }

    )", {{"cls", cpp_class(s)}, {"ns", ns}, {"name", s.name}});
  for (const auto& service : file.services)
    p.emit(R"(
      template<>
      const rosidl_service_type_support_t *
      get_service_type_support_handle<$cls$>()
      {
        return &$ns$::_$name$__service_handle;
      }

    )", {{"cls", cpp_service_class(file, service)}, {"ns", ns}, {"name", service.name}});
}

// These C-linkage getters return the same handles as the template ones, under the names built by
// message_getter and service_getter that the header declares.
void emit_c_getters(const InterfaceFile& file, Printer& p) {
  const std::string ns = ts_namespace(file.package, file.kind);
  for (const auto& s : file.structures)
    p.emit(R"(
      const rosidl_message_type_support_t * $getter$()
      {
        return &$ns$::_$name$__handle;
      }

    )", {{"getter", message_getter(s)}, {"ns", ns}, {"name", s.name}});
  for (const auto& service : file.services)
    p.emit(R"(
      const rosidl_service_type_support_t * $getter$()
      {
        return &$ns$::_$name$__service_handle;
      }

    )", {{"getter", service_getter(file, service)}, {"ns", ns}, {"name", service.name}});
}

// Completes the file's handles in the order the files' structures come
// (goal, result, feedback, send-goal request and response, ...): each
// service right after its response structure, its request getter called
// before its response getter, both by their exported names.
void emit_file_load(const InterfaceFile& file, Printer& p) {
  const std::string ns = ts_namespace(file.package, file.kind);
  std::string body;
  for (const auto& s : file.structures) {
    // Each message handle gets the implementation identifier before any service that lists it as
    // its response is completed.
    body += render("$ns$::_$name$__handle.typesupport_identifier = rosidl_typesupport_fastrtps_cpp::typesupport_identifier;\n",
                   {{"ns", ns}, {"name", s.name}});
    for (const auto& service : file.services) {
      // A service is matched by pointer identity with its response structure, so its record is
      // filled right after that structure's handle.
      if (service.response != &s) continue;
      body += render(R"(
        $ns$::_$name$__service_callbacks.request_members_ = $request$();
        $ns$::_$name$__service_callbacks.response_members_ = $response$();
        $ns$::_$name$__service_handle.typesupport_identifier = rosidl_typesupport_fastrtps_cpp::typesupport_identifier;
      )", {{"ns", ns}, {"name", service.name}, {"request", message_getter(*service.request)},
           {"response", message_getter(*service.response)}});
    }
  }
  // The function is defined at the end of the source, after the C getters it calls have been
  // declared by the included header.
  p.emit(R"(
    // Completes this file's handles and service records; called once by the
    // library's load-time initializer.
    TALVOREN_FASTRTPS_CPP_INTERNAL void $fn$()
    {
      $body$
    }
  )", {{"fn", file_load_function(file)}, {"body", body}});
}

// ---------------------------------------------------------------------------
// Files

void emit_header(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  const std::string path = header_path(file);
  // The set removes duplicates and sorts, so each foreign header is included once and in a stable
  // order.
  std::set<std::string> includes;
  for (const auto& s : file.structures)
    for (const auto& f : s.fields)
      if (f.type.is_nested && u.nested(f.type).file != &file) includes.insert(header_path(u, f.type));
  std::string nested_includes;
  for (const auto& inc : includes) nested_includes += "#include \"" + inc + "\"\n";

  std::string declarations;
  for (const auto& s : file.structures)
    declarations += render(R"(
      // $cls$
      bool cdr_serialize(const $cls$ & ros_message, eprosima::fastcdr::Cdr & cdr);
      bool cdr_deserialize(eprosima::fastcdr::Cdr & cdr, $cls$ & ros_message);
      size_t get_serialized_size(const $cls$ & ros_message, size_t current_alignment);
      size_t max_serialized_size_$name$(bool & full_bounded, bool & is_plain, size_t current_alignment);

    )", {{"cls", cpp_class(s)}, {"name", s.name}});
  std::string specializations;
  for (const auto& s : file.structures)
    specializations += render(R"(
      template<>
      const rosidl_message_type_support_t * get_message_type_support_handle<$cls$>();
    )", {{"cls", cpp_class(s)}});
  for (const auto& service : file.services)
    specializations += render(R"(
      template<>
      const rosidl_service_type_support_t * get_service_type_support_handle<$cls$>();
    )", {{"cls", cpp_service_class(file, service)}});
  std::string c_getters;
  for (const auto& s : file.structures)
    c_getters += "const rosidl_message_type_support_t * " + message_getter(s) + "();\n";
  for (const auto& service : file.services)
    c_getters += "const rosidl_service_type_support_t * " + service_getter(file, service) + "();\n";

  // Every output of this emitter is placed under the typesupport_fastrtps_cpp/ prefix.
  Printer p(out.file("typesupport_fastrtps_cpp/" + path));
  p.emit(R"(
    // $generated_from$: the exported functions of its C++ CDR
    // type support and its handle getters.
    #ifndef $guard$
    #define $guard$

    #include <stddef.h>

    #include "fastcdr/Cdr.h"
    #include "rosidl_runtime_c/message_type_support_struct.h"
    #include "rosidl_runtime_c/service_type_support_struct.h"
    #include "rosidl_typesupport_fastrtps_cpp/message_type_support_decl.hpp"
    #include "rosidl_typesupport_fastrtps_cpp/service_type_support_decl.hpp"
    #include "$class_header$"
    $nested_includes$
    namespace $ns$
    {

    $declarations$
    }  // namespace $ns$

    namespace rosidl_typesupport_fastrtps_cpp
    {

    $specializations$
    }  // namespace rosidl_typesupport_fastrtps_cpp

    extern "C"
    {

    $c_getters$
    }

    #endif  // $guard$
  )", {{"generated_from", generated_from(file)}, {"guard", include_guard(path)},
       {"class_header", cpp_struct_header(file)}, {"nested_includes", nested_includes},
       {"ns", ts_namespace(file.package, file.kind)}, {"declarations", declarations},
       {"specializations", specializations}, {"c_getters", c_getters}});
}

// The emission order matters: the structures' functions, records and handles come first, then the
// service records in the same namespace, then the template getters, then the C getters, and
// finally the load function. Each getter refers to a handle defined earlier in the file.
void emit_source(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  Printer p(out.file("typesupport_fastrtps_cpp/" + source_path(file)));
  p.emit(R"(
    // $generated_from$: C++ CDR serialization, sizes, callbacks
    // records, handles and handle getters of its message classes.
    #include "$header$"

    #include <stddef.h>
    #include <stdint.h>

    #include "rosidl_typesupport_fastrtps_cpp/identifier.hpp"
    #include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"
    #include "rosidl_typesupport_fastrtps_cpp/service_type_support.h"
    #include "typesupport_fastrtps_cpp/cdr_members.hpp"

    namespace $ns$
    {

  )", {{"generated_from", generated_from(file)}, {"header", header_path(file)},
       {"ns", ts_namespace(file.package, file.kind)}});
  // Structures are emitted in file order, and a nested type from the same file relies on the
  // header's declarations rather than on this order.
  for (const auto& s : file.structures) emit_structure(u, s, p);
  for (const auto& service : file.services) emit_service_records(file, service, p);
  p.emit(R"(
    }  // namespace $ns$

    namespace rosidl_typesupport_fastrtps_cpp
    {

  )", {{"ns", ts_namespace(file.package, file.kind)}});
  emit_getters(file, p);
  p.emit(R"(
    }  // namespace rosidl_typesupport_fastrtps_cpp

    extern "C"
    {

  )");
  emit_c_getters(file, p);
  p.emit(R"(
    }  // extern "C"

  )");
  // The load function is the only non-static definition besides the exported functions and
  // getters; emit_initializer calls it by name.
  emit_file_load(file, p);
}

// The library's one load-time initializer: the interface files in the
// reverse of the package's listing order.
void emit_initializer(const Package& package, OutputSet& out) {
  const auto order = listing_order(package);
  std::string declarations, calls;
  // Declarations follow the listing order, while the calls run in reverse: files listed A, B, C
  // are completed as C, B, A.
  for (const auto* f : order) declarations += "TALVOREN_FASTRTPS_CPP_INTERNAL void " + file_load_function(*f) + "();\n";
  for (auto it = order.rbegin(); it != order.rend(); ++it) calls += file_load_function(**it) + "();\n";
  // The constructor attribute makes the compiler run this function when the library is loaded,
  // before the handles are first fetched through the getters.
  Printer p(out.file("typesupport_fastrtps_cpp/" + package.name + "/detail/load_time_initializer.cpp"));
  p.emit(R"(
    // Generated: the load-time initializer of $pkg$'s C++ CDR type support. It
    // stores the implementation identifier into every handle and the request and
    // response handles into every service record, walking the interface files in
    // the reverse of the package's listing order.
    #include "typesupport_fastrtps_cpp/cdr_members.hpp"

    $declarations$
    __attribute__((constructor))
    static void $pkg$__rosidl_typesupport_fastrtps_cpp__load()
    {
      $calls$
    }
  )", {{"pkg", package.name}, {"declarations", declarations}, {"calls", calls}});
}

}  // namespace

// Each file gets its header and its source; the one initializer is written after the loop because
// it declares and calls every file's load function.
void emit_typesupport_fastrtps_cpp(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) {
    emit_header(universe, file, out);
    emit_source(universe, file, out);
  }
  emit_initializer(package, out);
}

}  // namespace codegen
