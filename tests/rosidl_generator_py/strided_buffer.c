// Loaded by the Python tests through ctypes (the interpreter supplies the C
// API): an object that lends raw memory as a one-dimensional strided
// buffer, strides included even when the request asks for none, as an
// exporter may. The converters gather such a buffer instead of copying it
// in one piece. The object does not keep the memory alive.
#include <Python.h>

typedef struct strided
{
  PyObject_HEAD
  char * buf;
  Py_ssize_t shape;
  Py_ssize_t strides;
  Py_ssize_t itemsize;
  char format[2];
} strided;

static int strided_getbuffer(PyObject * self, Py_buffer * view, int flags)
{
  (void)flags;
  strided * s = (strided *)self;
  view->obj = Py_NewRef(self);
  view->buf = s->buf;
  view->len = s->shape * s->itemsize;
  view->readonly = 1;
  view->itemsize = s->itemsize;
  view->format = s->format;
  view->ndim = 1;
  view->shape = &s->shape;
  view->strides = &s->strides;
  view->suboffsets = NULL;
  view->internal = NULL;
  return 0;
}

static PyBufferProcs strided_buffer_procs = {.bf_getbuffer = strided_getbuffer};

static PyTypeObject strided_type = {
  PyVarObject_HEAD_INIT(NULL, 0)
  .tp_name = "pyconv_tests.strided_buffer",
  .tp_basicsize = sizeof(strided),
  .tp_flags = Py_TPFLAGS_DEFAULT,
  .tp_as_buffer = &strided_buffer_procs,
};

// `count` items of `itemsize` bytes, the first at `address`, each `stride`
// bytes after the one before (negative: backwards); `format` is the
// struct module's code of an item.
PyObject * pyconv_strided_buffer(
  Py_ssize_t address, Py_ssize_t count, Py_ssize_t itemsize, Py_ssize_t stride, char format)
{
  if (!(strided_type.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&strided_type) < 0) {
    return NULL;
  }
  strided * s = PyObject_New(strided, &strided_type);
  if (!s) {
    return NULL;
  }
  s->buf = (char *)address;
  s->shape = count;
  s->strides = stride;
  s->itemsize = itemsize;
  s->format[0] = format;
  s->format[1] = '\0';
  return (PyObject *)s;
}
