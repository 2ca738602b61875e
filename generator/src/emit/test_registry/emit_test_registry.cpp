// Emits, for the test suites, one table of every structure of a package
// (its name, size and twelve functions) and two fill functions per structure
// that set every member to non-trivial content derived from a seed, so
// that tests can sweep all structures from one table: `test_fill_with__`
// takes the pass's choice of sequence lengths (empty ones included), and
// `test_fill__` fills with one to three elements per sequence.
#include <sstream>

#include "emit/common/c_header.hpp"
#include "emit/common/c_names.hpp"
#include "emit/common/printer.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

// Both names come from the structure's C name alone. The header declarations, the fill
// definitions, the nested calls in fill_element and the registry entries therefore agree without
// sharing any state.
std::string fill_name(const std::string& c_name) { return "test_fill__" + c_name; }
std::string fill_with_name(const std::string& c_name) { return "test_fill_with__" + c_name; }

// The statements that fill one element at `lvalue`, with seed expression
// `seed`, by the element's kind.
std::string fill_element(const TypeRef& type, const std::string& lvalue, const std::string& seed) {
  // A nested element is filled by the nested type's own fill_with function, which gets the same
  // `lengths`. The pass's choice of sequence lengths thus reaches every depth, and a false return
  // ends the outer fill at once.
  Vars vars = {{"lvalue", lvalue}, {"seed", seed}};
  if (type.is_nested) {
    vars["fill_with"] = fill_with_name(c_element_type(type));
    return render(R"(
      if (!$fill_with$(&$lvalue$, $seed$, lengths)) {
        return false;
      })", vars);
  }
  switch (type.primitive) {
    case Primitive::Bool:
      return render("$lvalue$ = test_fill_bool($seed$, lengths);", vars);
    case Primitive::Float32:
      // The modulo keeps the value small: seed 1003 gives 3 * 0.5 - 17.25 = -15.75, and every
      // result lies between -17.25 and 482.25.
      return render("$lvalue$ = (float)($seed$ % 1000u) * 0.5f - 17.25f;", vars);
    case Primitive::Float64:
      // For example, seed 8 gives 8 * 0.125 - 1000.5 = -999.5.
      return render("$lvalue$ = (double)($seed$) * 0.125 - 1000.5;", vars);
    case Primitive::String:
      return render(R"(
        if (!test_fill_string(&$lvalue$, $seed$)) {
          return false;
        })", vars);
    default:
      vars["c_type"] = primitive_c_type(type.primitive);
      // Integer members take the seed multiplied and offset in unsigned arithmetic, then truncated
      // by the cast to the member's own C type; seed 0 gives 1.
      return render("$lvalue$ = ($c_type$)($seed$ * 2654435761u + 1u);", vars);
  }
}

// The statements that fill one member, by its cardinality.
std::string fill_member(const Field& f, const std::string& seed) {
  // The generated function's parameter is named msg, so every member is reached through it, and a
  // Single member is filled in place with the member's own seed.
  const std::string m = "msg->" + f.name;
  if (f.cardinality == Cardinality::Single) return fill_element(f.type, m, seed);
  // Element i of a fixed array gets seed * 3 + i, so neighbouring elements differ: with seed
  // expression (seed + 7919u), element 2 gets (seed + 7919u) * 3u + 2. A sequence is first
  // released and then re-created with the length test_fill_length picks, and a failed init returns
  // false.
  if (f.cardinality == Cardinality::Array) {
    return render(R"(
      for (uint32_t i = 0; i < $n$; ++i) {
        $element$
      })", {{"n", std::to_string(f.array_size)}, {"element", fill_element(f.type, m + "[i]", seed + " * 3u + i")}});
  }
  // as many elements as the pass asks for, varying with the seed
  return render(R"(
    {
      const size_t n = test_fill_length($seed$, lengths);
      $sequence$__fini(&$m$);
      if (!$sequence$__init(&$m$, n)) {
        return false;
      }
      for (uint32_t i = 0; i < n; ++i) {
        $element$
      }
    })", {{"seed", seed},
          {"m", m},
          {"sequence", c_sequence_type(f.type)},
          {"element", fill_element(f.type, m + ".data[i]", seed + " * 3u + i")}});
}

// Member k, counting from 1, gets seed + k * 7919, so the first member uses seed + 7919 and the
// second seed + 15838. The (void) casts keep a structure without members from leaving seed and
// lengths unused.
void emit_fill(const Structure& s, Printer& p) {
  std::vector<std::string> members;
  int index = 0;
  for (const auto& f : s.fields) {
    ++index;
    members.push_back(fill_member(f, "(seed + " + std::to_string(index * 7919) + "u)"));
  }
  p.emit(R"(
    bool $fill_with$($t$ * msg, uint32_t seed, test_fill_lengths lengths)
    {
      $members$
      (void)seed;
      (void)lengths;
      return true;
    }

    bool $fill$($t$ * msg, uint32_t seed)
    {
      return $fill_with$(msg, seed, TEST_FILL_ONE_TO_THREE);
    }

  )", {{"t", s.c_name()},
       {"fill", fill_name(s.c_name())},
       {"fill_with", fill_with_name(s.c_name())},
       {"members", join(members, "\n")}});
}

// The table entry of one structure: names, size, flags and functions.
std::string registry_entry(const Structure& s) {
  // all_primitive stays true only if field_has_functions holds for no member, so a structure
  // without members counts as all primitive.
  bool all_primitive = true;
  for (const auto& f : s.fields)
    if (field_has_functions(f)) all_primitive = false;
  // The initializer is positional, so its values must stay in the order of the entry type's
  // fields. Each function is cast to the table's generic pointer type so that one array can hold
  // every structure.
  return render(R"(
    {
      "$t$", "$kind$", "$name$", "$file$", sizeof($t$), $all_primitive$, $placeholder$,
      (test_init_fn)$t$__init, (test_fini_fn)$t$__fini,
      (test_create_fn)$t$__create, (test_fini_fn)$t$__destroy,
      (test_are_equal_fn)$t$__are_equal, (test_copy_fn)$t$__copy,
      (test_seq_init_fn)$t$__Sequence__init, (test_fini_fn)$t$__Sequence__fini,
      (test_seq_create_fn)$t$__Sequence__create, (test_fini_fn)$t$__Sequence__destroy,
      (test_are_equal_fn)$t$__Sequence__are_equal, (test_copy_fn)$t$__Sequence__copy,
      (test_fill_fn)$fill$,
      (test_fill_with_fn)$fill_with$,
    },)", {{"t", s.c_name()},
           {"kind", s.kind},
           {"name", s.name},
           {"file", s.file->snake_name()},
           {"all_primitive", all_primitive ? "true" : "false"},
           {"placeholder", s.has_placeholder ? "true" : "false"},
           {"fill", fill_name(s.c_name())},
           {"fill_with", fill_with_name(s.c_name())}});
}

}  // namespace

// The header is written first and declares both fill functions of every structure; the source that
// includes it follows. The universe argument is unused.
void emit_test_registry(const Universe& universe, const Package& package, OutputSet& out) {
  (void)universe;
  {
    std::vector<std::string> includes = {"<stdbool.h>", "<stdint.h>", "\"test_support/registry.h\""};
    for (const auto& f : package.files) includes.push_back("\"" + c_umbrella_header(f) + "\"");
    std::ostringstream declarations;
    {
      Printer p(declarations);
      for (const auto* s : package.structures()) {
        p.emit(R"(
          bool $fill$($t$ * msg, uint32_t seed);
          bool $fill_with$($t$ * msg, uint32_t seed, test_fill_lengths lengths);
        )", {{"t", s->c_name()}, {"fill", fill_name(s->c_name())}, {"fill_with", fill_with_name(s->c_name())}});
      }
    }
    write_c_header(out, "test_registry", package.name + "__test_fill.h",
                   "Generated: fill functions of every structure of " + package.name + ", for tests.", includes,
                   declarations.str());
  }
  std::vector<std::string> dependency_includes, entries;
  // Each dependency's fill header declares the fill_with functions that nested members of that
  // package's types call.
  for (const auto& dep : package.dependencies) dependency_includes.push_back("#include \"" + dep + "__test_fill.h\"");
  for (const auto* s : package.structures()) entries.push_back(registry_entry(*s));

  Printer p(out.file("test_registry/" + package.name + "__test_registry.c"));
  p.emit(R"(
    // Generated: the table of every structure of $package$, for tests.
    #include "$package$__test_fill.h"
    $dependency_includes$
    #include "test_support/registry.h"
    #include "rosidl_runtime_c/string_functions.h"
    #include "rosidl_runtime_c/primitives_sequence_functions.h"

  )", {{"package", package.name}, {"dependency_includes", join(dependency_includes, "\n")}});
  // Fill definitions precede the table because each entry takes their addresses. The size constant
  // is computed from the array itself, so it always matches the entry count.
  for (const auto* s : package.structures()) emit_fill(*s, p);
  p.emit(R"(
    const test_structure_entry $package$__test_registry[] = {
      $entries$
    };

    const size_t $package$__test_registry_size =
      sizeof($package$__test_registry) / sizeof($package$__test_registry[0]);
  )", {{"package", package.name}, {"entries", join(entries, "\n")}});
}

}  // namespace codegen
