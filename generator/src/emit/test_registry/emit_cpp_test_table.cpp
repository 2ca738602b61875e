// Emits, for the C++ CDR test suites, a table of every structure of a
// package with its C++ message class: create and destroy an object, copy
// the content of the C structure into it (so that a C structure filled by
// the C test fill and the C++ object holding the same values can be compared
// through their encodings), its exported C++ CDR functions, and its copy
// assignment and comparison operators.
#include "emit/common/c_names.hpp"
#include "emit/common/cpp_names.hpp"
#include "emit/common/printer.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

std::string header_name(const Package& package) { return package.name + "__cpp_test_table.hpp"; }

std::string copy_member(const Field& f) {
  const char* helper = f.cardinality == Cardinality::Single  ? "test_copy_from_c"
                       : f.cardinality == Cardinality::Array ? "test_copy_array_from_c"
                                                             : "test_copy_sequence_from_c";
  return render("$helper$(from.$name$, to.$name$);\n", {{"helper", helper}, {"name", f.name}});
}

}  // namespace

void emit_cpp_test_table(const Universe& universe, const Package& package, OutputSet& out) {
  (void)universe;
  std::string declarations, copies, entries, includes;
  for (const auto& file : package.files)
    includes += render(R"(
      #include "$pkg$/$kind$/detail/$snake$__rosidl_typesupport_fastrtps_cpp.hpp"
      #include "$c$"
    )",
                       {{"pkg", file.package}, {"kind", file.kind}, {"snake", file.snake_name()},
                        {"c", c_struct_header(file)}});
  for (const auto& dep : package.dependencies) includes += "#include \"" + dep + "__cpp_test_table.hpp\"\n";
  for (const auto* s : package.structures()) {
    const Vars vars = {{"c", s->c_name()}, {"cls", cpp_class(*s)}};
    declarations += render("void test_copy_from_c(const $c$ & from, $cls$ & to);\n", vars);
    std::string members;
    for (const auto& f : s->fields) members += copy_member(f);
    copies += render(R"(
      void test_copy_from_c(const $c$ & from, $cls$ & to)
      {
        $members$
      }

    )", {{"c", s->c_name()}, {"cls", cpp_class(*s)}, {"members", members}});
    entries += render(R"(
      {
        "$c$",
        test_create<$cls$>, test_destroy<$cls$>, test_copy<$c$, $cls$>,
        [](const void * m, eprosima::fastcdr::Cdr & cdr) {
          return $ns$::cdr_serialize(*static_cast<const $cls$ *>(m), cdr);
        },
        [](eprosima::fastcdr::Cdr & cdr, void * m) {
          return $ns$::cdr_deserialize(cdr, *static_cast<$cls$ *>(m));
        },
        [](const void * m, size_t current_alignment) {
          return $ns$::get_serialized_size(*static_cast<const $cls$ *>(m), current_alignment);
        },
        $ns$::max_serialized_size_$name$,
        rosidl_typesupport_fastrtps_cpp::get_message_type_support_handle<$cls$>,
        test_assign<$cls$>, test_equal<$cls$>, test_not_equal<$cls$>,
      },
    )", {{"c", s->c_name()}, {"cls", cpp_class(*s)}, {"ns", s->package + "::" + s->kind + "::typesupport_fastrtps_cpp"},
         {"name", s->name}});
  }

  const std::string header = header_name(package);
  Printer h(out.file("cpp_test_table/" + header));
  h.emit(R"(
    // Generated: copies from the C structures of $pkg$ into its C++ classes, for tests.
    #pragma once

    #include "test_support/cpp_registry.hpp"
    $includes$
    $declarations$
    extern const cpp_test_structure_entry $pkg$__cpp_test_table[];
    extern const size_t $pkg$__cpp_test_table_size;
  )", {{"pkg", package.name}, {"includes", includes}, {"declarations", declarations}});

  Printer c(out.file("cpp_test_table/" + package.name + "__cpp_test_table.cpp"));
  c.emit(R"(
    // Generated: the table of every structure of $pkg$ with its C++ class, for tests.
    #include "$header$"

    $copies$
    const cpp_test_structure_entry $pkg$__cpp_test_table[] = {
      $entries$
    };

    const size_t $pkg$__cpp_test_table_size =
      sizeof($pkg$__cpp_test_table) / sizeof($pkg$__cpp_test_table[0]);
  )", {{"pkg", package.name}, {"header", header}, {"copies", copies}, {"entries", entries}});
}

}  // namespace codegen
