// Emits the Python extension module of one package,
// <package>_s__rosidl_typesupport_introspection_c, into
// rosidl_generator_py/<package>/: one C source and the linker version script
// that exports its initialization function and its registrations, nothing
// else.
//
// Every message structure gets a registration that adds five capsules to the
// module (create and destroy wrappers, the two converters of the Python
// conversion library, the dispatch handle); every service type and every
// action one that adds the capsule of its dispatch handle or action record.
// The initialization function runs the registrations by their exported names
// (through the dynamic symbol table): the msg files, then the srv files, then
// the action files, each kind in the package's listing order.
#include <sstream>
#include <string>
#include <vector>

#include "emit/common/c_names.hpp"
#include "emit/common/listing_order.hpp"
#include "emit/common/printer.hpp"
#include "emit/common/py_names.hpp"
#include "emit/emitters.hpp"

namespace codegen {
namespace {

std::string module_name(const Package& package) {
  return package.name + "_s__rosidl_typesupport_introspection_c";
}

// "<kind>__<snake>" of a structure: "srv__speak__request".
std::string kind_snake(const Structure& s) { return s.kind + "__" + s.snake_name(); }

// Snake-case name of a service type: that of its request without
// "__request" ("speak", "planner__send_goal").
std::string service_snake(const Service& svc) {
  const std::string request = svc.request->snake_name();
  return request.substr(0, request.size() - std::string("__request").size());
}

std::string message_registration(const Structure& s) { return "_register_msg_type__" + kind_snake(s); }
std::string service_registration(const InterfaceFile& f, const Service& svc) {
  return "_register_srv_type__" + f.kind + "__" + service_snake(svc);
}
std::string action_registration(const InterfaceFile& f) {
  return "_register_action_type__" + f.kind + "__" + f.snake_name();
}

// One registration as the initialization function calls it.
struct Registration {
  std::string name;
  std::string definition;
};

std::string message_registration_code(const Structure& s) {
  return render(R"(
    // $c_type$

    static void *
    $prefix$__create_ros_message(void)
    {
      return $c_type$__create();
    }

    static void
    $prefix$__destroy_ros_message(void * ros_message)
    {
      $c_type$__destroy(($c_type$ *)ros_message);
    }

    bool $prefix$__convert_from_py(PyObject * _pymsg, void * _ros_message);
    PyObject * $prefix$__convert_to_py(void * raw_ros_message);

    int8_t
    $registration$(PyObject * module)
    {
      int8_t result = add_capsule(
        module, "create_ros_message_msg__$kind_snake$",
        (void *)&$prefix$__create_ros_message);
      if (result != 0) {
        return result;
      }
      result = add_capsule(
        module, "destroy_ros_message_msg__$kind_snake$",
        (void *)&$prefix$__destroy_ros_message);
      if (result != 0) {
        return result;
      }
      result = add_capsule(
        module, "convert_from_py_msg__$kind_snake$",
        (void *)&$prefix$__convert_from_py);
      if (result != 0) {
        return result;
      }
      result = add_capsule(
        module, "convert_to_py_msg__$kind_snake$",
        (void *)&$prefix$__convert_to_py);
      if (result != 0) {
        return result;
      }
      // the dispatch handle is asked for only once the four entry points are in place
      return add_capsule(
        module, "type_support_msg__$kind_snake$",
        (void *)rosidl_typesupport_c__get_message_type_support_handle__$c_type$());
    }

  )",
                {{"c_type", s.c_name()},
                 {"prefix", py_converter_prefix(s)},
                 {"kind_snake", kind_snake(s)},
                 {"registration", message_registration(s)}});
}

std::string service_registration_code(const InterfaceFile& f, const Service& svc) {
  return render(R"(
    // service $service$

    int8_t
    $registration$(PyObject * module)
    {
      return add_capsule(
        module, "type_support_srv__$kind$__$snake$",
        (void *)rosidl_typesupport_c__get_service_type_support_handle__$package$__$kind$__$service$());
    }

  )",
                {{"service", svc.name},
                 {"registration", service_registration(f, svc)},
                 {"kind", f.kind},
                 {"snake", service_snake(svc)},
                 {"package", f.package}});
}

std::string action_registration_code(const InterfaceFile& f) {
  return render(R"(
    // action $action$

    int8_t
    $registration$(PyObject * module)
    {
      return add_capsule(
        module, "type_support_action__$kind$__$snake$",
        (void *)rosidl_typesupport_c__get_action_type_support_handle__$package$__$kind$__$action$());
    }

  )",
                {{"action", f.action->name},
                 {"registration", action_registration(f)},
                 {"kind", f.kind},
                 {"snake", f.snake_name()},
                 {"package", f.package}});
}

// The registrations of one interface file, in the order they run: a msg
// file's message; a srv file's request, response and service type; an
// action file's goal, result and feedback, its send-goal request, response
// and service type, its get-result request, response and service type, its
// feedback message, and the action itself.
std::vector<Registration> file_registrations(const InterfaceFile& f) {
  std::vector<Registration> out;
  auto message = [&](const Structure& s) { out.push_back({message_registration(s), message_registration_code(s)}); };
  auto service = [&](const Service& svc) {
    message(*svc.request);
    message(*svc.response);
    out.push_back({service_registration(f, svc), service_registration_code(f, svc)});
  };
  if (f.kind == "msg") {
    message(f.structures.front());
  } else if (f.kind == "srv") {
    service(f.services.front());
  } else {
    const Action& a = *f.action;
    message(*a.goal);
    message(*a.result);
    message(*a.feedback);
    service(*a.send_goal);
    service(*a.get_result);
    message(*a.feedback_message);
    out.push_back({action_registration(f), action_registration_code(f)});
  }
  return out;
}

// Interface files in registration order: each kind in listing order.
std::vector<const InterfaceFile*> registration_order(const Package& package) {
  const std::vector<const InterfaceFile*> listed = listing_order(package);
  std::vector<const InterfaceFile*> out;
  for (const char* kind : {"msg", "srv", "action"})
    for (const InterfaceFile* f : listed)
      if (f->kind == kind) out.push_back(f);
  return out;
}

// Joined code without its final line ends (the template puts the value on a
// line of its own).
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string typesupport_c_header(const InterfaceFile& f) {
  return f.package + "/" + f.kind + "/" + f.snake_name() + "__rosidl_typesupport_c.h";
}

void emit_source(const Package& package, const std::vector<const InterfaceFile*>& files,
                 const std::vector<Registration>& registrations, OutputSet& out) {
  std::vector<std::string> includes;
  for (const InterfaceFile* f : files) {
    includes.push_back("#include \"" + c_functions_header(*f) + "\"");
    includes.push_back("#include \"" + typesupport_c_header(*f) + "\"");
  }
  std::string definitions;
  for (const auto& r : registrations) definitions += r.definition;
  std::string calls;
  for (const auto& r : registrations)
    calls += render(R"(
      if ($registration$(module) != 0) {
        Py_DECREF(module);
        return NULL;
      }
    )",
                    {{"registration", r.name}});

  Printer p(out.file("rosidl_generator_py/" + package.name + "/" + module_name(package) + ".c"));
  p.emit(R"(
    // Generated from the interface files of $package$: the Python extension
    // module $module$.
    //
    // Importing it runs one registration per message structure, service type
    // and action; each adds capsules (no name, no destructor) to the module.
    // A message structure's capsules carry its create and destroy wrappers,
    // its two converters and its dispatch handle; a service type's and an
    // action's capsule its dispatch handle or action type support record.
    // The registrations are exported and called through the dynamic symbol
    // table; the first that fails ends the import.
    #include <Python.h>

    #include <stdbool.h>
    #include <stdint.h>

    $includes$

    // Adds a capsule of `pointer`, without name and destructor, to the module
    // under `name`. Returns 0, or -1 with the exception of PyCapsule_New or
    // PyModule_AddObject pending; a capsule the module refused is released.
    static int8_t
    add_capsule(PyObject * module, const char * name, void * pointer)
    {
      PyObject * capsule = PyCapsule_New(pointer, NULL, NULL);
      if (!capsule) {
        return -1;
      }
      // the module takes the reference only on success
      const int8_t result = (int8_t)PyModule_AddObject(module, name, capsule);
      if (result != 0) {
        Py_DECREF(capsule);
      }
      return result;
    }

    $definitions$

    static PyMethodDef $package$__methods[] = {
      {NULL, NULL, 0, NULL}
    };

    static struct PyModuleDef $package$__module = {
      PyModuleDef_HEAD_INIT,
      "_$package$_support",
      "_$package$_doc",
      -1,  // no per-module state
      $package$__methods,
      NULL,  // single-phase initialization
      NULL,
      NULL,
      NULL,
    };

    PyMODINIT_FUNC
    PyInit_$module$(void)
    {
      PyObject * module = PyModule_Create2(&$package$__module, PYTHON_API_VERSION);
      if (!module) {
        return NULL;
      }
      // A failed registration leaves its exception pending; dropping the only
      // reference frees the module with every capsule added so far.
      $calls$
      return module;
    }
  )",
         {{"package", package.name},
          {"module", module_name(package)},
          {"includes", join(includes, "\n")},
          {"definitions", trimmed(definitions)},
          {"calls", trimmed(calls)}});
}

void emit_version_script(const Package& package, const std::vector<Registration>& registrations,
                         OutputSet& out) {
  std::vector<std::string> exports;
  for (const auto& r : registrations) exports.push_back(r.name + ";");
  Printer p(out.file("rosidl_generator_py/" + package.name + "/" + module_name(package) + ".map"));
  p.emit(R"(
    /* Generated: the symbols $module$ exports, the
       initialization function and the registrations; everything else is local. */
    {
      global:
        PyInit_$module$;
        $exports$
      local:
        *;
    };
  )",
         {{"module", module_name(package)}, {"exports", join(exports, "\n")}});
}

}  // namespace

void emit_python_module(const Universe& universe, const Package& package, OutputSet& out) {
  (void)universe;
  const std::vector<const InterfaceFile*> files = registration_order(package);
  std::vector<Registration> registrations;
  for (const InterfaceFile* f : files)
    for (auto& r : file_registrations(*f)) registrations.push_back(std::move(r));
  emit_source(package, files, registrations, out);
  emit_version_script(package, registrations, out);
}

}  // namespace codegen
