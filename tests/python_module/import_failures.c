// Imports the extension module in an embedded interpreter with one step of
// its initialization made to fail, and checks what the import leaves: a null
// module, the failing step's exception, no registration run after it, and
// neither the module nor any capsule left alive.
//
//   python_module_import_failures SCENARIO
//
// One scenario per process (the module can be initialized only once per
// process). The executable exports its definitions of PyModule_Create2,
// PyCapsule_New, PyModule_AddObject, three registrations and one dispatch
// getter; the module's calls, which go through the dynamic symbol table,
// land here first. Calls from anywhere but the module pass straight on.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define MODULE_NAME "talvoren_protocol_s__rosidl_typesupport_introspection_c"
#define MODULE_IMPORT "talvoren_protocol." MODULE_NAME
#define DISPATCH_LIBRARY "libtalvoren_protocol__rosidl_typesupport_c.so"

enum failure_point {
  FAIL_NOTHING,
  FAIL_MODULE_CREATE,   // PyModule_Create2 returns null
  FAIL_CAPSULE_NEW,     // the nth PyCapsule_New of the module returns null
  FAIL_ADD_OBJECT,      // PyModule_AddObject refuses one attribute
  FAIL_REGISTRATION,    // one registration returns a nonzero result
};

struct scenario {
  const char * name;
  enum failure_point point;
  long nth_capsule;              // FAIL_CAPSULE_NEW
  const char * attribute;        // FAIL_ADD_OBJECT
  const char * registration;     // FAIL_REGISTRATION
  int8_t registration_result;    // FAIL_REGISTRATION
  // expectations
  long capsules_made;            // capsules PyCapsule_New made for the module
  long attributes_added;
  long adjustment_posture_getter_calls;
  long last_registration_calls;  // _register_action_type__action__spot_cleaning
  const char * exception;        // type name; NULL when the import succeeds
};

// Registrations 1 to 317 add 400 + 869 attributes (msg and srv files);
// registration 318 is the message registration of Planner_Goal; all 537
// add 2,129.
static const struct scenario scenarios[] = {
  {"succeeds", FAIL_NOTHING, 0, NULL, NULL, 0, 2129, 2129, 1, 1, NULL},
  {"module_create_fails", FAIL_MODULE_CREATE, 0, NULL, NULL, 0, 0, 0, 0, 0, "MemoryError"},
  {"first_capsule_fails", FAIL_CAPSULE_NEW, 1, NULL, NULL, 0, 0, 0, 0, 0, "MemoryError"},
  {"third_attribute_refused", FAIL_ADD_OBJECT, 0, "convert_from_py_msg__msg__adjustment_posture", NULL, 0,
   3, 2, 0, 0, "RuntimeError"},
  {"capsule_fails_in_middle_registration", FAIL_CAPSULE_NEW, 1269 + 5, NULL, NULL, 0, 1273, 1273, 1, 0,
   "MemoryError"},
  {"middle_registration_fails", FAIL_REGISTRATION, 0, NULL, "_register_msg_type__action__planner__goal", -1,
   1269, 1269, 1, 0, "RuntimeError"},
  {"last_registration_fails", FAIL_REGISTRATION, 0, NULL, "_register_action_type__action__spot_cleaning", -1,
   2128, 2128, 1, 1, "RuntimeError"},
  {"last_attribute_refused", FAIL_ADD_OBJECT, 0, "type_support_action__action__spot_cleaning", NULL, 0,
   2129, 2128, 1, 1, "RuntimeError"},
  // any nonzero 8-bit result ends the import, also without an exception
  // (the interpreter then raises SystemError)
  {"registration_returns_one", FAIL_REGISTRATION, 0, NULL, "_register_msg_type__msg__adjustment_posture", 1,
   0, 0, 0, 0, "SystemError"},
};

static const struct scenario * active;

// What the module did, counted by the interposed functions.
static long capsule_calls;     // PyCapsule_New calls from the module
static long capsules_made;     // of which returned a capsule
static long capsules_freed;
static long capsules_named;    // made with a name or a destructor
static long attributes_added;
static long adjustment_posture_getter_calls;
static long last_registration_calls;
static long registration_failures_run;
static PyObject * module_ref;  // weak reference to the module being initialized

static bool called_from_module(const void * return_address) {
  Dl_info info;
  return dladdr(return_address, &info) != 0 && info.dli_fname != NULL &&
         strstr(info.dli_fname, MODULE_NAME) != NULL;
}

static void * next_definition(const char * name) {
  void * f = dlsym(RTLD_NEXT, name);
  if (!f) {
    fprintf(stderr, "no definition of %s after the executable\n", name);
    abort();
  }
  return f;
}

// The definition of `name` in the library that holds `address`.
static void * definition_in_library_of(const void * address, const char * name) {
  Dl_info info;
  void * library = NULL;
  if (dladdr(address, &info) != 0) {
    library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  }
  void * f = library ? dlsym(library, name) : NULL;
  if (!f) {
    fprintf(stderr, "no definition of %s in the module\n", name);
    abort();
  }
  return f;
}

// --- the Python C API, as the module sees it

PyObject * PyModule_Create2(PyModuleDef * def, int api_version) {
  static PyObject * (*real)(PyModuleDef *, int);
  if (!real) {
    real = (PyObject * (*)(PyModuleDef *, int))next_definition("PyModule_Create2");
  }
  if (!active || !called_from_module(__builtin_return_address(0))) {
    return real(def, api_version);
  }
  if (active->point == FAIL_MODULE_CREATE) {
    PyErr_SetString(PyExc_MemoryError, "interposed: module not created");
    return NULL;
  }
  PyObject * module = real(def, api_version);
  if (module) {
    module_ref = PyWeakref_NewRef(module, NULL);
  }
  return module;
}

static void count_freed_capsule(PyObject * capsule) {
  (void)capsule;
  ++capsules_freed;
}

PyObject * PyCapsule_New(void * pointer, const char * name, PyCapsule_Destructor destructor) {
  static PyObject * (*real)(void *, const char *, PyCapsule_Destructor);
  if (!real) {
    real = (PyObject * (*)(void *, const char *, PyCapsule_Destructor))next_definition("PyCapsule_New");
  }
  if (!active || !called_from_module(__builtin_return_address(0))) {
    return real(pointer, name, destructor);
  }
  ++capsule_calls;
  if (active->point == FAIL_CAPSULE_NEW && capsule_calls == active->nth_capsule) {
    PyErr_SetString(PyExc_MemoryError, "interposed: capsule not made");
    return NULL;
  }
  if (name != NULL || destructor != NULL) {
    ++capsules_named;
  }
  PyObject * capsule = real(pointer, name, destructor);
  if (capsule) {
    ++capsules_made;
    // counts the capsule's release (the module's capsules have none of their own)
    PyCapsule_SetDestructor(capsule, count_freed_capsule);
  }
  return capsule;
}

int PyModule_AddObject(PyObject * module, const char * name, PyObject * value) {
  static int (*real)(PyObject *, const char *, PyObject *);
  if (!real) {
    real = (int (*)(PyObject *, const char *, PyObject *))next_definition("PyModule_AddObject");
  }
  if (!active || !called_from_module(__builtin_return_address(0))) {
    return real(module, name, value);
  }
  if (active->point == FAIL_ADD_OBJECT && strcmp(name, active->attribute) == 0) {
    PyErr_Format(PyExc_RuntimeError, "interposed: attribute %s refused", name);
    return -1;
  }
  const int result = real(module, name, value);
  if (result == 0) {
    ++attributes_added;
  }
  return result;
}

// --- registrations and a dispatch getter of the module's libraries

static int8_t registration(const char * name, const void * caller, PyObject * module) {
  if (active->point == FAIL_REGISTRATION && strcmp(name, active->registration) == 0) {
    ++registration_failures_run;
    if (active->registration_result == -1) {
      PyErr_Format(PyExc_RuntimeError, "interposed: %s failed", name);
    }
    return active->registration_result;
  }
  int8_t (*real)(PyObject *) = (int8_t (*)(PyObject *))definition_in_library_of(caller, name);
  return real(module);
}

int8_t _register_msg_type__msg__adjustment_posture(PyObject * module) {
  return registration(__func__, __builtin_return_address(0), module);
}

int8_t _register_msg_type__action__planner__goal(PyObject * module) {
  return registration(__func__, __builtin_return_address(0), module);
}

int8_t _register_action_type__action__spot_cleaning(PyObject * module) {
  ++last_registration_calls;
  return registration(__func__, __builtin_return_address(0), module);
}

const void * rosidl_typesupport_c__get_message_type_support_handle__talvoren_protocol__msg__AdjustmentPosture(void) {
  ++adjustment_posture_getter_calls;
  void * library = dlopen(DISPATCH_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  const void * (*real)(void) = library ? (const void * (*)(void))dlsym(library, __func__) : NULL;
  if (!real) {
    fprintf(stderr, "%s not found in %s\n", __func__, DISPATCH_LIBRARY);
    abort();
  }
  return real();
}

// --- the checks

static int failures;

static void expect_count(const char * what, long actual, long expected) {
  if (actual != expected) {
    fprintf(stderr, "%s: %s: %ld, expected %ld\n", active->name, what, actual, expected);
    ++failures;
  }
}

static void expect(const char * what, bool holds) {
  if (!holds) {
    fprintf(stderr, "%s: %s\n", active->name, what);
    ++failures;
  }
}

static void check_failed_import(PyObject * imported) {
  expect("the import fails", imported == NULL);
  Py_XDECREF(imported);
  PyObject * type = NULL;
  PyObject * value = NULL;
  PyObject * traceback = NULL;
  PyErr_Fetch(&type, &value, &traceback);
  const char * type_name = type ? ((PyTypeObject *)type)->tp_name : "(none)";
  if (!type || strcmp(type_name, active->exception) != 0) {
    fprintf(stderr, "%s: exception %s, expected %s\n", active->name, type_name, active->exception);
    ++failures;
  }
  if (strcmp(active->exception, "SystemError") != 0 && value) {
    // the failing step's own exception, untouched
    PyObject * text = PyObject_Str(value);
    expect("the exception is the interposed one",
           text && strstr(PyUnicode_AsUTF8(text), "interposed: ") != NULL);
    Py_XDECREF(text);
  }
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);

  if (active->point != FAIL_MODULE_CREATE) {
    expect("the module was created", module_ref != NULL);
    // nothing but the weak reference may still see the module
    expect("the module is freed", module_ref && PyWeakref_GetObject(module_ref) == Py_None);
  }
  expect_count("capsules freed", capsules_freed, capsules_made);
  PyObject * modules = PyImport_GetModuleDict();
  expect("no module is left in sys.modules", PyDict_GetItemString(modules, MODULE_IMPORT) == NULL);
  if (active->point == FAIL_REGISTRATION) {
    expect_count("failing registration runs", registration_failures_run, 1);
  }
}

static void check_successful_import(PyObject * imported) {
  expect("the import succeeds", imported != NULL);
  if (!imported) {
    PyErr_Print();
    return;
  }
  expect_count("capsules freed", capsules_freed, 0);
  Py_DECREF(imported);
}

int main(int argc, char ** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s SCENARIO\n", argv[0]);
    return 2;
  }
  for (size_t i = 0; i < sizeof(scenarios) / sizeof(scenarios[0]); ++i) {
    if (strcmp(argv[1], scenarios[i].name) == 0) {
      active = &scenarios[i];
    }
  }
  if (!active) {
    fprintf(stderr, "unknown scenario %s\n", argv[1]);
    return 2;
  }
  const struct scenario * chosen = active;
  active = NULL;  // the interpreter's own start-up passes straight through
  Py_Initialize();
  // the package that holds the module, imported before anything is counted
  PyObject * package = PyImport_ImportModule("talvoren_protocol");
  if (!package) {
    PyErr_Print();
    return 1;
  }
  Py_DECREF(package);

  active = chosen;
  PyObject * imported = PyImport_ImportModule(MODULE_IMPORT);
  if (active->exception) {
    check_failed_import(imported);
  } else {
    check_successful_import(imported);
  }
  expect_count("capsules made", capsules_made, active->capsules_made);
  expect_count("capsules made with a name or destructor", capsules_named, 0);
  expect_count("attributes added", attributes_added, active->attributes_added);
  expect_count("calls of the AdjustmentPosture dispatch getter", adjustment_posture_getter_calls,
               active->adjustment_posture_getter_calls);
  expect_count("calls of the last registration", last_registration_calls, active->last_registration_calls);
  Py_XDECREF(module_ref);
  if (Py_FinalizeEx() != 0) {
    ++failures;
  }
  if (failures == 0) {
    printf("%s: ok\n", active->name);
  }
  return failures == 0 ? 0 : 1;
}
