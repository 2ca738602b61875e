// Emits the C message structures of one package: per interface file the
// structure header, the functions header, the umbrella header and the
// source with the twelve functions of every structure.
//
// Every function is written out in plain C per structure so that a reader
// can step through it; what each kind of member needs is decided here, once
// per family (primitive, string, nested message, array, sequence).
#include <set>
#include <sstream>

#include "emit/common/c_header.hpp"
#include "emit/common/c_names.hpp"
#include "emit/common/default_literal.hpp"
#include "emit/common/file_names.hpp"
#include "emit/common/printer.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

// The headers a structure header needs for its members' types.
std::set<std::string> struct_header_includes(const Universe& u, const InterfaceFile& file) {
  std::set<std::string> out;
  for (const auto& s : file.structures) {
    for (const auto& f : s.fields) {
      if (f.type.is_nested) {
        const InterfaceFile* nf = u.nested(f.type).file;
        if (nf != &file) out.insert(c_struct_header(*nf));
      } else if (f.type.is_string()) {
        out.insert("rosidl_runtime_c/string.h");
      } else if (f.cardinality == Cardinality::Sequence) {
        out.insert("rosidl_runtime_c/primitives_sequence.h");
      }
    }
  }
  return out;
}

// The headers the source needs for its members' functions.
std::set<std::string> source_includes(const Universe& u, const InterfaceFile& file) {
  std::set<std::string> out;
  for (const auto& s : file.structures) {
    for (const auto& f : s.fields) {
      if (f.type.is_nested) {
        const InterfaceFile* nf = u.nested(f.type).file;
        if (nf != &file) out.insert(c_functions_header(*nf));
      } else if (f.type.is_string()) {
        out.insert("rosidl_runtime_c/string_functions.h");
      } else if (f.cardinality == Cardinality::Sequence) {
        out.insert("rosidl_runtime_c/primitives_sequence_functions.h");
      }
    }
  }
  return out;
}


// ---------------------------------------------------------------------------
// Headers

void emit_struct_header(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  const std::string path = c_struct_header(file);
  std::vector<std::string> includes = {"<stdbool.h>", "<stddef.h>", "<stdint.h>"};
  for (const auto& inc : struct_header_includes(u, file)) includes.push_back("\"" + inc + "\"");
  std::ostringstream declarations;
  {
    Printer p(declarations);
    for (const auto& s : file.structures) {
      std::vector<std::string> members;
      for (const auto& f : s.fields) members.push_back(c_member_declaration(f));
      p.emit(R"(
        typedef struct $t$
        {
          $members$
        } $t$;

        typedef struct $t$__Sequence
        {
          $t$ * data;
          size_t size;
          size_t capacity;
        } $t$__Sequence;

      )", {{"t", s.c_name()}, {"members", join(members, "\n")}});
    }
  }
  write_c_header(out, "rosidl_generator_c", path, generated_from(file) + ": the C structures of this interface.", includes,
                 declarations.str());
}

void emit_functions_header(const InterfaceFile& file, OutputSet& out) {
  const std::string path = c_functions_header(file);
  std::ostringstream declarations;
  {
    Printer p(declarations);
    for (const auto& s : file.structures) {
      p.emit(R"(
        bool $t$__init($t$ * msg);
        void $t$__fini($t$ * msg);
        $t$ * $t$__create(void);
        void $t$__destroy($t$ * msg);
        bool $t$__are_equal(const $t$ * lhs, const $t$ * rhs);
        bool $t$__copy(const $t$ * input, $t$ * output);
        bool $t$__Sequence__init($t$__Sequence * array, size_t size);
        void $t$__Sequence__fini($t$__Sequence * array);
        $t$__Sequence * $t$__Sequence__create(size_t size);
        void $t$__Sequence__destroy($t$__Sequence * array);
        bool $t$__Sequence__are_equal(const $t$__Sequence * lhs, const $t$__Sequence * rhs);
        bool $t$__Sequence__copy(const $t$__Sequence * input, $t$__Sequence * output);

      )", {{"t", s.c_name()}});
    }
  }
  write_c_header(out, "rosidl_generator_c", path, generated_from(file) + ": the functions of its C structures.",
                 {"<stdbool.h>", "<stddef.h>", "\"" + c_struct_header(file) + "\""}, declarations.str());
}

void emit_umbrella_header(const InterfaceFile& file, OutputSet& out) {
  const std::string path = c_umbrella_header(file);
  Printer p(out.file("rosidl_generator_c/" + path));
  p.emit(R"(
    // $banner$
    #ifndef $guard$
    #define $guard$

    #include "$struct_header$"
    #include "$functions_header$"

    #endif  // $guard$
  )", {{"banner", generated_from(file) + ": its C structures and their functions."},
       {"guard", include_guard(path)},
       {"struct_header", c_struct_header(file)},
       {"functions_header", c_functions_header(file)}});
}

// ---------------------------------------------------------------------------
// Per member: the statements of one function for one member, by kind.

// "for (size_t i = 0; i < 36; ++i)" over a fixed array member.
std::string array_loop(const Field& f) {
  return "for (size_t i = 0; i < " + std::to_string(f.array_size) + "; ++i)";
}

// __init of one owning member; `on_failure` leaves the function.
std::string init_member(const Field& f, const std::string& on_failure) {
  if (f.cardinality == Cardinality::Array) {
    return render(R"(
      $loop$ {
        if (!$p$__init(&msg->$m$[i])) {
          while (i-- > 0) {
            $p$__fini(&msg->$m$[i]);
          }
          $on_failure$
        }
      })", {{"loop", array_loop(f)}, {"p", c_element_function_prefix(f.type)}, {"m", f.name},
            {"on_failure", on_failure}});
  }
  return render(R"(
    if (!$p$__init(&msg->$m$$size$)) {
      $on_failure$
    })", {{"p", c_member_function_prefix(f)}, {"m", f.name},
          {"size", f.cardinality == Cardinality::Sequence ? ", 0" : ""}, {"on_failure", on_failure}});
}

// __fini of one owning member.
std::string fini_member(const Field& f) {
  if (f.cardinality == Cardinality::Array) {
    return render(R"(
      $loop$ {
        $p$__fini(&msg->$m$[i]);
      })", {{"loop", array_loop(f)}, {"p", c_element_function_prefix(f.type)}, {"m", f.name}});
  }
  return render("$p$__fini(&msg->$m$);", {{"p", c_member_function_prefix(f)}, {"m", f.name}});
}

// The value a primitive member is compared by: a boolean by its stored
// byte (a bool holding 2 differs from one holding 1, whatever the compiler
// assumes about bool values), every other kind by its value.
std::string compared_value(const Field& f, const std::string& lvalue) {
  if (f.type.primitive == Primitive::Bool) return "*(const uint8_t *)&" + lvalue;
  return lvalue;
}

// The test of __are_equal that one member (or array element `index`) differs.
std::string member_differs(const Field& f, const std::string& index) {
  const std::string n = f.name + index;
  if (field_has_functions(f)) {
    const std::string p = f.cardinality == Cardinality::Array ? c_element_function_prefix(f.type)
                                                              : c_member_function_prefix(f);
    return "!" + p + "__are_equal(&lhs->" + n + ", &rhs->" + n + ")";
  }
  return compared_value(f, "lhs->" + n) + " != " + compared_value(f, "rhs->" + n);
}

std::string are_equal_member(const Field& f) {
  if (f.cardinality == Cardinality::Array) {
    return render(R"(
      $loop$ {
        if ($differs$) {
          return false;
        }
      })", {{"loop", array_loop(f)}, {"differs", member_differs(f, "[i]")}});
  }
  return render(R"(
    if ($differs$) {
      return false;
    })", {{"differs", member_differs(f, "")}});
}

// __copy of one member (or array element `index`): primitives by
// assignment, the rest through their own copy function.
std::string copy_value(const Field& f, const std::string& index) {
  const std::string n = f.name + index;
  if (!field_has_functions(f)) return "output->" + n + " = input->" + n + ";";
  const std::string p = f.cardinality == Cardinality::Array ? c_element_function_prefix(f.type)
                                                            : c_member_function_prefix(f);
  return render(R"(
    if (!$p$__copy(&input->$n$, &output->$n$)) {
      return false;
    })", {{"p", p}, {"n", n}});
}

std::string copy_member(const Field& f) {
  if (f.cardinality == Cardinality::Array) {
    return render(R"(
      $loop$ {
        $copy$
      })", {{"loop", array_loop(f)}, {"copy", copy_value(f, "[i]")}});
  }
  return copy_value(f, "");
}

// ---------------------------------------------------------------------------
// The functions of one structure

// __init: owning members are initialized in declaration order; a failure
// finalizes, again in declaration order, exactly the members this call
// initialized and leaves the rest untouched. Primitive members are written
// only where the definition gives a default value.
void emit_init(const Structure& s, Printer& p) {
  std::vector<const Field*> owning;
  for (const auto& f : s.fields)
    if (field_has_functions(f)) owning.push_back(&f);
  // With one owning member a failure has nothing to undo; with more, a
  // counter tells the failure path how many members to finalize again.
  const bool undo = owning.size() > 1;
  const std::string on_failure = undo ? "goto fail;" : "return false;";
  std::vector<std::string> body;
  std::size_t done = 0;
  for (const auto& f : s.fields) {
    if (!field_has_functions(f)) {
      if (f.default_value) body.push_back("msg->" + f.name + " = " + c_default_literal(f) + ";");
      continue;
    }
    if (undo && done == 0) body.push_back("int initialized = 0;  // owning members initialized so far");
    body.push_back(init_member(f, on_failure));
    ++done;
    if (undo && done < owning.size()) body.push_back("initialized = " + std::to_string(done) + ";");
  }
  std::string failure_path;
  if (undo) {
    // Finalize, in declaration order, the members this call initialized.
    // The last owning member never needs it: when it fails, it was not
    // initialized.
    std::vector<std::string> undo_steps;
    for (std::size_t i = 0; i + 1 < owning.size(); ++i) {
      undo_steps.push_back(render(R"(
        if (initialized > $i$) {
          $fini$
        })", {{"i", std::to_string(i)}, {"fini", fini_member(*owning[i])}}));
    }
    failure_path = render(R"(
      fail:
        $undo$
        return false;)", {{"undo", join(undo_steps, "\n")}});
  }
  p.emit(R"(
    bool $t$__init($t$ * msg)
    {
      if (!msg) {
        return false;
      }
      $body$
      return true;
    $failure_path$
    }

  )", {{"t", s.c_name()}, {"body", join(body, "\n")}, {"failure_path", failure_path}});
}

void emit_fini(const Structure& s, Printer& p) {
  std::vector<std::string> body;
  for (const auto& f : s.fields)
    if (field_has_functions(f)) body.push_back(fini_member(f));
  p.emit(R"(
    void $t$__fini($t$ * msg)
    {
      if (!msg) {
        return;
      }
      $body$
    }

  )", {{"t", s.c_name()}, {"body", join(body, "\n")}});
}

void emit_create_destroy(const Structure& s, Printer& p) {
  p.emit(R"(
    $t$ * $t$__create(void)
    {
      rcutils_allocator_t allocator = rcutils_get_default_allocator();
      $t$ * msg = ($t$ *)allocator.allocate(sizeof($t$), allocator.state);
      if (!msg) {
        return NULL;
      }
      memset(msg, 0, sizeof($t$));
      if (!$t$__init(msg)) {
        allocator.deallocate(msg, allocator.state);
        return NULL;
      }
      return msg;
    }

    void $t$__destroy($t$ * msg)
    {
      rcutils_allocator_t allocator = rcutils_get_default_allocator();
      if (msg) {
        $t$__fini(msg);
      }
      allocator.deallocate(msg, allocator.state);
    }

  )", {{"t", s.c_name()}});
}

// __are_equal: the first differing member ends the comparison. Floating
// point members use IEEE equality (NaN differs from itself, -0 equals +0).
void emit_are_equal(const Structure& s, Printer& p) {
  std::vector<std::string> body;
  for (const auto& f : s.fields) body.push_back(are_equal_member(f));
  p.emit(R"(
    bool $t$__are_equal(const $t$ * lhs, const $t$ * rhs)
    {
      if (!lhs || !rhs) {
        return false;
      }
      $body$
      return true;
    }

  )", {{"t", s.c_name()}, {"body", join(body, "\n")}});
}

// __copy: members in declaration order; the first failing copy returns
// false at once and nothing is rolled back. A structure copied onto itself
// is left untouched (a member copy would read what it has just released).
void emit_copy(const Structure& s, Printer& p) {
  std::vector<std::string> body;
  for (const auto& f : s.fields) body.push_back(copy_member(f));
  p.emit(R"(
    bool $t$__copy(const $t$ * input, $t$ * output)
    {
      if (!input || !output) {
        return false;
      }
      if (input == output) {
        // already a copy of itself
        return true;
      }
      $body$
      return true;
    }

  )", {{"t", s.c_name()}, {"body", join(body, "\n")}});
}

void emit_sequence_functions(const Structure& s, Printer& p) {
  p.emit(R"(
    bool $t$__Sequence__init($t$__Sequence * array, size_t size)
    {
      if (!array) {
        return false;
      }
      rcutils_allocator_t allocator = rcutils_get_default_allocator();
      $t$ * data = NULL;
      if (size) {
        data = ($t$ *)allocator.zero_allocate(size, sizeof($t$), allocator.state);
        if (!data) {
          return false;
        }
        for (size_t i = 0; i < size; ++i) {
          if (!$t$__init(&data[i])) {
            while (i-- > 0) {
              $t$__fini(&data[i]);
            }
            allocator.deallocate(data, allocator.state);
            return false;
          }
        }
      }
      array->data = data;
      array->size = size;
      array->capacity = size;
      return true;
    }

    void $t$__Sequence__fini($t$__Sequence * array)
    {
      if (!array) {
        return;
      }
      rcutils_allocator_t allocator = rcutils_get_default_allocator();
      if (array->data) {
        // every allocated element is initialized, not only the first `size`
        assert(array->capacity > 0);
        for (size_t i = 0; i < array->capacity; ++i) {
          $t$__fini(&array->data[i]);
        }
        allocator.deallocate(array->data, allocator.state);
        array->data = NULL;
        array->size = 0;
        array->capacity = 0;
      } else {
        // an empty record holds nothing
        assert(0 == array->size);
        assert(0 == array->capacity);
      }
    }

    $t$__Sequence * $t$__Sequence__create(size_t size)
    {
      rcutils_allocator_t allocator = rcutils_get_default_allocator();
      $t$__Sequence * array = ($t$__Sequence *)allocator.allocate(sizeof($t$__Sequence), allocator.state);
      if (!array) {
        return NULL;
      }
      if (!$t$__Sequence__init(array, size)) {
        allocator.deallocate(array, allocator.state);
        return NULL;
      }
      return array;
    }

    void $t$__Sequence__destroy($t$__Sequence * array)
    {
      rcutils_allocator_t allocator = rcutils_get_default_allocator();
      if (array) {
        $t$__Sequence__fini(array);
      }
      allocator.deallocate(array, allocator.state);
    }

    bool $t$__Sequence__are_equal(const $t$__Sequence * lhs, const $t$__Sequence * rhs)
    {
      if (!lhs || !rhs) {
        return false;
      }
      if (lhs->size != rhs->size) {
        return false;
      }
      for (size_t i = 0; i < lhs->size; ++i) {
        if (!$t$__are_equal(&lhs->data[i], &rhs->data[i])) {
          return false;
        }
      }
      return true;
    }

    bool $t$__Sequence__copy(const $t$__Sequence * input, $t$__Sequence * output)
    {
      if (!input || !output) {
        return false;
      }
      if (input == output) {
        // already a copy of itself
        return true;
      }
      if (output->capacity < input->size) {
        // grow to exactly the needed capacity; the array never shrinks
        rcutils_allocator_t allocator = rcutils_get_default_allocator();
        const size_t old_capacity = output->capacity;
        $t$ * data = ($t$ *)allocator.reallocate(
          output->data, input->size * sizeof($t$), allocator.state);
        if (!data) {
          return false;
        }
        output->data = data;
        // clear the added elements, so that none holds garbage if a later copy fails
        memset(&data[old_capacity], 0, (input->size - old_capacity) * sizeof($t$));
        for (size_t i = old_capacity; i < input->size; ++i) {
          if (!$t$__init(&data[i])) {
            while (i-- > old_capacity) {
              $t$__fini(&data[i]);
            }
            if (old_capacity == 0) {
              allocator.deallocate(data, allocator.state);
              output->data = NULL;
            }
            return false;
          }
        }
        output->capacity = input->size;
      }
      output->size = input->size;
      for (size_t i = 0; i < input->size; ++i) {
        if (!$t$__copy(&input->data[i], &output->data[i])) {
          return false;
        }
      }
      return true;
    }

  )", {{"t", s.c_name()}});
}

void emit_source(const Universe& u, const InterfaceFile& file, OutputSet& out) {
  const std::string path = detail_path(file, "__functions.c");
  std::vector<std::string> includes;
  for (const auto& inc : source_includes(u, file)) includes.push_back("#include \"" + inc + "\"");
  Printer p(out.file("rosidl_generator_c/" + path));
  p.emit(R"(
    // $banner$
    #include "$functions_header$"

    #include <stdbool.h>
    #include <stdlib.h>
    #include <string.h>

    #include "rcutils/allocator.h"
    $includes$

    // The sequence invariants are checked in every build type.
    #undef NDEBUG
    #include <assert.h>

  )", {{"banner", generated_from(file) + ": create, destroy, compare and copy its C structures, singly and as sequences."},
       {"functions_header", c_functions_header(file)},
       {"includes", join(includes, "\n")}});
  for (const auto& s : file.structures) {
    p.emit(R"(
      // $t$

    )", {{"t", s.c_name()}});
    emit_init(s, p);
    emit_fini(s, p);
    emit_create_destroy(s, p);
    emit_are_equal(s, p);
    emit_copy(s, p);
    emit_sequence_functions(s, p);
  }
}

}  // namespace

void emit_generator_c(const Universe& universe, const Package& package, OutputSet& out) {
  for (const auto& file : package.files) {
    emit_struct_header(universe, file, out);
    emit_functions_header(file, out);
    emit_umbrella_header(file, out);
    emit_source(universe, file, out);
  }
}

}  // namespace codegen
