"""The road of a Python program's message, for every structure of the package,
through the extension module's capsules alone: a Python object with random
values -> convert_from_py into a structure from create_ros_message -> the
type support capsule's dispatch handle asked for rosidl_typesupport_fastrtps_c
-> serialize -> deserialize into a second structure -> convert_to_py -> an
object equal to the first; both structures destroyed.

The structure tables (members and their types) and the directories of the
Python classes come from the build (build_paths.json of the converter tests,
named by TALVOREN_PY_TEST_PATHS, read by tests/test_support/py_build_paths.py);
the middleware's part, serialization
through the dispatch handle, from the cdr_transport library
(TALVOREN_CDR_TRANSPORT)."""

import array
import ctypes
import importlib
import os
import random
import struct
import sys

import pytest

from module_contents import MODULE_IMPORT, capsule_pointer, structures

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "test_support"))
from py_build_paths import registry_structures  # noqa: E402

# Every structure of every package by "<package>/<kind>/<Name>", the form in
# which member types name nested messages.
TABLE = {f"{s.package}/{s.kind}/{s.class_name}": s for s in registry_structures()}

INTEGER_RANGES = {
    "int8": (-2**7, 2**7 - 1), "uint8": (0, 2**8 - 1), "byte": (0, 2**8 - 1), "char": (-2**7, 2**7 - 1),
    "int16": (-2**15, 2**15 - 1), "uint16": (0, 2**16 - 1),
    "int32": (-2**31, 2**31 - 1), "uint32": (0, 2**32 - 1),
    "int64": (-2**63, 2**63 - 1), "uint64": (0, 2**64 - 1),
}
TYPECODES = {"int8": "b", "uint8": "B", "byte": "B", "uint16": "H", "int32": "i", "uint32": "I", "int64": "q",
             "float32": "f", "float64": "d"}
TEXTS = ["", "a", "Waschraum sauber ✓", "厕所 清洁", "ü" * 40, "tab\tand\nline"]


class RandomValues:
    """Values of every member type, in the Python classes' representation:
    numeric sequences and arrays as array.array, other sequences as lists,
    nested messages as objects; floats exactly representable in their C type,
    integers including both extremes of their kind."""

    def __init__(self, seed):
        self.rng = random.Random(seed)

    def primitive(self, type_text):
        rng = self.rng
        if type_text == "bool":
            return rng.random() < 0.5
        if type_text == "string":
            return rng.choice(TEXTS)
        if type_text in INTEGER_RANGES:
            low, high = INTEGER_RANGES[type_text]
            return rng.choice([low, high, 0, rng.randint(low, high)])
        if type_text == "float32":
            return struct.unpack("f", struct.pack("f", rng.uniform(-1e6, 1e6)))[0]
        if type_text == "float64":
            return rng.choice([rng.uniform(-1e300, 1e300), rng.uniform(-1, 1), 0.0])
        raise ValueError(f"no values for {type_text}")

    def element(self, type_text):
        if "/" in type_text:
            return self.message(TABLE[type_text])
        return self.primitive(type_text)

    def member(self, type_text):
        if type_text.startswith("sequence<"):
            element = type_text[len("sequence<"):-1]
            items = [self.element(element) for _ in range(self.rng.choice([0, 1, 3]))]
            return array.array(TYPECODES[element], items) if element in TYPECODES else items
        if type_text.endswith("]"):
            element, count = type_text[:-1].split("[")
            items = [self.element(element) for _ in range(int(count))]
            return array.array(TYPECODES[element], items) if element in TYPECODES else items
        return self.element(type_text)

    def message(self, structure):
        obj = python_class(structure)()
        for name, type_text in structure.members:
            setattr(obj, name, self.member(type_text))
        return obj


def python_class(structure):
    return getattr(importlib.import_module(structure.module), structure.class_name)


@pytest.fixture(scope="module")
def module():
    return importlib.import_module(MODULE_IMPORT)


@pytest.fixture(scope="module")
def transport():
    lib = ctypes.CDLL(os.environ["TALVOREN_CDR_TRANSPORT"])
    lib.cdr_transport_serialize.restype = ctypes.c_void_p
    lib.cdr_transport_serialize.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_size_t)]
    lib.cdr_transport_deserialize.restype = ctypes.c_bool
    lib.cdr_transport_deserialize.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p]
    lib.cdr_transport_free.argtypes = [ctypes.c_void_p]
    return lib


class Capsules:
    """The entry points of one structure, taken from the module's capsules.
    The converters run with the interpreter lock held (PYFUNCTYPE) and raise
    the exception they leave set."""

    def __init__(self, module, s):
        def pointer(entry):
            return capsule_pointer(getattr(module, s.attribute(entry)))

        self.create = ctypes.CFUNCTYPE(ctypes.c_void_p)(pointer("create_ros_message"))
        self.destroy = ctypes.CFUNCTYPE(None, ctypes.c_void_p)(pointer("destroy_ros_message"))
        self.convert_from_py = ctypes.PYFUNCTYPE(ctypes.c_bool, ctypes.py_object, ctypes.c_void_p)(
            pointer("convert_from_py"))
        self.convert_to_py = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(pointer("convert_to_py"))
        self.type_support = pointer("type_support")


def publish_and_receive(capsules, transport, obj):
    """obj -> C structure -> CDR bytes -> C structure -> a new object."""
    sent = capsules.create()
    received = capsules.create()
    assert sent and received
    try:
        assert capsules.convert_from_py(obj, sent) is True
        size = ctypes.c_size_t()
        data = transport.cdr_transport_serialize(capsules.type_support, sent, ctypes.byref(size))
        assert data, "serialization failed"
        try:
            assert transport.cdr_transport_deserialize(capsules.type_support, data, size, received)
        finally:
            transport.cdr_transport_free(data)
        return capsules.convert_to_py(received)
    finally:
        capsules.destroy(sent)
        capsules.destroy(received)


STRUCTURES = structures()


def test_every_structure_is_in_the_table():
    assert len(STRUCTURES) == 398
    missing = [s.c_name for s in STRUCTURES if f"talvoren_protocol/{s.kind}/{s.type_name}" not in TABLE]
    assert not missing


@pytest.mark.parametrize("structure", STRUCTURES, ids=lambda s: f"{s.kind}/{s.type_name}")
def test_message_survives_the_road(module, transport, structure):
    capsules = Capsules(module, structure)
    entry = TABLE[f"talvoren_protocol/{structure.kind}/{structure.type_name}"]
    # a freshly constructed object, then objects with random values
    objects = [python_class(entry)()] + [RandomValues(f"{structure.c_name}/{seed}").message(entry)
                                         for seed in range(3)]
    for obj in objects:
        back = publish_and_receive(capsules, transport, obj)
        assert type(back) is type(obj)
        assert back == obj
