// Emits the C CDR type support of one package (typesupport_fastrtps_c/):
// per interface file a header with the exported functions and a C++ source
// with, per structure, the CDR serializer and deserializer, the serialized
// and maximum size functions, the CDR callbacks record, the message handle
// and its getter, and per service type the service callbacks record, the
// service handle and its getter; per package the load-time initializer that
// completes the handles and the service records.
//
// What each kind of member needs (primitive, string, nested message, fixed
// array, sequence) is decided here once; the string, count and failure-text
// handling lives in the hand-written runtime/typesupport_fastrtps_c helper.
#include <set>
#include <sstream>

#include "emit/common/c_names.hpp"
#include "emit/common/file_names.hpp"
#include "emit/common/cdr_wire.hpp"
#include "emit/common/listing_order.hpp"
#include "emit/common/printer.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

// Every exported getter is one of these prefixes followed by a C name, for example the message
// prefix followed by pkg__msg__Point. The header, the source, the nested callbacks lookups and the
// service load code all build names this way, so they link to each other.
const char* const kMessageGetterPrefix = "rosidl_typesupport_fastrtps_c__get_message_type_support_handle__";
const char* const kServiceGetterPrefix = "rosidl_typesupport_fastrtps_c__get_service_type_support_handle__";

std::string message_getter(const std::string& c_name) { return kMessageGetterPrefix + c_name; }
// Nested members use the C name of their element type, so a single nested member and a sequence of
// the same type call the same getter.
std::string message_getter(const TypeRef& type) { return message_getter(c_element_type(type)); }
std::string size_function(const std::string& c_name) { return "get_serialized_size_" + c_name; }
std::string max_size_function(const std::string& c_name) { return "max_serialized_size_" + c_name; }
// The parts are joined with double underscores: package pkg, kind srv and service AddTwo give
// pkg__srv__AddTwo, which the service getter appends to its prefix.
std::string service_c_name(const InterfaceFile& file, const Service& service) {
  return file.package + "__" + file.kind + "__" + service.name;
}
std::string service_getter(const InterfaceFile& file, const Service& service) {
  return kServiceGetterPrefix + service_c_name(file, service);
}
// Hidden function of each source that completes its handles at load time.
std::string file_load_function(const InterfaceFile& file) {
  // The name carries package, kind and snake name, so it differs per interface file. The file's
  // source defines it, and the package initializer declares and calls it by the same name.
  return file.package + "__" + file.kind + "__" + file.snake_name() + "__fastrtps_c_load";
}

std::string header_path(const InterfaceFile& file) { return detail_path(file, "__rosidl_typesupport_fastrtps_c.h"); }
std::string source_path(const InterfaceFile& file) { return detail_path(file, "__type_support_c.cpp"); }

// ---------------------------------------------------------------------------
// Serializer

std::string write_primitive(Primitive p, const std::string& value) {
  // a boolean goes out as 1 or 0 whatever byte the member holds
  if (p == Primitive::Bool) return render("talvoren_fastrtps_c::write_bool(cdr, $value$);", {{"value", value}});
  // A primitive that travels as is goes out directly; any other is first converted to its CDR
  // type, which serialize then writes.
  if (travels_as_is(p)) return render("cdr.serialize($value$);", {{"value", value}});
  return render("cdr.serialize(static_cast<$cdr_type$>($value$));", {{"cdr_type", cdr_type(p)}, {"value", value}});
}

// An array goes out in one call, except a boolean array, which the helper writes element by
// element. Types that do not travel as is are reinterpreted as arrays of their CDR type.
std::string write_primitive_array(Primitive p, const std::string& data, const std::string& count) {
  const Vars vars = {{"data", data}, {"count", count}, {"cdr_type", cdr_type(p)}};
  if (p == Primitive::Bool) return render("talvoren_fastrtps_c::write_bool_array(cdr, $data$, $count$);", vars);
  if (travels_as_is(p)) return render("cdr.serializeArray($data$, $count$);", vars);
  return render("cdr.serializeArray(reinterpret_cast<const $cdr_type$ *>($data$), $count$);", vars);
}

// Each member is written by cardinality, then by element kind: a nested type through the callbacks
// record its getter returns, a string through write_string, a primitive inline. Any failure makes
// the generated serializer return false at once, so later members are not written.
std::string serialize_member(const Field& f) {
  const Vars vars = {{"m", "ros_message->" + f.name},
                     {"n", std::to_string(f.array_size)},
                     {"getter", f.type.is_nested ? message_getter(f.type) : ""}};
  if (f.cardinality == Cardinality::Single) {
    if (f.type.is_nested) {
      return render(R"(
        if (!talvoren_fastrtps_c::callbacks_of($getter$())->cdr_serialize(&$m$, cdr)) {
          return false;
        })", vars);
    }
    if (f.type.is_string()) {
      return render(R"(
        if (!talvoren_fastrtps_c::write_string(cdr, $m$)) {
          return false;
        })", vars);
    }
    return write_primitive(f.type.primitive, vars.at("m"));
  }
  if (f.cardinality == Cardinality::Array) {
    // a fixed-size array travels as its elements alone, without a count
    if (f.type.is_nested) {
      // The nested callbacks record is fetched once, before the loop, and reused for each of the n
      // elements.
      return render(R"(
        {
          const message_type_support_callbacks_t * callbacks = talvoren_fastrtps_c::callbacks_of($getter$());
          for (size_t i = 0; i < $n$; ++i) {
            if (!callbacks->cdr_serialize(&$m$[i], cdr)) {
              return false;
            }
          }
        })", vars);
    }
    // Strings have no fixed width, so each element is written separately, and a failure stops at
    // that element.
    if (f.type.is_string()) {
      return render(R"(
        for (size_t i = 0; i < $n$; ++i) {
          if (!talvoren_fastrtps_c::write_string(cdr, $m$[i])) {
            return false;
          }
        })", vars);
    }
    return write_primitive_array(f.type.primitive, vars.at("m"), vars.at("n"));
  }
  // A nested sequence writes its size as the count first, then each element through the one
  // callbacks record.
  if (f.type.is_nested) {
    return render(R"(
      {
        const message_type_support_callbacks_t * callbacks = talvoren_fastrtps_c::callbacks_of($getter$());
        talvoren_fastrtps_c::write_count(cdr, $m$.size);
        for (size_t i = 0; i < $m$.size; ++i) {
          if (!callbacks->cdr_serialize(&$m$.data[i], cdr)) {
            return false;
          }
        }
      })", vars);
  }
  // A string sequence, count included, is written by one helper call.
  if (f.type.is_string()) {
    return render(R"(
      if (!talvoren_fastrtps_c::write_string_sequence(cdr, $m$)) {
        return false;
      })", vars);
  }
  // A primitive sequence writes its count, then its data as one array of size elements, which may
  // be zero.
  return render(R"(
    talvoren_fastrtps_c::write_count(cdr, $m$.size);
    $elements$)", {{"m", vars.at("m")},
                   {"elements", write_primitive_array(f.type.primitive, vars.at("m") + ".data",
                                                      vars.at("m") + ".size")}});
}

// One member's part of a function: the member's name and kind, then its code.
std::string commented(const Field& f, const std::string& code) {
  // Each member's code is prefixed with a line naming the member and its kind, so the generated
  // functions read member by member.
  return render(R"(
    // $name$: $kind$
    $code$)", {{"name", f.name}, {"kind", kind_comment(f)}, {"code", code}});
}

// Members are written in declaration order, which is the wire order the deserializer must repeat.
// A null message is reported and fails before anything is written.
void emit_serialize(const Structure& s, Printer& p) {
  std::vector<std::string> members;
  for (const auto& f : s.fields) members.push_back(commented(f, serialize_member(f)));
  p.emit(R"(
    static bool _$name$__cdr_serialize(const void * untyped_ros_message, eprosima::fastcdr::Cdr & cdr)
    {
      if (!untyped_ros_message) {
        talvoren_fastrtps_c::report("ros message handle is null\n");
        return false;
      }
      const $t$ * ros_message = static_cast<const $t$ *>(untyped_ros_message);

      $members$
      return true;
    }

  )", {{"name", s.name}, {"t", s.c_name()}, {"members", join(members, "\n")}});
}

// ---------------------------------------------------------------------------
// Deserializer

std::string read_primitive(Primitive p, const std::string& lvalue) {
  // Reads mirror write_primitive: as-is types are read in place, others through the member
  // reinterpreted as its CDR type.
  const Vars vars = {{"lvalue", lvalue}, {"cdr_type", cdr_type(p)}};
  if (p == Primitive::Bool) return render("$lvalue$ = talvoren_fastrtps_c::read_bool(cdr);", vars);
  if (travels_as_is(p)) return render("cdr.deserialize($lvalue$);", vars);
  return render("cdr.deserialize(reinterpret_cast<$cdr_type$ &>($lvalue$));", vars);
}

std::string read_primitive_array(Primitive p, const std::string& data, const std::string& count) {
  const Vars vars = {{"data", data}, {"count", count}, {"cdr_type", cdr_type(p)}};
  if (p == Primitive::Bool) {
    // one byte at a time, so that every element becomes exactly true or false
    return render(R"(
      for (size_t i = 0; i < $count$; ++i) {
        $data$[i] = talvoren_fastrtps_c::read_bool(cdr);
      })", vars);
  }
  // Non-boolean arrays are read in one call, either directly or reinterpreted as arrays of the CDR
  // type.
  if (travels_as_is(p)) return render("cdr.deserializeArray($data$, $count$);", vars);
  return render("cdr.deserializeArray(reinterpret_cast<$cdr_type$ *>($data$), $count$);", vars);
}

// The result is a C string literal, quotes and escaped newline included, for pasting into
// generated code. For field label, the generated code gets "failed to assign string into field
// 'label'\n".
std::string assign_failure_text(const Field& f) {
  return "\"failed to assign string into field '" + f.name + "'\\n\"";
}

// This takes the same cardinality and kind branches, in the same member order as serialize_member,
// so a stream written by one is read back by the other. Each read failure returns false at once.
std::string deserialize_member(const Universe& u, const Field& f) {
  const std::string m = "ros_message->" + f.name;
  const Vars vars = {{"m", m},
                     {"name", f.name},
                     {"n", std::to_string(f.array_size)},
                     {"getter", f.type.is_nested ? message_getter(f.type) : ""},
                     {"failure_text", assign_failure_text(f)}};
  if (f.cardinality == Cardinality::Single) {
    // A single nested member is read in place through the nested type's callbacks, so the nested
    // deserializer handles its members.
    if (f.type.is_nested) {
      return render(R"(
        if (!talvoren_fastrtps_c::callbacks_of($getter$())->cdr_deserialize(cdr, &$m$)) {
          return false;
        })", vars);
    }
    // A failed string read passes the member's failure text to the helper, and the generated
    // deserializer returns false.
    if (f.type.is_string()) {
      return render(R"(
        if (!talvoren_fastrtps_c::read_string(cdr, $m$, $failure_text$)) {
          return false;
        })", vars);
    }
    return read_primitive(f.type.primitive, m);
  }
  if (f.cardinality == Cardinality::Array) {
    if (f.type.is_nested) {
      return render(R"(
        {
          const message_type_support_callbacks_t * callbacks = talvoren_fastrtps_c::callbacks_of($getter$());
          for (size_t i = 0; i < $n$; ++i) {
            if (!callbacks->cdr_deserialize(cdr, &$m$[i])) {
              return false;
            }
          }
        })", vars);
    }
    if (f.type.is_string()) {
      return render(R"(
        for (size_t i = 0; i < $n$; ++i) {
          if (!talvoren_fastrtps_c::read_string(cdr, $m$[i], $failure_text$)) {
            return false;
          }
        })", vars);
    }
    return read_primitive_array(f.type.primitive, m, vars.at("n"));
  }
  // Sequence: the old elements are released and exactly `count` new ones
  // are created, once the stream is known to hold that many.
  std::string callbacks, elements;
  // A nested sequence fetches its callbacks record before the count is read; the element loop then
  // uses it for all count elements.
  if (f.type.is_nested) {
    callbacks = render(
        "const message_type_support_callbacks_t * callbacks = talvoren_fastrtps_c::callbacks_of($getter$());",
        vars);
    elements = render(R"(
      for (uint32_t i = 0; i < count; ++i) {
        if (!callbacks->cdr_deserialize(cdr, &$m$.data[i])) {
          return false;
        }
      })", vars);
  } else if (f.type.is_string()) {
    elements = render(R"(
      for (uint32_t i = 0; i < count; ++i) {
        if (!talvoren_fastrtps_c::read_string(cdr, $m$.data[i], $failure_text$)) {
          return false;
        }
      })", vars);
  } else {
    // Primitive elements are read as one array of count elements into the freshly initialised
    // data.
    elements = read_primitive_array(f.type.primitive, m + ".data", "count");
  }
  // read_count is given the smallest wire size of one element, as min_wire_size computes it for
  // this type. Old data is finalised only when data is non-null, init then creates exactly count
  // elements, and an init failure is reported with the field's name.
  return render(R"(
    {
      $callbacks$
      const uint32_t count = talvoren_fastrtps_c::read_count(cdr, $min_size$);
      if ($m$.data) {
        $sequence$__fini(&$m$);
      }
      if (!$sequence$__init(&$m$, count)) {
        talvoren_fastrtps_c::report("failed to create array for field '$name$'");
        return false;
      }
      $elements$
    })", {{"m", m},
          {"name", f.name},
          {"callbacks", callbacks},
          {"min_size", std::to_string(min_wire_size(u, f.type))},
          {"sequence", c_sequence_type(f.type)},
          {"elements", elements}});
}

// Members are read in the serializer's order. Sequence members with non-null data are finalised
// before being re-created, so the target message must hold initialised members.
void emit_deserialize(const Universe& u, const Structure& s, Printer& p) {
  std::vector<std::string> members;
  for (const auto& f : s.fields) members.push_back(commented(f, deserialize_member(u, f)));
  p.emit(R"(
    static bool _$name$__cdr_deserialize(eprosima::fastcdr::Cdr & cdr, void * untyped_ros_message)
    {
      if (!untyped_ros_message) {
        talvoren_fastrtps_c::report("ros message handle is null\n");
        return false;
      }
      $t$ * ros_message = static_cast<$t$ *>(untyped_ros_message);

      $members$
      return true;
    }

  )", {{"name", s.name}, {"t", s.c_name()}, {"members", join(members, "\n")}});
}

// ---------------------------------------------------------------------------
// Serialized size

std::string pad(const std::string& width) { return "talvoren_fastrtps_c::padding(current_alignment, " + width + ")"; }

// Whether the size of the member depends on the message (and so the size
// function reads the message).
bool size_reads_message(const Field& f) {
  // Only sequences, nested types and strings vary in size. A structure whose members are all fixed
  // primitives or primitive arrays gets a size function that ignores the message.
  return f.cardinality == Cardinality::Sequence || f.type.is_nested || f.type.is_string();
}

// current_alignment is the running stream offset: each member adds its padding and its bytes, and
// the function returns the offset reached minus the start. A string adds a 4-byte length, its
// characters and a terminator, for example 4 + 5 + 1 = 10 bytes for "hello", plus padding to 4.
std::string size_member(const Field& f) {
  const std::string m = "ros_message->" + f.name;
  const bool array = f.cardinality == Cardinality::Array;
  // w is the primitive width in bytes; it stays empty for nested and string members, whose
  // branches never use it.
  const std::string w = f.type.is_nested || f.type.is_string() ? "" : std::to_string(primitive_size(f.type.primitive));
  const Vars vars = {{"m", m},
                     {"pad4", pad("4")},
                     {"pad", pad(w)},
                     {"w", w},
                     {"count", array ? std::to_string(f.array_size) : m + ".size"},
                     {"element", array ? m + "[i]" : m + ".data[i]"},
                     {"size_function", f.type.is_nested ? size_function(c_element_type(f.type)) : ""}};
  if (f.cardinality == Cardinality::Single) {
    // A nested member's own size function starts at the current offset, so its internal padding
    // follows the real position, and it returns only its own bytes.
    if (f.type.is_nested) return render("current_alignment += $size_function$(&$m$, current_alignment);", vars);
    if (f.type.is_string()) return render("current_alignment += $pad4$ + 4 + $m$.size + 1;", vars);
    // For example, a float64 adds its padding plus 8.
    return render("current_alignment += $pad$ + $w$;", vars);
  }
  std::string elements;
  if (f.type.is_nested) {
    elements = render(R"(
      for (size_t i = 0; i < $count$; ++i) {
        current_alignment += $size_function$(&$element$, current_alignment);
      })", vars);
  } else if (f.type.is_string()) {
    elements = render(R"(
      for (size_t i = 0; i < $count$; ++i) {
        current_alignment += $pad4$ + 4 + $element$.size + 1;
      })", vars);
  } else {
    // the elements' alignment counts even when there are none
    elements = render("current_alignment += $pad$ + $count$ * $w$;", vars);
  }
  // A fixed array has no count on the wire, so only its elements are sized. A sequence first adds
  // a 4-byte count padded to 4, then its elements.
  if (array) return elements;
  return render(R"(
    current_alignment += $pad4$ + 4;
    $elements$)", {{"pad4", pad("4")}, {"elements", elements}});
}

// reads_message becomes true if any member's size depends on the message. That flag decides
// whether the generated function casts its argument or marks it unused.
void emit_size_function(const Structure& s, Printer& p) {
  const std::string t = s.c_name();
  std::vector<std::string> members;
  bool reads_message = false;
  for (const auto& f : s.fields) {
    members.push_back(commented(f, size_member(f)));
    reads_message = reads_message || size_reads_message(f);
  }
  p.emit(R"(
    size_t $size_function$(const void * untyped_ros_message, size_t current_alignment)
    {
      $message$
      const size_t initial_alignment = current_alignment;

      $members$

      return current_alignment - initial_alignment;
    }

  )", {{"size_function", size_function(t)},
       {"message", reads_message
                       ? render("const $t$ * ros_message = static_cast<const $t$ *>(untyped_ros_message);", {{"t", t}})
                       : "(void)untyped_ros_message;  // every member has a fixed size"},
       {"members", join(members, "\n")}});
}

// ---------------------------------------------------------------------------
// Maximum serialized size

std::string max_nested_call(const Field& f) {
  // The nested max-size function reports its own flags, which are ANDed into the caller's, so one
  // unbounded or non-plain member makes the whole structure so. inner_size is left for the caller
  // to record as the member's size.
  return render(R"(
    bool inner_full_bounded = true;
    bool inner_is_plain = true;
    const size_t inner_size = $max_size_function$(inner_full_bounded, inner_is_plain, current_alignment);
    current_alignment += inner_size;
    full_bounded = full_bounded && inner_full_bounded;
    is_plain = is_plain && inner_is_plain;)", {{"max_size_function", max_size_function(c_element_type(f.type))}});
}

// Adds the member's largest encoding to current_alignment and records in last_member_size how many
// of those bytes belong to the member. The plain check uses that value when the member turns out
// to be the last.
std::string max_member(const Field& f) {
  const bool primitive = !f.type.is_nested && !f.type.is_string();
  const std::string w = primitive ? std::to_string(primitive_size(f.type.primitive)) : "";
  // Any sequence makes the structure neither bounded nor plain; only its count and, for
  // primitives, the alignment of its elements are added.
  if (f.cardinality == Cardinality::Sequence) {
    // counted as empty; the elements' maximum is never visited
    return render(R"(
      full_bounded = false;
      is_plain = false;
      current_alignment += $pad4$ + 4;
      $element_padding$
      last_member_size = 0;)",
                  {{"pad4", pad("4")}, {"element_padding", primitive ? "current_alignment += " + pad(w) + ";" : ""}});
  }
  // A single member is sized as an array of one so both share the code below: float64[36] gives
  // bytes "36 * 8", and a single float64 gives "8".
  const std::size_t n = f.cardinality == Cardinality::Array ? f.array_size : 1;
  const Vars vars = {{"n", std::to_string(n)},
                     {"pad4", pad("4")},
                     {"pad", pad(w)},
                     {"bytes", n == 1 ? w : std::to_string(n) + " * " + w},
                     {"nested_call", f.type.is_nested ? max_nested_call(f) : ""}};
  if (f.type.is_nested) {
    if (n == 1) {
      return render(R"(
        {
          $nested_call$
          last_member_size = inner_size;
        })", vars);
    }
    // For a nested array, the nested max-size function is called once per element, each call
    // starting from the offset the previous one reached, and their sizes are summed into
    // last_member_size.
    return render(R"(
      last_member_size = 0;
      for (size_t i = 0; i < $n$; ++i) {
        $nested_call$
        last_member_size += inner_size;
      })", vars);
  }
  // A string has no bound, so only its 4-byte length and terminator are counted. last_member_size
  // is not updated because is_plain is already false, which skips the plain check.
  if (f.type.is_string()) {
    if (n == 1) {
      return render(R"(
        full_bounded = false;
        is_plain = false;
        current_alignment += $pad4$ + 4 + 1;)", vars);
    }
    return render(R"(
      full_bounded = false;
      is_plain = false;
      for (size_t i = 0; i < $n$; ++i) {
        current_alignment += $pad4$ + 4 + 1;
      })", vars);
  }
  return render(R"(
    current_alignment += $pad$ + $bytes$;
    last_member_size = $bytes$;)", vars);
}

// The flags start true, and members can only clear them. At the end, a plain structure must also
// have its C layout match the encoding: a last member of 8 bytes at offset 8 with max_size 16
// stays plain, while max_size 20 does not. fields.back() requires at least one member.
void emit_max_size_function(const Structure& s, Printer& p) {
  std::vector<std::string> members;
  for (const auto& f : s.fields) members.push_back(commented(f, max_member(f)));
  p.emit(R"(
    size_t $max_size_function$(bool & full_bounded, bool & is_plain, size_t current_alignment)
    {
      const size_t initial_alignment = current_alignment;
      size_t last_member_size = 0;
      full_bounded = true;
      is_plain = true;

      $members$

      const size_t max_size = current_alignment - initial_alignment;
      // plain only if the encoding ends where the C structure's last member ends
      if (is_plain) {
        is_plain = offsetof($t$, $last$) + last_member_size == max_size;
      }
      return max_size;
    }

  )", {{"max_size_function", max_size_function(s.c_name())},
       {"t", s.c_name()},
       {"last", s.fields.back().name},
       {"members", join(members, "\n")}});
}

// ---------------------------------------------------------------------------
// Callbacks, records, handles and getters

void emit_callbacks_and_handle(const Structure& s, Printer& p) {
  // The serialized size is measured from offset 0, and the max-size callback maps the flags to
  // bounds_info, plain taking precedence over bounded and bounded over unbounded. The callbacks
  // record names this structure's serializer and deserializer, which emit_source emits before it.
  // The handle has no identifier until the load function runs.
  const std::string t = s.c_name();
  p.emit(R"(
    static uint32_t _$name$__get_serialized_size(const void * untyped_ros_message)
    {
      const size_t size = $size_function$(untyped_ros_message, 0);
      // a size of 4 GiB or more does not fit the 32-bit result: report the
      // largest one rather than a wrapped, too small size
      return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    }

    static size_t _$name$__max_serialized_size(char & bounds_info)
    {
      bool full_bounded = true;
      bool is_plain = true;
      const size_t max_size = $max_size_function$(full_bounded, is_plain, 0);
      bounds_info = is_plain ? ROSIDL_TYPESUPPORT_FASTRTPS_PLAIN_TYPE :
        full_bounded ? ROSIDL_TYPESUPPORT_FASTRTPS_BOUNDED_TYPE : ROSIDL_TYPESUPPORT_FASTRTPS_UNBOUNDED_TYPE;
      return max_size;
    }

    static const message_type_support_callbacks_t _$name$__callbacks = {
      "$package$::$kind$",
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

    const rosidl_message_type_support_t * $getter$(void)
    {
      return &_$name$__handle;
    }

  )", {{"name", s.name},
       {"package", s.package},
       {"kind", s.kind},
       {"size_function", size_function(t)},
       {"max_size_function", max_size_function(t)},
       {"getter", message_getter(t)}});
}

// The callbacks record is left non-const, with null request and response members, so the file's
// load function can fill them in; the service handle likewise waits for its identifier.
void emit_service(const InterfaceFile& file, const Service& service, Printer& p) {
  p.emit(R"(
    // service $name$

    // the request and response handles and the identifier are stored at load time
    static service_type_support_callbacks_t _$name$__service_callbacks = {
      "$package$::$kind$",
      "$name$",
      nullptr,
      nullptr,
    };

    static rosidl_service_type_support_t _$name$__service_handle = {
      nullptr,
      &_$name$__service_callbacks,
      get_service_typesupport_handle_function,
    };

    const rosidl_service_type_support_t * $getter$(void)
    {
      return &_$name$__service_handle;
    }

  )", {{"name", service.name},
       {"package", file.package},
       {"kind", file.kind},
       {"getter", service_getter(file, service)}});
}

// Collects one store per structure, putting the identifier into its handle. Per service, it stores
// the request and response handles from their message getters plus the service handle's
// identifier. The stores run in structure order, then service order.
void emit_file_load(const InterfaceFile& file, Printer& p) {
  std::vector<std::string> stores;
  for (const auto& s : file.structures)
    stores.push_back("_" + s.name + "__handle.typesupport_identifier = rosidl_typesupport_fastrtps_c__identifier;");
  for (const auto& service : file.services) {
    stores.push_back(render(R"(
      _$name$__service_callbacks.request_members_ = $request_getter$();
      _$name$__service_callbacks.response_members_ = $response_getter$();
      _$name$__service_handle.typesupport_identifier = rosidl_typesupport_fastrtps_c__identifier;)",
                            {{"name", service.name},
                             {"request_getter", message_getter(service.request->c_name())},
                             {"response_getter", message_getter(service.response->c_name())}}));
  }
  p.emit(R"(
    // Completes this file's handles and service records; called once by the
    // library's load-time initializer. The getters are called by their
    // exported names, so an interposed getter supplies the handle a record keeps.
    TALVOREN_FASTRTPS_C_INTERNAL void $load_function$(void)
    {
      $stores$
    }
  )", {{"load_function", file_load_function(file)}, {"stores", join(stores, "\n")}});
}

// ---------------------------------------------------------------------------
// Files


void emit_header(const InterfaceFile& file, OutputSet& out) {
  // The declarations are wrapped in extern "C" so the C++ source and other C++ callers link
  // against unmangled names. The service header is included only when the file has services.
  const std::string path = header_path(file);
  std::vector<std::string> declarations;
  for (const auto& s : file.structures) {
    const std::string t = s.c_name();
    declarations.push_back(render(R"(
      // $t$
      size_t $size_function$(const void * untyped_ros_message, size_t current_alignment);
      size_t $max_size_function$(bool & full_bounded, bool & is_plain, size_t current_alignment);
      const rosidl_message_type_support_t * $getter$(void);)",
                                  {{"t", t},
                                   {"size_function", size_function(t)},
                                   {"max_size_function", max_size_function(t)},
                                   {"getter", message_getter(t)}}));
  }
  for (const auto& service : file.services) {
    declarations.push_back(render(R"(
      // $name$
      const rosidl_service_type_support_t * $getter$(void);)",
                                  {{"name", service_c_name(file, service)}, {"getter", service_getter(file, service)}}));
  }
  Printer p(out.file("typesupport_fastrtps_c/" + path));
  p.emit(R"(
    // $banner$
    #ifndef $guard$
    #define $guard$

    #include <stddef.h>

    #include "rosidl_runtime_c/message_type_support_struct.h"
    $service_include$

    extern "C"
    {

    $declarations$
    }

    #endif  // $guard$
  )", {{"banner", generated_from(file) + ": the exported functions of its C CDR type support (C++ callers)."},
       {"guard", include_guard(path)},
       {"service_include",
        file.services.empty() ? "" : "#include \"rosidl_runtime_c/service_type_support_struct.h\""},
       {"declarations", join(declarations, "\n\n")}});
}

// The std::set removes duplicate include paths and sorts them, so a type nested many times is
// included once.
void emit_source(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  // headers of the nested types: their CDR functions, and the sequence
  // functions of sequence element types
  std::set<std::string> includes;
  bool primitive_sequences = false;
  bool strings = false;
  for (const auto& s : file.structures) {
    for (const auto& f : s.fields) {
      if (f.type.is_nested) {
        const InterfaceFile& nested_file = *u.nested(f.type).file;
        // Nested types of this same file need no include, since this source defines their
        // functions. Another file's types need its CDR header and, for sequences, its functions
        // header for __init and __fini.
        if (&nested_file != &file) {
          includes.insert(header_path(nested_file));
          if (f.cardinality == Cardinality::Sequence) includes.insert(c_functions_header(nested_file));
        }
      } else if (f.type.is_string()) {
        strings = true;
      } else if (f.cardinality == Cardinality::Sequence) {
        primitive_sequences = true;
      }
    }
  }
  // The string and primitive-sequence function headers are each added once if any member needs
  // them.
  if (strings) includes.insert("rosidl_runtime_c/string_functions.h");
  if (primitive_sequences) includes.insert("rosidl_runtime_c/primitives_sequence_functions.h");
  std::vector<std::string> include_lines;
  for (const auto& inc : includes) include_lines.push_back("#include \"" + inc + "\"");

  Printer p(out.file("typesupport_fastrtps_c/" + source_path(file)));
  p.emit(R"(
    // $banner$
    #include "$header$"

    #include <stddef.h>
    #include <stdint.h>

    #include "fastcdr/Cdr.h"
    #include "rosidl_typesupport_fastrtps_c/identifier.h"
    #include "rosidl_typesupport_fastrtps_cpp/message_type_support.h"
    $service_include$
    #include "typesupport_fastrtps_c/cdr_members.hpp"

    #include "$umbrella$"
    $includes$

  )", {{"banner", generated_from(file) + ": CDR serialization, sizes, callbacks records and handles of its C structures."},
       {"header", header_path(file)},
       {"service_include",
        file.services.empty() ? "" : "#include \"rosidl_typesupport_fastrtps_cpp/service_type_support.h\""},
       {"umbrella", c_umbrella_header(file)},
       {"includes", join(include_lines, "\n")}});

  // For each structure, the serializer and deserializer come before the callbacks record that
  // names them. The header included first declares every size, max-size and getter function, so
  // calls to nested types of the same file do not depend on the order here.
  for (const auto& s : file.structures) {
    p.emit(R"(
      // $t$

    )", {{"t", s.c_name()}});
    emit_serialize(s, p);
    emit_deserialize(u, s, p);
    emit_size_function(s, p);
    emit_max_size_function(s, p);
    emit_callbacks_and_handle(s, p);
  }
  for (const auto& service : file.services) emit_service(file, service, p);
  // The load function comes last because it refers to every handle and service record defined
  // above.
  emit_file_load(file, p);
}

// The library's one load-time initializer: the interface files in the
// reverse of the package's listing order.
void emit_initializer(const Package& package, OutputSet& out) {
  // Declarations follow the listing order, while the calls run in reverse, so the last listed
  // interface file is completed first.
  const auto order = listing_order(package);
  std::vector<std::string> declarations, calls;
  for (const auto* f : order)
    declarations.push_back("TALVOREN_FASTRTPS_C_INTERNAL void " + file_load_function(*f) + "(void);");
  for (auto it = order.rbegin(); it != order.rend(); ++it) calls.push_back(file_load_function(**it) + "();");
  // The initializer has its own source, and the constructor attribute makes it run when the
  // library is loaded.
  Printer p(out.file("typesupport_fastrtps_c/" + package.name + "/detail/load_time_initializer.cpp"));
  p.emit(R"(
    // Generated: the load-time initializer of $package$'s C CDR type support. It stores
    // the implementation identifier into every handle and the request and response
    // handles into every service record, walking the interface files in the reverse
    // of the package's listing order.
    #include "typesupport_fastrtps_c/cdr_members.hpp"

    $declarations$

    __attribute__((constructor))
    static void $package$__rosidl_typesupport_fastrtps_c__load(void)
    {
      $calls$
    }
  )", {{"package", package.name}, {"declarations", join(declarations, "\n")}, {"calls", join(calls, "\n")}});
}

}  // namespace

// Each interface file gets its header and source, then the package gets one initializer that calls
// every file's load function.
void emit_typesupport_fastrtps_c(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) {
    emit_header(file, out);
    emit_source(universe, file, out);
  }
  emit_initializer(package, out);
}

}  // namespace codegen
