"""Calls the Python converters through ctypes, as the extension module does.

The converters run with the interpreter lock held (ctypes.PyDLL), and ctypes
raises the Python exception that a converter leaves set, so a false or NULL
result surfaces as that exception and a true result with an exception set
fails the call as well.

Paths come from build_paths.json, written by the build
(TALVOREN_PY_TEST_PATHS, or build/ of this checkout), through
tests/test_support/py_build_paths.py.
"""
import contextlib
import ctypes
import gc
import importlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'test_support'))
from py_build_paths import PATHS, registry_structures  # noqa: E402

# Every structure of every package, by C type name.
STRUCTURES = {s.c_type: s for s in registry_structures()}

PACKAGE_STRUCTURES = [s for s in STRUCTURES.values() if s.package == 'talvoren_protocol']

_c_libraries = {}
_py_libraries = {}
# How the libraries are loaded (ctypes.RTLD_GLOBAL lets a preloaded
# interposer find the definitions it forwards to).
LOAD_MODE = ctypes.DEFAULT_MODE


def c_library(package):
    if package not in _c_libraries:
        _c_libraries[package] = ctypes.CDLL(PATHS['libraries'][package]['generator_c'], mode=LOAD_MODE)
    return _c_libraries[package]


def py_library(package):
    if package not in _py_libraries:
        _py_libraries[package] = ctypes.PyDLL(PATHS['libraries'][package]['generator_py'], mode=LOAD_MODE)
    return _py_libraries[package]


def python_class(structure):
    return getattr(importlib.import_module(structure.module), structure.class_name)


def by_class(name, package='talvoren_protocol'):
    """The structure whose Python class is `name`."""
    for s in STRUCTURES.values():
        if s.package == package and s.class_name == name:
            return s
    raise KeyError(name)


class Api:
    """The converters and the C functions of one structure."""

    def __init__(self, structure):
        self.structure = structure
        py = py_library(structure.package)
        c = c_library(structure.package)
        self._from_py = getattr(py, structure.converter_prefix + '__convert_from_py')
        self._from_py.argtypes = [ctypes.py_object, ctypes.c_void_p]
        self._from_py.restype = ctypes.c_bool
        self._to_py = getattr(py, structure.converter_prefix + '__convert_to_py')
        self._to_py.argtypes = [ctypes.c_void_p]
        self._to_py.restype = ctypes.py_object
        self._create = getattr(c, structure.c_type + '__create')
        self._create.restype = ctypes.c_void_p
        self._destroy = getattr(c, structure.c_type + '__destroy')
        self._destroy.argtypes = [ctypes.c_void_p]
        self._are_equal = getattr(c, structure.c_type + '__are_equal')
        self._are_equal.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self._are_equal.restype = ctypes.c_bool
        self.python_class = python_class(structure)

    def from_py(self, obj, message):
        """convert_from_py; True, or raises the exception it set."""
        return self._from_py(ctypes.py_object(obj), message)

    def to_py(self, message):
        return self._to_py(message)

    def are_equal(self, a, b):
        return self._are_equal(a, b)

    @contextlib.contextmanager
    def message(self):
        """A C structure made by __create, destroyed on leaving."""
        message = self._create()
        assert message
        try:
            yield message
        finally:
            self._destroy(message)

    def round_trip(self, obj):
        """obj -> C structure -> a new object."""
        with self.message() as message:
            assert self.from_py(obj, message) is True
            return self.to_py(message)


_libc = ctypes.CDLL(None)
_libc.malloc.restype = ctypes.c_void_p
_libc.malloc.argtypes = [ctypes.c_size_t]
_libc.free.argtypes = [ctypes.c_void_p]


def leave_garbage(size, byte=0xA5):
    """Frees a block of `size` bytes that all hold `byte`, which the next
    allocation of that size is likely to get back."""
    block = _libc.malloc(size)
    ctypes.memset(block, byte, size)
    _libc.free(block)


def api(name, package='talvoren_protocol'):
    return Api(by_class(name, package))


def fill(obj, **values):
    """Sets the object's members to the values given; returns it."""
    for member, value in values.items():
        setattr(obj, member, value)
    return obj


def new(name, package='talvoren_protocol', **values):
    """A new object of the structure's Python class, with the values given."""
    return fill(python_class(by_class(name, package))(), **values)


# ---- Reaching into a structure through the C introspection tables ----

class _TypeSupport(ctypes.Structure):
    _fields_ = [('typesupport_identifier', ctypes.c_char_p), ('data', ctypes.c_void_p), ('func', ctypes.c_void_p)]


class _Member(ctypes.Structure):
    _fields_ = [
        ('name_', ctypes.c_char_p), ('type_id_', ctypes.c_uint8), ('string_upper_bound_', ctypes.c_size_t),
        ('members_', ctypes.c_void_p), ('is_array_', ctypes.c_bool), ('array_size_', ctypes.c_size_t),
        ('is_upper_bound_', ctypes.c_bool), ('offset_', ctypes.c_uint32), ('default_value_', ctypes.c_void_p),
        ('size_function', ctypes.c_void_p), ('get_const_function', ctypes.c_void_p),
        ('get_function', ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)),
        ('fetch_function', ctypes.c_void_p), ('assign_function', ctypes.c_void_p),
        ('resize_function', ctypes.CFUNCTYPE(ctypes.c_bool, ctypes.c_void_p, ctypes.c_size_t))]


class _Members(ctypes.Structure):
    _fields_ = [
        ('message_namespace_', ctypes.c_char_p), ('message_name_', ctypes.c_char_p),
        ('member_count_', ctypes.c_uint32), ('size_of_', ctypes.c_size_t),
        ('members_', ctypes.POINTER(_Member)), ('init_function', ctypes.c_void_p),
        ('fini_function', ctypes.c_void_p)]


_introspection_libraries = {}


def _members_of(type_support):
    """The C introspection member table a type support handle holds."""
    return ctypes.cast(ctypes.cast(type_support, ctypes.POINTER(_TypeSupport)).contents.data,
                       ctypes.POINTER(_Members)).contents


def _member_table(c_type):
    """The C introspection member table of a structure, by its C type name
    (its package's handle getter fills the nested types' handles)."""
    package = c_type.split('__')[0]
    if package not in _introspection_libraries:
        _introspection_libraries[package] = ctypes.CDLL(PATHS['libraries'][package]['introspection_c'])
    getter = getattr(_introspection_libraries[package],
                     'rosidl_typesupport_introspection_c__get_message_type_support_handle__' + c_type)
    getter.restype = ctypes.c_void_p
    return _members_of(getter())


def _member(table, name):
    for i in range(table.member_count_):
        if table.members_[i].name_.decode() == name:
            return table.members_[i]
    raise KeyError(f'{table.message_namespace_.decode()}__{table.message_name_.decode()}.{name}')


def address(structure, message, path):
    """The address of what `path` names in the structure at `message`:
    members and sequence elements, as in 'data[1].polygon.points[0]'. An
    element is reached through its sequence's get accessor, as a caller
    that reads the owner's record would."""
    table, at = _member_table(structure.c_type), message
    for step in path.split('.'):
        name, _, index = step.partition('[')
        member = _member(table, name)
        at += member.offset_
        if index:
            at = member.get_function(at, int(index.rstrip(']')))
        if member.members_:
            table = _members_of(member.members_)
    return at


class Record(ctypes.Structure):
    """A sequence record: the element array, the elements in use, the
    elements allocated."""
    _fields_ = [('data', ctypes.c_void_p), ('size', ctypes.c_size_t), ('capacity', ctypes.c_size_t)]


def record(structure, message, path):
    """The sequence record that `path` names in the structure at `message`."""
    return Record.from_address(address(structure, message, path))


_strided = None


def strided_buffer(address, count, itemsize, stride, fmt):
    """An object that lends `count` items of `itemsize` bytes from raw
    memory, the first at `address` and each `stride` bytes after the one
    before, as a strided buffer (strides even for a plain request)."""
    global _strided
    if _strided is None:
        _strided = ctypes.PyDLL(PATHS['strided_buffer']).pyconv_strided_buffer
        _strided.argtypes = [ctypes.c_ssize_t] * 4 + [ctypes.c_char]
        _strided.restype = ctypes.py_object
    return _strided(address, count, itemsize, stride, fmt.encode())


def replace_class(monkeypatch, cls, after_init):
    """Puts a subclass of `cls`, under its name and module, into its module,
    where convert_to_py's class lookup finds it; its constructor runs
    after_init(self) once cls's has run. Returns the subclass."""
    def __init__(self):
        cls.__init__(self)
        after_init(self)
    sub = type(cls.__name__, (cls,), {'__slots__': (), '__init__': __init__, '__module__': cls.__module__})
    monkeypatch.setattr(sys.modules[cls.__module__], cls.__name__, sub)
    return sub


def hooked(base, attribute, hook):
    """An object of a subclass of `base` that passes its class check and
    whose `attribute` getter runs `hook`."""
    slot = getattr(base, attribute)

    def get(self):
        hook()
        return slot.__get__(self)
    cls = type(base.__name__, (base,), {
        '__slots__': (), '__module__': base.__module__,
        attribute: property(get, lambda self, value: slot.__set__(self, value))})
    return cls()


def hooked_new(hook, attribute, name, package='talvoren_protocol', **values):
    """An object of `name`'s class, with the values given, whose `attribute`
    getter runs `hook`."""
    return fill(hooked(api(name, package).python_class, attribute, hook), **values)


@contextlib.contextmanager
def collector_hook(hook):
    """Runs hook() as every collection starts, while in the block; the
    collector runs at every other tracked allocation (threshold 1)."""
    def callback(phase, info):
        if phase == 'start':
            hook()
    thresholds = gc.get_threshold()
    gc.callbacks.append(callback)
    gc.set_threshold(1)
    try:
        yield
    finally:
        gc.set_threshold(*thresholds)
        gc.callbacks.remove(callback)
