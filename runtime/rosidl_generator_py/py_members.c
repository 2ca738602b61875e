// The member conversions of the generated Python converters (see
// py_members.h). Every Python reference and buffer taken here is released
// on every path; every false or NULL result comes with a Python exception.
#include "rosidl_generator_py/py_members.h"

#include <stdio.h>
#include <string.h>

#include "rosidl_runtime_c/primitives_sequence.h"
#include "rosidl_runtime_c/primitives_sequence_functions.h"
#include "rosidl_runtime_c/string_functions.h"

// ---- Kinds ----

static size_t kind_size(pyconv_kind kind)
{
  switch (kind) {
    case PYCONV_BOOLEAN:
    case PYCONV_INT8:
    case PYCONV_UINT8:
      return 1;
    case PYCONV_UINT16:
      return 2;
    case PYCONV_INT32:
    case PYCONV_UINT32:
    case PYCONV_FLOAT:
      return 4;
    case PYCONV_INT64:
    case PYCONV_DOUBLE:
      return 8;
  }
  return 1;
}

// Every primitive kind with the name rosidl_runtime_c gives its sequence
// record (rosidl_runtime_c__<name>__Sequence).
#define PYCONV_PRIMITIVE_KINDS(X) \
  X(PYCONV_BOOLEAN, boolean) \
  X(PYCONV_INT8, int8) \
  X(PYCONV_UINT8, uint8) \
  X(PYCONV_UINT16, uint16) \
  X(PYCONV_INT32, int32) \
  X(PYCONV_UINT32, uint32) \
  X(PYCONV_INT64, int64) \
  X(PYCONV_FLOAT, float) \
  X(PYCONV_DOUBLE, double)

static const char * kind_sequence_name(pyconv_kind kind)
{
#define PYCONV_NAME(KIND, NAME) \
  case KIND: \
    return #NAME;
  switch (kind) {
    PYCONV_PRIMITIVE_KINDS(PYCONV_NAME)
  }
#undef PYCONV_NAME
  return "";
}

// ---- Conversions in progress ----

static const char refused_text[] =
  "cannot convert into a message structure while another conversion reads or writes it";

// Tells this library's frames from those of other conversion libraries.
static const char this_library = 0;

// The list of frames shared by every conversion library built with these
// helpers (the key names its frame layout): a capsule in the interpreter's
// dictionary points to the head, which lives in the library that first
// needed it (the libraries stay loaded as long as the process).
#define SHARED_FRAMES_KEY "rosidl_generator_py.conversions_in_progress.v1"
#define SHARED_FRAMES_CAPSULE "rosidl_generator_py.conversions_in_progress.v1.head"

static pyconv_frame * own_list;
static pyconv_frame ** shared_list;

// The list this library's frames go into: the shared one, found or made on
// first use. Where the interpreter offers no dictionary, or memory for the
// entry runs out, this library's own list serves (and sharing is tried
// again once no conversion of this library runs); every frame remembers
// its list. Any error met here is cleared and the caller's error state is
// kept.
static pyconv_frame ** frame_list(void)
{
  if (shared_list) {
    return shared_list;
  }
  if (own_list) {
    // conversions are running in this library's own list: it stays in use
    // until they have ended
    return &own_list;
  }
  PyObject * type, * value, * traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyObject * dict = PyInterpreterState_GetDict(PyInterpreterState_Get());
  if (dict) {
    PyObject * found = PyDict_GetItemString(dict, SHARED_FRAMES_KEY);  // borrowed
    if (found) {
      shared_list = PyCapsule_GetPointer(found, SHARED_FRAMES_CAPSULE);
    } else {
      PyObject * head = PyCapsule_New(&own_list, SHARED_FRAMES_CAPSULE, NULL);
      if (head && PyDict_SetItemString(dict, SHARED_FRAMES_KEY, head) == 0) {
        shared_list = &own_list;
      }
      Py_XDECREF(head);
    }
  }
  PyErr_Clear();
  PyErr_Restore(type, value, traceback);
  return shared_list ? shared_list : &own_list;
}

// The nested conversion a helper is about to call directly, on this
// thread: its structure and its converter.
static _Thread_local struct
{
  const void * target;
  pyconv_from_py_function convert;
} direct_call;

// Whether [begin, end) and [other_begin, other_end), each of at least one
// byte, share a byte.
static bool ranges_overlap(const char * begin, const char * end, const char * other_begin, const char * other_end)
{
  return begin < other_end && other_begin < end;
}

static void open_frame(pyconv_frame * frame, pyconv_frame ** list, const void * ros_message, size_t size)
{
  frame->begin = ros_message;
  frame->end = (const char *)ros_message + size;
  frame->library = &this_library;
  frame->list = list;
  frame->prev = NULL;
  frame->next = *list;
  if (*list) {
    (*list)->prev = frame;
  }
  *list = frame;
}

bool pyconv_begin_from_py(
  pyconv_frame * frame, void * ros_message, size_t size, pyconv_from_py_function self)
{
  pyconv_frame ** list = frame_list();
  if (direct_call.target == ros_message && direct_call.convert == self) {
    // the helper's own call for a nested member or an element
    direct_call.target = NULL;
    direct_call.convert = NULL;
  } else {
    const char * begin = ros_message;
    const char * end = begin + size;
    for (const pyconv_frame * f = *list; f; f = f->next) {
      if (f->library == &this_library && ranges_overlap(begin, end, f->begin, f->end)) {
        PyErr_SetString(PyExc_RuntimeError, refused_text);
        return false;
      }
    }
  }
  open_frame(frame, list, ros_message, size);
  return true;
}

void pyconv_begin_to_py(pyconv_frame * frame, const void * ros_message, size_t size)
{
  open_frame(frame, frame_list(), ros_message, size);
}

void pyconv_end(pyconv_frame * frame)
{
  if (frame->prev) {
    frame->prev->next = frame->next;
  } else {
    *frame->list = frame->next;
  }
  if (frame->next) {
    frame->next->prev = frame->prev;
  }
}

// Whether a conversion in progress, by any library's converter, reads or
// writes bytes in [begin, begin + length), a range of at least one byte.
static bool conversion_within(const void * begin, size_t length)
{
  const char * b = begin;
  const char * e = b + length;
  for (const pyconv_frame * f = *frame_list(); f; f = f->next) {
    if (ranges_overlap(b, e, f->begin, f->end)) {
      return true;
    }
  }
  return false;
}

static bool owned_in_use(const pyconv_storage_type * owns, const char * structure);

// Whether a conversion in progress lies in the elements of a sequence
// record or in what they own.
static bool sequence_in_use(const pyconv_sequence * record, size_t element_size, const pyconv_storage_type * owns)
{
  if (record->capacity == 0) {
    return false;
  }
  if (conversion_within(record->data, record->capacity * element_size)) {
    return true;
  }
  if (owns) {
    // every allocated element is initialized and owns what it owns
    const char * element = record->data;
    for (size_t i = 0; i < record->capacity; ++i, element += element_size) {
      if (owned_in_use(owns, element)) {
        return true;
      }
    }
  }
  return false;
}

// Whether a conversion in progress lies in what a structure owns outside
// its own bytes.
static bool owned_in_use(const pyconv_storage_type * owns, const char * structure)
{
  for (size_t i = 0; i < owns->count; ++i) {
    const pyconv_storage_member * m = &owns->members[i];
    const bool in_use = m->element_size ?
      sequence_in_use((const pyconv_sequence *)(structure + m->offset), m->element_size, m->owns) :
      owned_in_use(m->owns, structure + m->offset);
    if (in_use) {
      return true;
    }
  }
  return false;
}

// Called just before the elements of the sequence record at `sequence` are
// released: true, with the RuntimeError set, when a conversion in progress
// lies in them or in what they own. A conversion whose structure holds the
// record itself cannot lie there (nothing owns the structure that owns
// it), so while those are the only ones running, nothing is walked.
static bool release_refused(const void * sequence, size_t element_size, const pyconv_storage_type * owns)
{
  const char * record = sequence;
  bool others = false;
  for (const pyconv_frame * f = *frame_list(); f && !others; f = f->next) {
    others = !(f->begin <= record && record + sizeof(pyconv_sequence) <= f->end);
  }
  if (!others || !sequence_in_use(sequence, element_size, owns)) {
    return false;
  }
  PyErr_SetString(PyExc_RuntimeError, refused_text);
  return true;
}

// Calls a nested type's converter for a member or an element, announced
// so that the converter knows the call for its parent's own.
static bool convert_nested(pyconv_from_py_function convert, PyObject * value, void * target)
{
  direct_call.target = target;
  direct_call.convert = convert;
  const bool ok = convert(value, target);
  direct_call.target = NULL;
  direct_call.convert = NULL;
  return ok;
}

static bool sequence_init_failed(const char * sequence_name)
{
  PyErr_Format(PyExc_RuntimeError, "unable to create %s ros_message", sequence_name);
  return false;
}

static bool primitive_sequence_init_failed(pyconv_kind kind)
{
  PyErr_Format(PyExc_RuntimeError, "unable to create %s__Sequence ros_message", kind_sequence_name(kind));
  return false;
}

// Makes the empty record at `record` a sequence of `size` elements of
// `kind` through the runtime's initializer, which leaves them as the heap
// held them. False (RuntimeError "unable to create ...") when it cannot.
static bool init_primitive_sequence(pyconv_kind kind, void * record, size_t size)
{
  bool made = false;
#define PYCONV_INIT(KIND, NAME) \
  case KIND: \
    made = rosidl_runtime_c__ ## NAME ## __Sequence__init(record, size); \
    break;
  switch (kind) {
    PYCONV_PRIMITIVE_KINDS(PYCONV_INIT)
  }
#undef PYCONV_INIT
  return made || primitive_sequence_init_failed(kind);
}

// Releases the elements of the primitive sequence record at `record`.
static void fini_primitive_sequence(pyconv_kind kind, void * record)
{
#define PYCONV_FINI(KIND, NAME) \
  case KIND: \
    rosidl_runtime_c__ ## NAME ## __Sequence__fini(record); \
    break;
  switch (kind) {
    PYCONV_PRIMITIVE_KINDS(PYCONV_FINI)
  }
#undef PYCONV_FINI
}

// Releases what a primitive sequence member holds and makes it anew with
// `size` elements. Called once the member's Python code has run. Refused
// (the RuntimeError set, the member unchanged) while a conversion runs in
// the old elements. The runtime leaves the new elements as the heap held
// them; with `zeroed` they are set to zero before anything else happens, so
// that code which runs while they are filled (a collection run by the
// allocation of an exception, say) sees each one at zero or at its stored
// value, never what the heap held. Only a caller that overwrites every
// element before any code can run passes false. When the runtime cannot
// make the elements, the member is left empty (RuntimeError "unable to
// create ...").
static bool renew_primitive_sequence(pyconv_kind kind, void * member, size_t size, bool zeroed)
{
  if (release_refused(member, kind_size(kind), NULL)) {
    return false;
  }
  fini_primitive_sequence(kind, member);
  if (!init_primitive_sequence(kind, member, size)) {
    return false;
  }
  if (zeroed && size > 0) {
    memset(((pyconv_sequence *)member)->data, 0, size * kind_size(kind));
  }
  return true;
}

static bool wrong_type(const char * expected, const char * name, PyObject * value)
{
  PyErr_Format(PyExc_TypeError, "expected %s in '%s', got %s", expected, name, Py_TYPE(value)->tp_name);
  return false;
}

// ---- From Python ----

bool pyconv_check_class(PyObject * pymsg, const char * class_path, size_t length)
{
  PyObject * cls = PyObject_GetAttrString(pymsg, "__class__");
  if (!cls) {
    return false;
  }
  PyObject * name = PyObject_GetAttrString(cls, "__name__");
  if (!name) {
    Py_DECREF(cls);
    return false;
  }
  PyObject * module = PyObject_GetAttrString(cls, "__module__");
  if (!module) {
    Py_DECREF(name);
    Py_DECREF(cls);
    return false;
  }
  bool passed = false;
  if (!PyUnicode_Check(name) || !PyUnicode_Check(module)) {
    PyErr_Format(
      PyExc_TypeError, "expected an instance of '%s', got a class whose __name__ or __module__ is not a str",
      class_path);
  } else {
    const char * name_text = PyUnicode_AsUTF8(name);
    const char * module_text = name_text ? PyUnicode_AsUTF8(module) : NULL;
    if (module_text) {
      // Only the first `length` characters of the formatted path count: a
      // class whose path begins with the expected one passes.
      char full_classname[length + 1];
      snprintf(full_classname, length + 1, "%s.%s", module_text, name_text);
      passed = strncmp(full_classname, class_path, length) == 0;
      if (!passed) {
        PyErr_Format(
          PyExc_TypeError, "expected an instance of '%s', got an instance of '%s.%s'", class_path,
          module_text, name_text);
      }
    }
  }
  Py_DECREF(module);
  Py_DECREF(name);
  Py_DECREF(cls);
  return passed;
}

// Converts one Python value into the primitive at `dst`. `name` names the
// member in error texts.
static bool store_primitive(PyObject * value, const char * name, pyconv_kind kind, void * dst)
{
  switch (kind) {
    case PYCONV_BOOLEAN:
      if (!PyBool_Check(value)) {
        return wrong_type("a bool", name, value);
      }
      *(bool *)dst = value == Py_True;
      return true;
    case PYCONV_FLOAT:
    case PYCONV_DOUBLE:
      if (!PyFloat_Check(value)) {
        return wrong_type("a float", name, value);
      }
      if (kind == PYCONV_FLOAT) {
        *(float *)dst = (float)PyFloat_AS_DOUBLE(value);
      } else {
        *(double *)dst = PyFloat_AS_DOUBLE(value);
      }
      return true;
    default:
      break;
  }
  if (!PyLong_Check(value)) {
    return wrong_type("an int", name, value);
  }
  // Values that fit 64 bits are narrowed to the member's width (200 into
  // an int8 gives -56); larger ones leave the OverflowError and fail.
  if (kind == PYCONV_INT8 || kind == PYCONV_INT32 || kind == PYCONV_INT64) {
    const long long v = PyLong_AsLongLong(value);
    if (v == -1 && PyErr_Occurred()) {
      return false;
    }
    if (kind == PYCONV_INT8) {
      *(int8_t *)dst = (int8_t)v;
    } else if (kind == PYCONV_INT32) {
      *(int32_t *)dst = (int32_t)v;
    } else {
      *(int64_t *)dst = (int64_t)v;
    }
    return true;
  }
  const unsigned long long v = PyLong_AsUnsignedLongLong(value);
  if (v == (unsigned long long)-1 && PyErr_Occurred()) {
    return false;
  }
  if (kind == PYCONV_UINT8) {
    *(uint8_t *)dst = (uint8_t)v;
  } else if (kind == PYCONV_UINT16) {
    *(uint16_t *)dst = (uint16_t)v;
  } else {
    *(uint32_t *)dst = (uint32_t)v;
  }
  return true;
}

// Assigns a str to a C string: its UTF-8 text up to the first NUL.
static bool store_string(PyObject * value, const char * name, rosidl_runtime_c__String * dst)
{
  if (!PyUnicode_Check(value)) {
    return wrong_type("a str", name, value);
  }
  PyObject * encoded = PyUnicode_AsUTF8String(value);
  if (!encoded) {
    return false;
  }
  const bool assigned = rosidl_runtime_c__String__assign(dst, PyBytes_AS_STRING(encoded));
  Py_DECREF(encoded);
  if (!assigned) {
    PyErr_Format(PyExc_MemoryError, "unable to store the string of '%s'", name);
    return false;
  }
  return true;
}

bool pyconv_from_primitive(PyObject * pymsg, const char * name, pyconv_kind kind, void * member)
{
  PyObject * attr = PyObject_GetAttrString(pymsg, name);
  if (!attr) {
    return false;
  }
  const bool ok = store_primitive(attr, name, kind, member);
  Py_DECREF(attr);
  return ok;
}

bool pyconv_from_string(PyObject * pymsg, const char * name, rosidl_runtime_c__String * member)
{
  PyObject * attr = PyObject_GetAttrString(pymsg, name);
  if (!attr) {
    return false;
  }
  const bool ok = store_string(attr, name, member);
  Py_DECREF(attr);
  return ok;
}

bool pyconv_from_message(
  PyObject * pymsg, const char * name, pyconv_from_py_function convert, void * member)
{
  PyObject * attr = PyObject_GetAttrString(pymsg, name);
  if (!attr) {
    return false;
  }
  const bool ok = convert_nested(convert, attr, member);
  Py_DECREF(attr);
  return ok;
}

// The items of a sequence attribute: the fast sequence (a list or tuple)
// and its count. The attribute's own length must equal the number of items
// that iterating it gave, so that no item past the end is ever read.
typedef struct items
{
  PyObject * fast;
  Py_ssize_t count;
} items;

static bool take_items(PyObject * attr, const char * name, items * out)
{
  char message[128];
  snprintf(message, sizeof(message), "expected a sequence in '%s'", name);
  out->fast = PySequence_Fast(attr, message);
  if (!out->fast) {
    return false;
  }
  out->count = PySequence_Size(attr);
  if (out->count < 0) {
    Py_DECREF(out->fast);
    return false;
  }
  if (out->count != PySequence_Fast_GET_SIZE(out->fast)) {
    PyErr_Format(
      PyExc_ValueError, "the length of '%s' (%zd) differs from the number of its items (%zd)", name,
      out->count, PySequence_Fast_GET_SIZE(out->fast));
    Py_DECREF(out->fast);
    return false;
  }
  return true;
}

// Converts `count` items into the primitives at `data`. No Python code
// runs here: the items are ints, floats and bools (subclasses included),
// read without calling any of their methods. When an item fails, the
// elements from it on are zero: a renewed sequence's are zero already, a
// fixed-size array's (which held the earlier values) are zeroed.
static bool store_primitive_items(
  const items * in, const char * name, pyconv_kind kind, char * data)
{
  PyObject ** item = PySequence_Fast_ITEMS(in->fast);
  const size_t size = kind_size(kind);
  for (Py_ssize_t i = 0; i < in->count; ++i) {
    if (!store_primitive(item[i], name, kind, data + (size_t)i * size)) {
      memset(data + (size_t)i * size, 0, (size_t)(in->count - i) * size);
      return false;
    }
  }
  return true;
}

// Copies a buffer of exactly `count` elements' bytes into `data`, which may
// hold anything before and may lie in the buffer's own memory (a ctypes or
// numpy array over the member's elements, assigned back to it): the copy
// behaves as memmove does. Booleans are stored as 0 or 1 whatever byte the
// buffer holds. A contiguous buffer (what every exporter gives for a plain
// request) is copied by memmove, which cannot fail and runs no code. Any
// other is gathered by the runtime into a block of its own first, which may
// fail (an exception made, so code may run); `data` is written only once
// every element is gathered, and a failure leaves it as it was.
static bool copy_buffer(Py_buffer * view, pyconv_kind kind, void * data, size_t count)
{
  if (count == 0) {
    return true;
  }
  if (PyBuffer_IsContiguous(view, 'C')) {
    memmove(data, view->buf, (size_t)view->len);
  } else {
    void * gathered = PyMem_Malloc((size_t)view->len);
    if (!gathered) {
      PyErr_NoMemory();
      return false;
    }
    if (PyBuffer_ToContiguous(gathered, view, view->len, 'C') < 0) {
      PyMem_Free(gathered);
      return false;
    }
    memcpy(data, gathered, (size_t)view->len);
    PyMem_Free(gathered);
  }
  if (kind == PYCONV_BOOLEAN) {
    unsigned char * bytes = data;
    for (size_t i = 0; i < count; ++i) {
      bytes[i] = bytes[i] != 0;
    }
  }
  return true;
}

static bool whole_elements(const Py_buffer * view, const char * name, pyconv_kind kind)
{
  if (view->len % (Py_ssize_t)kind_size(kind) != 0) {
    PyErr_Format(
      PyExc_ValueError, "a buffer of %zd bytes in '%s' is not a whole number of %zu-byte elements",
      view->len, name, kind_size(kind));
    return false;
  }
  return true;
}

// Whether `length` bytes from `begin` share a byte with the elements
// allocated in the sequence record at `sequence`.
static bool within_elements(const void * sequence, size_t element_size, const void * begin, size_t length)
{
  const pyconv_sequence * record = sequence;
  const char * b = begin;
  const char * data = record->data;
  return length > 0 && record->capacity > 0 &&
         ranges_overlap(b, b + length, data, data + record->capacity * element_size);
}

// The elements are copied into a record of our own; the view is released,
// and only then are the member's old elements released and the filled
// record moved in. Nothing reaches the filled record before that, so its
// elements need no zeroing. Any failure (no memory for the record, a failed
// gather, a conversion running in the old elements) leaves the member as
// it was. Releases the view.
static bool primitive_sequence_through_record(
  Py_buffer * view, pyconv_kind kind, void * sequence, size_t count)
{
  pyconv_sequence filled = {NULL, 0, 0};
  bool ok = init_primitive_sequence(kind, &filled, count) &&
    copy_buffer(view, kind, filled.data, count);
  // Releasing the view may run code, so the release check comes after it.
  PyBuffer_Release(view);
  ok = ok && !release_refused(sequence, kind_size(kind), NULL);
  if (ok) {
    fini_primitive_sequence(kind, sequence);
    *(pyconv_sequence *)sequence = filled;
  } else {
    fini_primitive_sequence(kind, &filled);
  }
  return ok;
}

// A buffer that views the member's own elements (a ctypes or numpy array
// over the record's data, assigned back to the attribute) must be read
// before they are released, and so must one that is gathered, which may run
// code: both go through a record of our own. Any other, the usual case,
// lies outside the elements, which are renewed in place with the copy
// right after (no code runs between, and the allocator mostly hands back
// the block just released, whose pages are still mapped).
static bool primitive_sequence_from_buffer(
  PyObject * attr, const char * name, pyconv_kind kind, void * sequence)
{
  Py_buffer view;
  if (PyObject_GetBuffer(attr, &view, PyBUF_SIMPLE) < 0) {
    return false;
  }
  if (!whole_elements(&view, name, kind)) {
    PyBuffer_Release(&view);
    return false;
  }
  const size_t count = (size_t)view.len / kind_size(kind);
  if (!PyBuffer_IsContiguous(&view, 'C') || within_elements(sequence, kind_size(kind), view.buf, (size_t)view.len)) {
    return primitive_sequence_through_record(&view, kind, sequence, count);
  }
  const bool ok = renew_primitive_sequence(kind, sequence, count, false) &&
    copy_buffer(&view, kind, ((pyconv_sequence *)sequence)->data, count);
  PyBuffer_Release(&view);
  return ok;
}

// The items are taken (Python code: iteration, __len__) before the member
// is renewed; converting them runs none.
static bool primitive_sequence_from_items(
  PyObject * attr, const char * name, pyconv_kind kind, void * sequence)
{
  items in;
  if (!take_items(attr, name, &in)) {
    return false;
  }
  const bool ok = renew_primitive_sequence(kind, sequence, (size_t)in.count, true) &&
    store_primitive_items(&in, name, kind, ((pyconv_sequence *)sequence)->data);
  Py_DECREF(in.fast);
  return ok;
}

bool pyconv_from_primitive_sequence(
  PyObject * pymsg, const char * name, pyconv_kind kind, void * sequence)
{
  PyObject * attr = PyObject_GetAttrString(pymsg, name);
  if (!attr) {
    return false;
  }
  const bool ok = PyObject_CheckBuffer(attr) ?
    primitive_sequence_from_buffer(attr, name, kind, sequence) :
    primitive_sequence_from_items(attr, name, kind, sequence);
  Py_DECREF(attr);
  return ok;
}

// `expected` and `given` count `unit`s: bytes of a buffer, items of a list.
static bool wrong_array_length(const char * name, size_t expected, Py_ssize_t given, const char * unit)
{
  PyErr_Format(
    PyExc_ValueError, "expected %zu %s in '%s', got %zd", expected, unit, name, given);
  return false;
}

bool pyconv_from_primitive_array(
  PyObject * pymsg, const char * name, pyconv_kind kind, void * array, size_t count)
{
  PyObject * attr = PyObject_GetAttrString(pymsg, name);
  if (!attr) {
    return false;
  }
  bool ok;
  if (PyObject_CheckBuffer(attr)) {
    Py_buffer view;
    ok = PyObject_GetBuffer(attr, &view, PyBUF_SIMPLE) == 0;
    if (ok) {
      ok = (size_t)view.len == count * kind_size(kind) ?
        copy_buffer(&view, kind, array, count) : wrong_array_length(name, count * kind_size(kind), view.len, "bytes");
      PyBuffer_Release(&view);
    }
  } else {
    items in;
    ok = take_items(attr, name, &in);
    if (ok) {
      ok = (size_t)in.count == count ?
        store_primitive_items(&in, name, kind, array) : wrong_array_length(name, count, in.count, "elements");
      Py_DECREF(in.fast);
    }
  }
  Py_DECREF(attr);
  return ok;
}

bool pyconv_from_string_sequence(PyObject * pymsg, const char * name, void * sequence)
{
  PyObject * attr = PyObject_GetAttrString(pymsg, name);
  if (!attr) {
    return false;
  }
  items in;
  bool ok = take_items(attr, name, &in);
  if (ok) {
    // The items are taken; encoding a str (or a subclass) runs no Python
    // code, so the member itself is renewed and filled.
    rosidl_runtime_c__String__Sequence * s = sequence;
    ok = !release_refused(sequence, sizeof(rosidl_runtime_c__String), NULL);
    if (ok) {
      rosidl_runtime_c__String__Sequence__fini(s);
      ok = rosidl_runtime_c__String__Sequence__init(s, (size_t)in.count) ||
        sequence_init_failed("String__Sequence");
    }
    PyObject ** item = PySequence_Fast_ITEMS(in.fast);
    for (Py_ssize_t i = 0; ok && i < in.count; ++i) {
      ok = store_string(item[i], name, &s->data[i]);
    }
    Py_DECREF(in.fast);
  }
  Py_DECREF(attr);
  return ok;
}

bool pyconv_from_message_sequence(
  PyObject * pymsg, const char * name, const pyconv_message_sequence_type * type, void * sequence)
{
  PyObject * attr = PyObject_GetAttrString(pymsg, name);
  if (!attr) {
    return false;
  }
  items in;
  bool ok = take_items(attr, name, &in);
  if (ok) {
    pyconv_sequence filled = {NULL, 0, 0};
    const bool made = type->init(&filled, (size_t)in.count);
    ok = made || sequence_init_failed(type->sequence_name);
    // An element's converter runs Python code (attribute getters), which
    // may change a list given here: each item is read afresh, within the
    // list's current length, and held while it is converted. The elements
    // are filled in the record of our own, which no Python code can reach.
    for (Py_ssize_t i = 0; ok && i < in.count; ++i) {
      if (i >= PySequence_Fast_GET_SIZE(in.fast)) {
        PyErr_Format(PyExc_ValueError, "'%s' changed its length during the conversion", name);
        ok = false;
        break;
      }
      PyObject * item = PySequence_Fast_GET_ITEM(in.fast, i);
      Py_INCREF(item);
      ok = convert_nested(type->from_py, item, (char *)filled.data + (size_t)i * type->element_size);
      Py_DECREF(item);
    }
    if (made && release_refused(sequence, type->element_size, type->element_owns)) {
      // a conversion runs in what the member holds: it keeps it
      type->fini(&filled);
      ok = false;
    } else if (made) {
      // what the member holds now (Python code may have put something
      // there meanwhile) is released; the filled record takes its place
      type->fini(sequence);
      *(pyconv_sequence *)sequence = filled;
    }
    Py_DECREF(in.fast);
  }
  Py_DECREF(attr);
  return ok;
}

// ---- To Python ----

PyObject * pyconv_new_message(const char * module, const char * class_name)
{
  PyObject * pymessage_module = PyImport_ImportModule(module);
  if (!pymessage_module) {
    return NULL;
  }
  PyObject * pymessage_class = PyObject_GetAttrString(pymessage_module, class_name);
  Py_DECREF(pymessage_module);
  if (!pymessage_class) {
    return NULL;
  }
  PyObject * pymsg = PyObject_CallObject(pymessage_class, NULL);
  Py_DECREF(pymessage_class);
  return pymsg;
}

// Sets the attribute to `value` (a new reference, or NULL when making it
// failed) and releases the value.
static bool store_attr(PyObject * pymsg, const char * name, PyObject * value)
{
  if (!value) {
    return false;
  }
  const int rc = PyObject_SetAttrString(pymsg, name, value);
  Py_DECREF(value);
  return rc == 0;
}

bool pyconv_to_bool(PyObject * pymsg, const char * name, bool value)
{
  return store_attr(pymsg, name, PyBool_FromLong(value));
}

bool pyconv_to_signed(PyObject * pymsg, const char * name, int64_t value)
{
  return store_attr(pymsg, name, PyLong_FromLongLong(value));
}

bool pyconv_to_unsigned(PyObject * pymsg, const char * name, uint64_t value)
{
  return store_attr(pymsg, name, PyLong_FromUnsignedLongLong(value));
}

bool pyconv_to_double(PyObject * pymsg, const char * name, double value)
{
  return store_attr(pymsg, name, PyFloat_FromDouble(value));
}

// A C string as a str: its bytes up to the first NUL, decoded as UTF-8 with
// replacement characters for what is not valid UTF-8.
static PyObject * decode_string(const rosidl_runtime_c__String * s)
{
  const char * text = s->data ? s->data : "";
  return PyUnicode_DecodeUTF8(text, (Py_ssize_t)strlen(text), "replace");
}

bool pyconv_to_string(PyObject * pymsg, const char * name, const rosidl_runtime_c__String * member)
{
  return store_attr(pymsg, name, decode_string(member));
}

bool pyconv_to_message(
  PyObject * pymsg, const char * name, pyconv_to_py_function convert, const void * member)
{
  return store_attr(pymsg, name, convert((void *)member));
}

// True when `frombytes` is array.array's own C method bound to `array`,
// taking its one argument directly (no argument tuple): that method copies
// the bytes it is lent and releases them before it returns. A type name
// alone proves nothing (any class may call itself "array.array"), and a
// frombytes written in Python could keep what it is given.
static bool builtin_frombytes(PyObject * array, PyObject * frombytes)
{
  if (!PyCFunction_Check(frombytes) || PyCFunction_GET_SELF(frombytes) != array) {
    return false;
  }
  const PyMethodDef * method = ((PyCFunctionObject *)frombytes)->m_ml;
  return strcmp(method->ml_name, "frombytes") == 0 && (method->ml_flags & (METH_O | METH_FASTCALL)) != 0;
}

// A read-only window on C data, lent to array.array's own frombytes for
// one call. A memoryview would do the same, but the collector tracks
// memoryviews: Python code that a collection runs in the middle of the call
// (a gc.callbacks hook, a finalizer) could find it with gc.get_objects()
// and keep a slice of it that outlives the structure. The collector does
// not track a lender, nothing that it tracks refers to one (frombytes gets
// it as its one argument, with no argument tuple), and its type cannot be
// instantiated from Python: no Python code can reach the C data through it.
// Once the call has returned, the lender has no buffer out and refuses
// every later request.
typedef struct lender
{
  PyObject_HEAD
  const void * data;  // NULL once the call has returned
  Py_ssize_t length;
  Py_ssize_t exports;
} lender;

static int lender_getbuffer(PyObject * self, Py_buffer * view, int flags)
{
  lender * l = (lender *)self;
  if (!l->data) {
    view->obj = NULL;
    PyErr_SetString(PyExc_BufferError, "the message data lent to this call is no longer available");
    return -1;
  }
  // read-only: a request for a writable buffer fails
  if (PyBuffer_FillInfo(view, self, (void *)l->data, l->length, 1, flags) < 0) {
    return -1;
  }
  ++l->exports;
  return 0;
}

static void lender_releasebuffer(PyObject * self, Py_buffer * view)
{
  (void)view;
  --((lender *)self)->exports;
}

static PyBufferProcs lender_buffer = {
  .bf_getbuffer = lender_getbuffer,
  .bf_releasebuffer = lender_releasebuffer,
};

static PyTypeObject lender_type = {
  PyVarObject_HEAD_INIT(NULL, 0)
  .tp_name = "rosidl_generator_py.message_data",
  .tp_basicsize = sizeof(lender),
  .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
  .tp_as_buffer = &lender_buffer,
};

// Appends `length` bytes of C data to an array by its own frombytes, in one
// copy with no intermediate object, through a lender.
static bool append_lent(PyObject * frombytes, const void * data, size_t length)
{
  lender * l = PyObject_New(lender, &lender_type);
  if (!l) {
    return false;
  }
  l->data = data;
  l->length = (Py_ssize_t)length;
  l->exports = 0;
  PyObject * result = PyObject_CallOneArg(frombytes, (PyObject *)l);
  const Py_ssize_t still_out = l->exports;
  l->data = NULL;
  l->length = 0;
  Py_DECREF(l);
  if (still_out != 0) {
    // array.array's frombytes releases what it is lent before it returns;
    // a buffer still out would read the structure after it is gone
    Py_FatalError("a buffer over message data outlived the frombytes call it was lent to");
  }
  if (!result) {
    return false;
  }
  Py_DECREF(result);
  return true;
}

// Appends a copy of the C data as a bytes object, which any frombytes may
// keep.
static bool append_through_bytes(PyObject * frombytes, const void * data, size_t length)
{
  PyObject * bytes = PyBytes_FromStringAndSize(data, (Py_ssize_t)length);
  if (!bytes) {
    return false;
  }
  PyObject * result = PyObject_CallFunctionObjArgs(frombytes, bytes, NULL);
  Py_DECREF(bytes);
  if (!result) {
    return false;
  }
  Py_DECREF(result);
  return true;
}

// The C elements an array attribute is refilled from: a sequence's record,
// read anew whenever Python code may have changed it, or a fixed-size
// array's elements in place.
typedef struct elements
{
  const pyconv_sequence * record;  // NULL for a fixed-size array
  const void * data;
  size_t size;
} elements;

static void read_elements(elements * source)
{
  if (source->record) {
    source->data = source->record->data;
    source->size = source->record->size;
  }
}

static bool refill_array(PyObject * array, const char * name, pyconv_kind kind, elements * source)
{
  // Readying the lender's type (once per process) allocates objects the
  // collector tracks, so it may run Python code: it is done before any
  // element is read, never between the last read and the copy.
  if (!(lender_type.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&lender_type) < 0) {
    return false;
  }
  if (strcmp(Py_TYPE(array)->tp_name, "array.array") != 0) {
    return wrong_type("an array.array", name, array);
  }
  PyObject * itemsize_attr = PyObject_GetAttrString(array, "itemsize");
  if (!itemsize_attr) {
    return false;
  }
  const size_t itemsize = PyLong_AsSize_t(itemsize_attr);
  Py_DECREF(itemsize_attr);
  if (itemsize != kind_size(kind)) {
    // replaces whatever error reading the item size left
    PyErr_SetString(PyExc_RuntimeError, "itemsize doesn't match expectation");
    return false;
  }
  const Py_ssize_t held = PyObject_Size(array);
  if (held < 0) {
    return false;
  }
  if (held > 0) {
    PyObject * pop = PyObject_GetAttrString(array, "pop");
    if (!pop) {
      return false;
    }
    for (Py_ssize_t i = 0; i < held; ++i) {
      PyObject * popped = PyObject_CallFunctionObjArgs(pop, NULL);
      if (!popped) {
        Py_DECREF(pop);
        return false;
      }
      Py_DECREF(popped);
    }
    Py_DECREF(pop);
  }
  read_elements(source);
  if (source->size == 0) {
    return true;
  }
  PyObject * frombytes = PyObject_GetAttrString(array, "frombytes");
  if (!frombytes) {
    return false;
  }
  // Fetching frombytes ran Python code: the elements are read once more,
  // and nothing runs between this read and the copy.
  read_elements(source);
  bool ok = true;
  if (source->size > (size_t)PY_SSIZE_T_MAX / itemsize) {
    PyErr_NoMemory();
    ok = false;
  } else if (source->size > 0) {
    ok = builtin_frombytes(array, frombytes) ?
      append_lent(frombytes, source->data, source->size * itemsize) :
      append_through_bytes(frombytes, source->data, source->size * itemsize);
  }
  Py_DECREF(frombytes);
  return ok;
}

static bool to_array_attribute(
  PyObject * pymsg, const char * name, pyconv_kind kind, elements * source)
{
  PyObject * array = PyObject_GetAttrString(pymsg, name);
  if (!array) {
    return false;
  }
  const bool ok = refill_array(array, name, kind, source);
  Py_DECREF(array);
  return ok;
}

bool pyconv_to_primitive_sequence(
  PyObject * pymsg, const char * name, pyconv_kind kind, const void * sequence)
{
  elements source = {sequence, NULL, 0};
  return to_array_attribute(pymsg, name, kind, &source);
}

bool pyconv_to_primitive_array(
  PyObject * pymsg, const char * name, pyconv_kind kind, const void * array, size_t count)
{
  elements source = {NULL, array, count};
  return to_array_attribute(pymsg, name, kind, &source);
}

// A new list of `size` items, each NULL until the caller sets it. Python
// code must not see such a list: reading a NULL item crashes the
// interpreter, and a list that code empties or resizes would have its items
// set past its end. A new list is one the collector tracks, so code that a
// collection runs (a gc.callbacks hook), or the element class constructors
// that a message list's conversion calls, could find it with
// gc.get_objects(). The list is therefore taken from the collector until
// every item is set (list_filled); nothing else refers to it meanwhile.
static PyObject * new_list(size_t size)
{
  if (size > (size_t)PY_SSIZE_T_MAX) {
    return PyErr_NoMemory();
  }
  PyObject * list = PyList_New((Py_ssize_t)size);
  if (list) {
    PyObject_GC_UnTrack(list);
  }
  return list;
}

// Gives a list from new_list, every item set, back to the collector.
static PyObject * list_filled(PyObject * list)
{
  PyObject_GC_Track(list);
  return list;
}

static bool member_changed(const char * name)
{
  PyErr_Format(PyExc_RuntimeError, "'%s' changed while it was converted", name);
  return false;
}

// A new list (from new_list) as long as the elements of `source`. Making it
// may run a collection, and through it Python code that lets another
// thread renew the member: the elements are read again once the list is
// made, and a member whose size changed meanwhile fails the conversion
// (its elements, at their new place, are what the caller reads).
static PyObject * list_for(elements * source, const char * name)
{
  read_elements(source);
  const size_t size = source->size;
  PyObject * list = new_list(size);
  if (!list) {
    return NULL;
  }
  read_elements(source);
  if (source->size != size) {
    Py_DECREF(list);
    member_changed(name);
    return NULL;
  }
  return list;
}

// Booleans as a new list; no Python code runs while its items are made.
static bool to_bool_list(PyObject * pymsg, const char * name, elements * source)
{
  PyObject * list = list_for(source, name);
  if (!list) {
    return false;
  }
  const bool * data = source->data;
  for (size_t i = 0; i < source->size; ++i) {
    PyList_SET_ITEM(list, (Py_ssize_t)i, PyBool_FromLong(data[i]));
  }
  return store_attr(pymsg, name, list_filled(list));
}

bool pyconv_to_bool_list(PyObject * pymsg, const char * name, const void * sequence)
{
  elements source = {sequence, NULL, 0};
  return to_bool_list(pymsg, name, &source);
}

bool pyconv_to_bool_array(PyObject * pymsg, const char * name, const bool * array, size_t count)
{
  elements source = {NULL, array, count};
  return to_bool_list(pymsg, name, &source);
}

// Strings as a new list. Decoding makes str objects, which the collector
// does not track, and the "replace" handler runs no Python code: nothing
// runs while the items are made.
bool pyconv_to_string_list(PyObject * pymsg, const char * name, const void * sequence)
{
  elements source = {sequence, NULL, 0};
  PyObject * list = list_for(&source, name);
  if (!list) {
    return false;
  }
  const rosidl_runtime_c__String * data = source.data;
  for (size_t i = 0; i < source.size; ++i) {
    PyObject * text = decode_string(&data[i]);
    if (!text) {
      Py_DECREF(list);
      return false;
    }
    PyList_SET_ITEM(list, (Py_ssize_t)i, text);
  }
  return store_attr(pymsg, name, list_filled(list));
}

bool pyconv_to_message_list(
  PyObject * pymsg, const char * name, const pyconv_message_sequence_type * type,
  const void * sequence)
{
  elements source = {sequence, NULL, 0};
  PyObject * list = list_for(&source, name);
  if (!list) {
    return false;
  }
  const pyconv_sequence * record = sequence;
  const char * data = source.data;
  for (size_t i = 0; i < source.size; ++i) {
    // Each element's conversion runs Python code: the record must still be
    // the one the list was made for before the next element is read.
    if (record->data != data || record->size != source.size) {
      Py_DECREF(list);
      return member_changed(name);
    }
    PyObject * element = type->to_py((void *)(data + i * type->element_size));
    if (!element) {
      Py_DECREF(list);
      return false;
    }
    PyList_SET_ITEM(list, (Py_ssize_t)i, element);
  }
  return store_attr(pymsg, name, list_filled(list));
}
