"""convert_to_py: what it makes of C data that convert_from_py cannot
produce, and how it meets classes that break their contract."""
import array
import ctypes
import ctypes.util
import gc
import sys

import pytest

import pyconv_harness

runtime = ctypes.CDLL(ctypes.util.find_library('rosidl_runtime_c'))
runtime.rosidl_runtime_c__String__assignn.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
runtime.rosidl_runtime_c__String__assignn.restype = ctypes.c_bool


class Record(ctypes.Structure):
    """A string or sequence record: data, size, capacity."""
    _fields_ = [('data', ctypes.c_void_p), ('size', ctypes.c_size_t), ('capacity', ctypes.c_size_t)]


@pytest.mark.parametrize('raw, text', [
    (b'\xff\x41', '\ufffdA'),
    (b'ab\x00cd', 'ab'),
    (b'', ''),
    ('Grüße'.encode(), 'Grüße'),
])
def test_strings_are_decoded_up_to_their_first_nul_with_replacement(raw, text):
    api = pyconv_harness.api('String', 'std_msgs')  # its one member lies at offset 0
    with api.message() as message:
        assert runtime.rosidl_runtime_c__String__assignn(message, raw, len(raw))
        assert api.to_py(message).data == text


@pytest.mark.parametrize('byte, value', [(0, False), (1, True), (2, True), (255, True)])
def test_any_nonzero_boolean_byte_gives_true(byte, value):
    api = pyconv_harness.api('Bool', 'std_msgs')
    with api.message() as message:
        ctypes.c_uint8.from_address(message).value = byte
        assert api.to_py(message).data is value


def test_only_the_first_size_elements_are_carried_over():
    api = pyconv_harness.api('ObsCheckResult')  # one int8 sequence, at offset 0
    obj = api.python_class()
    obj.rear_check = array.array('b', [1, 2, 3])
    with api.message() as message:
        api.from_py(obj, message)
        Record.from_address(message).size = 2
        assert api.to_py(message).rear_check == array.array('b', [1, 2])


def test_a_boolean_buffer_is_stored_as_zero_and_one():
    api = pyconv_harness.api('ExecuteLocalCleaning_Request')
    from_list, from_bytes = api.python_class(), api.python_class()
    from_list.force_flags = [True, False, True]
    from_bytes.force_flags = b'\x02\x00\xff'
    with api.message() as a, api.message() as b:
        api.from_py(from_list, a)
        api.from_py(from_bytes, b)
        assert api.are_equal(a, b)


@pytest.fixture
def road():
    """RoadExtract (float sequences x, y, z) with two points in C."""
    api = pyconv_harness.api('RoadExtract')
    obj = api.python_class()
    obj.x = array.array('f', [1.5, 2.5])
    with api.message() as message:
        api.from_py(obj, message)
        yield api, message


def replace_class(monkeypatch, api, **overrides):
    """Replaces the structure's class in its module by a subclass whose
    constructor then sets the given attributes."""
    def set_overrides(obj):
        for name, make in overrides.items():
            setattr(obj, name, make())
    return pyconv_harness.replace_class(monkeypatch, api.python_class, set_overrides)


def test_an_array_that_holds_elements_is_emptied_first(road, monkeypatch):
    api, message = road
    replace_class(monkeypatch, api, x=lambda: array.array('f', [9.0] * 5), y=lambda: array.array('f', [7.0]))
    obj = api.to_py(message)
    assert obj.x == array.array('f', [1.5, 2.5])
    assert obj.y == array.array('f')


@pytest.mark.parametrize('value, exception, pattern', [
    (lambda: array.array('d'), RuntimeError, "^itemsize doesn't match expectation$"),
    (lambda: array.array('b'), RuntimeError, "^itemsize doesn't match expectation$"),
    (lambda: [], TypeError, "expected an array.array in 'y', got list"),
    (lambda: b'', TypeError, "expected an array.array in 'y', got bytes"),
], ids=['itemsize-8', 'itemsize-1', 'list', 'bytes'])
def test_an_attribute_that_breaks_the_array_contract_fails(road, monkeypatch, value, exception, pattern):
    api, message = road
    cls = replace_class(monkeypatch, api, y=value)
    with pytest.raises(exception, match=pattern):
        api.to_py(message)
    assert instances(cls) == 0


def test_an_array_that_keeps_what_frombytes_is_given_keeps_a_copy(road, monkeypatch):
    """Any class may call itself "array.array"; a frombytes of its own may
    keep (a slice of) its argument, which must then never reach into the C
    structure once that is changed or freed."""
    api, message = road
    kept = []

    class Keeping(array.array):
        def frombytes(self, data):
            kept.append(data[:])
            super().frombytes(data)
    Keeping.__name__ = 'array.array'
    replace_class(monkeypatch, api, x=lambda: Keeping('f'))
    assert api.to_py(message).x.tolist() == [1.5, 2.5]
    later = api.python_class()
    later.x = array.array('f', [-1.0] * 64)
    api.from_py(later, message)  # frees the C elements the first call read
    assert bytes(kept[0]) == array.array('f', [1.5, 2.5]).tobytes()


def instances(cls):
    gc.collect()
    return sum(1 for o in gc.get_objects() if type(o) is cls)


def test_a_setter_that_rejects_a_value_ends_the_conversion(monkeypatch):
    api = pyconv_harness.api('TaskAndMapId')
    base = api.python_class

    class Strict(base):
        __slots__ = ()
        __module__ = base.__module__

        def __setattr__(self, name, value):
            if name == 'map_id' and value:
                raise ValueError('map_id refused')
            base.__setattr__(self, name, value)
    Strict.__name__ = base.__name__
    monkeypatch.setattr(sys.modules[base.__module__], base.__name__, Strict)
    obj = base()
    obj.map_id = 'm'
    with api.message() as message:
        api.from_py(obj, message)
        with pytest.raises(ValueError, match='map_id refused'):
            api.to_py(message)
    assert instances(Strict) == 0


def test_a_failing_element_releases_the_list_and_the_object(monkeypatch):
    api = pyconv_harness.api('DectObjects2D')
    element = pyconv_harness.api('DectObject2D').python_class
    obj = api.python_class()
    obj.objects = [element() for _ in range(4)]
    made = []

    def counting():
        if len(made) == 2:
            raise RuntimeError('third element refused')
        made.append(element())
        return made[-1]
    with api.message() as message:
        api.from_py(obj, message)
        monkeypatch.setattr(sys.modules[element.__module__], 'DectObject2D', counting)
        before = instances(api.python_class), instances(element)
        with pytest.raises(RuntimeError, match='third element refused'):
            api.to_py(message)
    made.clear()
    assert (instances(api.python_class), instances(element)) == before
