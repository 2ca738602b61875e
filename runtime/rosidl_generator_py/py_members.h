// What the generated Python converters share: the class check, the class
// lookup and the conversion of every kind of member in both directions,
// written once for every structure. The generated code is the member list:
// one call per member, in declaration order.
//
// Every function here is internal to each Python conversion library
// (hidden). All of them are called with the interpreter lock held, and each
// one that returns false or NULL has set a Python exception.
#ifndef TALVOREN__ROSIDL_GENERATOR_PY__PY_MEMBERS_H_
#define TALVOREN__ROSIDL_GENERATOR_PY__PY_MEMBERS_H_

#include <Python.h>

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "rosidl_runtime_c/string.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PYCONV_INTERNAL __attribute__((visibility("hidden")))

// Primitive kinds of members and sequence elements.
typedef enum pyconv_kind
{
  PYCONV_BOOLEAN,
  PYCONV_INT8,
  PYCONV_UINT8,
  PYCONV_UINT16,
  PYCONV_INT32,
  PYCONV_UINT32,
  PYCONV_INT64,
  PYCONV_FLOAT,
  PYCONV_DOUBLE,
} pyconv_kind;

// A structure's converters, as every package exports them.
typedef bool (* pyconv_from_py_function)(PyObject * pymsg, void * ros_message);
typedef PyObject * (* pyconv_to_py_function)(void * ros_message);

// A sequence record as every package lays it out (rosidl_runtime_c's and
// the generated ones alike): the element array, the elements in use, the
// elements allocated.
typedef struct pyconv_sequence
{
  void * data;
  size_t size;
  size_t capacity;
} pyconv_sequence;

// What a structure owns outside its own bytes, as far as a conversion can
// run there: the element arrays of its sequences and, through its nested
// members and its message elements, what those own in turn (strings' text
// is left out: no structure lies in it). A sequence member gives its
// record's offset, its element size and what each element owns (NULL:
// nothing); a nested member its offset, element size 0 and what it owns.
// The generated code writes one such table per message type whose
// sequences may be released while Python code runs.
typedef struct pyconv_storage_type pyconv_storage_type;

typedef struct pyconv_storage_member
{
  size_t offset;
  size_t element_size;
  const pyconv_storage_type * owns;
} pyconv_storage_member;

struct pyconv_storage_type
{
  size_t count;
  const pyconv_storage_member * members;
};

// What the converters need to know of a message type used as a sequence
// element: the sequence record's name (for the failure text), the element
// size, the record's initializer (into an empty record) and finalizer, the
// element type's two converters and what one element owns (NULL: nothing
// outside its bytes).
typedef struct pyconv_message_sequence_type
{
  const char * sequence_name;  // "geometry_msgs__msg__Point__Sequence"
  size_t element_size;
  bool (* init)(void * sequence, size_t size);
  void (* fini)(void * sequence);
  pyconv_from_py_function from_py;
  pyconv_to_py_function to_py;
  const pyconv_storage_type * element_owns;
} pyconv_message_sequence_type;

// ---- Conversions in progress ----
//
// Converters call Python code (attribute getters, __len__, class
// constructors, setters), and that code may call a converter again. Every
// converter brackets its work with a frame over its structure's own bytes
// (its nested members included, not the element arrays its sequences point
// to). Two things are refused with a RuntimeError "cannot convert into a
// message structure while another conversion reads or writes it", each
// before it changes anything:
//
// - A conversion from Python by a converter of this library into bytes that
//   overlap a structure which a converter of this library is reading or
//   writing, in this thread or another. A converter that the helpers call
//   directly for a nested member or a sequence element is no re-entry: the
//   helpers announce that call, and the converter recognizes it by address
//   and function. A conversion by another package's converter into the
//   structure (std_msgs' Header converter into X.header while this
//   package's converter fills X) is not refused: that alone frees nothing
//   the outer conversion uses.
// - Releasing storage in which a conversion is running. A converter may be
//   called on an element of a sequence, through a pointer the caller read
//   from the owner's record: that element lies in the owner's element
//   array, outside the owner's bytes. Before a conversion releases a
//   sequence's elements (a primitive or string sequence renewed, a message
//   sequence's old record replaced by the filled one), it checks that no
//   conversion in progress lies in what they own (the element array, and
//   for messages what every element owns in turn); if one does, the
//   conversion fails and the member keeps what it held.
//
// The frames of every conversion library built with these helpers (this
// package's and the nested packages') are kept in one list per process,
// guarded by the interpreter lock and found through the interpreter's
// dictionary, so that the release check sees a conversion by another
// package's converter (geometry_msgs' Point32 converter on an element of a
// polygon inside this package's structure) as well as its own. A message
// sequence being filled is a record of the converter's own, as is a
// primitive sequence copied from a buffer that may view the member's old
// elements, any other primitive sequence is renewed only once its Python
// code has run, and a sequence being read to Python is read
// after the last Python code that comes before its elements (a message
// list again after each element), so no conversion reaches freed memory
// through a converter built with these helpers.
typedef struct pyconv_frame
{
  const char * begin;
  const char * end;
  const void * library;  // the conversion library whose converter opened it
  struct pyconv_frame ** list;  // the list it is kept in
  struct pyconv_frame * prev;
  struct pyconv_frame * next;
} pyconv_frame;

// Opens the frame of a conversion into `ros_message` (`size` bytes) by
// `self`, the converter running; false (RuntimeError set, no frame open)
// when another conversion is reading or writing those bytes.
PYCONV_INTERNAL bool pyconv_begin_from_py(
  pyconv_frame * frame, void * ros_message, size_t size, pyconv_from_py_function self);
// Opens the frame of a conversion that reads `ros_message`; never refused.
PYCONV_INTERNAL void pyconv_begin_to_py(pyconv_frame * frame, const void * ros_message, size_t size);
PYCONV_INTERNAL void pyconv_end(pyconv_frame * frame);

// ---- From Python into an initialized C structure ----

// The class check: the object's class path ("<__module__>.<__name__>" of
// its __class__) must begin with the `length` characters of `class_path`.
// Touches no structure.
PYCONV_INTERNAL bool pyconv_check_class(PyObject * pymsg, const char * class_path, size_t length);

// A primitive member of the given kind at `member`: a bool exactly for
// PYCONV_BOOLEAN, an int for the integer kinds (stored as its low bits),
// a float for PYCONV_FLOAT and PYCONV_DOUBLE.
PYCONV_INTERNAL bool pyconv_from_primitive(
  PyObject * pymsg, const char * name, pyconv_kind kind, void * member);
// A string member: a str, stored as UTF-8 up to its first NUL.
PYCONV_INTERNAL bool pyconv_from_string(
  PyObject * pymsg, const char * name, rosidl_runtime_c__String * member);
// A nested message member, by the nested type's converter.
PYCONV_INTERNAL bool pyconv_from_message(
  PyObject * pymsg, const char * name, pyconv_from_py_function convert, void * member);
// A sequence of primitives (`sequence` is the rosidl_runtime_c__<kind>__Sequence
// record): from a buffer in one copy, or item by item from any sequence.
// A buffer that views the member's own elements, or one that must be
// gathered, is copied into a record of our own, which takes the member's
// place once every element is in it; any failure there, an allocation
// failure among them, leaves the member as it was. Otherwise the member is
// renewed once its Python code (attribute, iteration, __len__) has run and
// filled in place: from a buffer in one copy right away, from items with
// its elements at zero until they are stored (code that a collection runs
// meanwhile sees nothing the heap held); when an item fails, the elements
// from it on are zero (false for booleans), and when the runtime cannot
// make the elements the member is left empty. A conversion running in the
// old elements refuses any change (the member keeps them).
PYCONV_INTERNAL bool pyconv_from_primitive_sequence(
  PyObject * pymsg, const char * name, pyconv_kind kind, void * sequence);
// A fixed-size array of `count` primitives, filled in place: from a buffer
// (which may view the array itself) as memmove copies, a failure leaving
// the array as it was; item by item, the elements from a failing item on
// left at zero.
PYCONV_INTERNAL bool pyconv_from_primitive_array(
  PyObject * pymsg, const char * name, pyconv_kind kind, void * array, size_t count);
// A sequence of strings, renewed once its Python code has run (refused, as
// for primitives, while a conversion runs in the old array).
PYCONV_INTERNAL bool pyconv_from_string_sequence(
  PyObject * pymsg, const char * name, void * sequence);
// A sequence of messages of the given type. Each element's converter runs
// Python code, so the elements are filled in a record of our own, which
// takes the member's place at the end (what the member holds then is
// released): nothing that Python code does to the member can free what is
// being filled. On failure the member gets the partly filled record, whose
// elements after the failing one are as initialized. When a conversion runs
// in what the member holds at the end (its elements, or what they own), the
// filled record is released instead and the member keeps what it holds.
PYCONV_INTERNAL bool pyconv_from_message_sequence(
  PyObject * pymsg, const char * name, const pyconv_message_sequence_type * type, void * sequence);

// ---- From a C structure to a new Python object ----

// The class lookup: imports `module` (on every call), takes its attribute
// `class_name` and calls it without arguments. Returns the new object.
PYCONV_INTERNAL PyObject * pyconv_new_message(const char * module, const char * class_name);

// Each of these sets the attribute `name` of `pymsg` to a new value made
// from the member.
PYCONV_INTERNAL bool pyconv_to_bool(PyObject * pymsg, const char * name, bool value);
PYCONV_INTERNAL bool pyconv_to_signed(PyObject * pymsg, const char * name, int64_t value);
PYCONV_INTERNAL bool pyconv_to_unsigned(PyObject * pymsg, const char * name, uint64_t value);
PYCONV_INTERNAL bool pyconv_to_double(PyObject * pymsg, const char * name, double value);
PYCONV_INTERNAL bool pyconv_to_string(
  PyObject * pymsg, const char * name, const rosidl_runtime_c__String * member);
PYCONV_INTERNAL bool pyconv_to_message(
  PyObject * pymsg, const char * name, pyconv_to_py_function convert, const void * member);
// Sequences and fixed-size arrays of numbers: the object's own array.array
// attribute (whose item size must be the element size) is emptied and
// refilled in one copy. A sequence is given by its record, which is read
// only after the last Python call that comes before the copy; a fixed-size
// array by its `count` elements in place.
PYCONV_INTERNAL bool pyconv_to_primitive_sequence(
  PyObject * pymsg, const char * name, pyconv_kind kind, const void * sequence);
PYCONV_INTERNAL bool pyconv_to_primitive_array(
  PyObject * pymsg, const char * name, pyconv_kind kind, const void * array, size_t count);
// Sequences of booleans and strings, given by their record, and fixed-size
// arrays of booleans: a new list. Making the list may run Python code (a
// collection), which may let another thread renew the member: the record
// is read once the list is made, and the items are made from the elements
// it then names, with no Python code running until the last is set. A
// record whose size changed meanwhile fails the conversion (RuntimeError
// "'<name>' changed while it was converted"). Every list these functions
// make is out of the collector's sight until its last item is set.
PYCONV_INTERNAL bool pyconv_to_bool_list(PyObject * pymsg, const char * name, const void * sequence);
PYCONV_INTERNAL bool pyconv_to_bool_array(
  PyObject * pymsg, const char * name, const bool * array, size_t count);
PYCONV_INTERNAL bool pyconv_to_string_list(PyObject * pymsg, const char * name, const void * sequence);
// A sequence of messages, given by its record: a new list of new objects.
// The record is read once the list is made and again after each element's
// conversion (Python code); a record that changed meanwhile fails the
// conversion (the same RuntimeError).
PYCONV_INTERNAL bool pyconv_to_message_list(
  PyObject * pymsg, const char * name, const pyconv_message_sequence_type * type,
  const void * sequence);

#ifdef __cplusplus
}
#endif

#endif  // TALVOREN__ROSIDL_GENERATOR_PY__PY_MEMBERS_H_
