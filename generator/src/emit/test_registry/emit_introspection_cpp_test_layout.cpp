// Emits, for the C++ introspection tests, a table of every C++ class of a
// package as the C++ compiler lays it out: per class its size and template
// getter, per member its offset and size, and the field-type code, sequence
// flag and nested template getter that the member's C++ type implies
// (chosen by the traits of the test header, so they do not come from the
// introspection emitter); and per service type its template getters.
#include <vector>

#include "emit/common/cpp_names.hpp"
#include "emit/common/printer.hpp"
#include "emit/emitters.hpp"
#include "emit/typesupport_introspection_cpp/introspection_cpp_names.hpp"

namespace codegen {

void emit_introspection_cpp_test_layout(const Universe& universe, const Package& package, OutputSet& out) {
  std::vector<std::string> includes, member_arrays, structures, services;
  for (const auto& f : package.files)
    includes.push_back("#include \"" + introspection_cpp_header(f) + "\"");
  for (const auto& dep : package.dependencies) {
    const Package* p = universe.find_package(dep);
    if (!p) continue;
    for (const auto& f : p->files) includes.push_back("#include \"" + introspection_cpp_header(f) + "\"");
  }
  for (const auto* s : package.structures()) {
    const std::string cls = cpp_class(*s);
    const std::string array = s->c_name() + "__cpp_members";
    std::vector<std::string> members;
    for (const auto& f : s->fields) {
      members.push_back(render(R"(
        {"$name$", offsetof($class$, $name$), sizeof($class$::_$name$_type),
          TestCppType<$class$::_$name$_type>::code, TestCppType<$class$::_$name$_type>::sequence,
          TestCppType<$class$::_$name$_type>::nested_getter()})",
                               {{"name", f.name}, {"class", cls}}));
    }
    member_arrays.push_back(render(R"(
      static const TestCppMemberLayout $array$[] = {
        $members$
      };)", {{"array", array}, {"members", join(members, ",\n")}}));
    structures.push_back(render(R"(
      {"$c_name$", sizeof($class$), $template_getter$, "$c_getter$", $array$, $count$})",
                                {{"c_name", s->c_name()},
                                 {"class", cls},
                                 {"template_getter", introspection_cpp_template_getter(cls)},
                                 {"c_getter", introspection_cpp_message_getter(*s)},
                                 {"array", array},
                                 {"count", std::to_string(s->fields.size())}}));
  }
  for (const auto& file : package.files) {
    for (const auto& svc : file.services) {
      services.push_back(render(R"(
        {"$kind$", "$name$", ::rosidl_typesupport_introspection_cpp::get_service_type_support_handle<$service$>,
          "$c_getter$",
          $request$, $response$})",
                                {{"kind", file.kind},
                                 {"name", svc.name},
                                 {"service", cpp_service_class(file, svc)},
                                 {"c_getter", introspection_cpp_service_getter(file, svc)},
                                 {"request", introspection_cpp_template_getter(cpp_class(*svc.request))},
                                 {"response", introspection_cpp_template_getter(cpp_class(*svc.response))}}));
    }
  }
  Printer p(out.file("introspection_cpp_test/" + package.name + "__introspection_cpp_layout.cpp"));
  p.emit(R"(
    // Generated: the C++ layout of every class of $package$, for tests.
    #include <cstddef>

    #include "typesupport_introspection_cpp/layout_table.hpp"
    $includes$

    #pragma GCC diagnostic ignored "-Winvalid-offsetof"

    $member_arrays$

    const TestCppStructureLayout $package$__cpp_layout[] = {
      $structures$
    };
    const size_t $package$__cpp_layout_size = sizeof($package$__cpp_layout) / sizeof($package$__cpp_layout[0]);

    const TestCppServiceLayout $package$__cpp_services[] = {
      $services$
    };
    const size_t $package$__cpp_services_size = sizeof($package$__cpp_services) / sizeof($package$__cpp_services[0]);
  )",
         {{"package", package.name},
          {"includes", join(includes, "\n")},
          {"member_arrays", join(member_arrays, "\n\n")},
          {"structures", join(structures, ",\n")},
          {"services", join(services, ",\n")}});
}

}  // namespace codegen
