"""Member kinds x inputs: what convert_from_py stores (read back through
convert_to_py) or which exception it raises, for every kind of member and
both paths of the numeric sequences."""
import array
import struct

import pytest

import pyconv_harness
from pyconv_harness import new
from random_values import single

# A member of each kind, by structure and member name.
MEMBERS = {
    'bool': ('CloudLockWheel', 'need_lock_car'),
    'int8': ('MoveMentStatus', 'movement_status'),
    'uint8': ('Trash', 'type'),
    'uint16': ('ArmHeart', 'model'),
    'int32': ('LEDCommand', 'mode'),
    'uint32': ('LEDCommand', 'rgb'),
    'int64': ('InternvlDetect', 'time_sec'),
    'float32': ('DectObjects2D', 'infer_time'),
    'float64': ('Object', 'height'),
    'string': ('TaskAndMapId', 'task_id'),
    'sequence<int8>': ('ObsCheckResult', 'rear_check'),
    'sequence<uint8>': ('TOF', 'is_valid'),
    'sequence<uint16>': ('TOF', 'intensity'),
    'sequence<int32>': ('IndexPair', 'value'),
    'sequence<uint32>': ('TOF', 'depth'),
    'sequence<float32>': ('RoadExtract', 'x'),
    'sequence<float64>': ('Object', 'features'),
    'sequence<bool>': ('ExecuteLocalCleaning_Request', 'force_flags'),
    'sequence<string>': ('RobotEvent', 'params'),
    'sequence<talvoren_protocol/msg/DectObject2D>': ('DectObjects2D', 'objects'),
    'sequence<geometry_msgs/msg/Pose>': ('DetectedWastes', 'goal_poses'),
    'talvoren_protocol/msg/MultiplexMotor': ('WaterSupply', 'clean_pump'),
    'std_msgs/msg/Header': ('TOF', 'header'),
}


def test_each_member_has_the_kind_it_stands_for():
    for type_text, (class_name, member) in MEMBERS.items():
        assert dict(pyconv_harness.by_class(class_name).members)[member] == type_text


def stored(type_text, value):
    """Converts an object whose member of the kind holds `value`, and returns
    what the member holds after the way back to Python."""
    class_name, member = MEMBERS[type_text]
    api = pyconv_harness.api(class_name)
    obj = api.python_class()
    setattr(obj, member, value)
    back = getattr(api.round_trip(obj), member)
    return list(back) if isinstance(back, array.array) else back


def generator(items):
    yield from items


class LyingLength(list):
    """A list whose __len__ claims more items than it holds."""
    def __len__(self):
        return super().__len__() + 2


class ShortLength(list):
    """A list whose __len__ claims fewer items than it holds."""
    def __len__(self):
        return super().__len__() - 1


class Text(str):
    pass


class Real(float):
    pass


def raises(exception, text):
    return (exception, text)


CASES = [
    # kind, input, stored value or (exception, message pattern)
    ('bool', True, True),
    ('bool', False, False),
    ('bool', 1, raises(TypeError, "expected a bool in 'need_lock_car', got int")),
    ('bool', None, raises(TypeError, 'expected a bool')),
    ('int8', 200, -56),
    ('int8', -128, -128),
    ('int8', True, 1),
    ('int8', 2**63, raises(OverflowError, '')),
    ('int8', 1.0, raises(TypeError, "expected an int in 'movement_status', got float")),
    ('uint8', 300, 44),
    ('uint8', 255, 255),
    ('uint8', -1, raises(OverflowError, '')),
    ('uint16', 65536 + 7, 7),
    ('int32', 2**32 + 5, 5),
    ('int32', -2**31, -2**31),
    ('int32', True, 1),
    ('int32', 2**64, raises(OverflowError, '')),
    ('int32', '1', raises(TypeError, 'expected an int')),
    ('uint32', 4294967295, 4294967295),
    ('uint32', 2**64 - 1, 4294967295),
    ('uint32', 2**64, raises(OverflowError, '')),
    ('int64', -2**63, -2**63),
    ('int64', 2**63 - 1, 2**63 - 1),
    ('int64', 2**63, raises(OverflowError, '')),
    ('float32', 0.1, 0.10000000149011612),
    ('float32', 1e39, float('inf')),
    ('float32', Real(2.5), 2.5),
    ('float32', 1, raises(TypeError, "expected a float in 'infer_time', got int")),
    ('float64', 0.1, 0.1),
    ('float64', -1e308, -1e308),
    ('float64', 1, raises(TypeError, 'expected a float')),
    ('string', 'Grüße', 'Grüße'),
    ('string', '', ''),
    ('string', 'ab\0cd', 'ab'),
    ('string', Text('sub'), 'sub'),
    ('string', '\ud800', raises(UnicodeEncodeError, '')),
    ('string', b'bytes', raises(TypeError, "expected a str in 'task_id', got bytes")),
    # numeric sequences, buffer path
    ('sequence<float64>', array.array('d', [1.5, 2.5]), [1.5, 2.5]),
    ('sequence<float64>', array.array('d'), []),
    ('sequence<float64>', bytes(9), raises(
        ValueError, "a buffer of 9 bytes in 'features' is not a whole number of 8-byte elements")),
    ('sequence<float64>', bytes(5), raises(ValueError, 'a buffer of 5 bytes')),
    ('sequence<float64>', array.array('f', [1.5, 2.5]),
     list(struct.unpack('d', array.array('f', [1.5, 2.5]).tobytes()))),
    ('sequence<float32>', array.array('f', [0.5, -2.25]), [0.5, -2.25]),
    ('sequence<float32>', array.array('d', [1.0]), list(struct.unpack('2f', array.array('d', [1.0]).tobytes()))),
    ('sequence<uint8>', b'\x01\x02', [1, 2]),
    ('sequence<uint8>', bytearray(b'\xff'), [255]),
    ('sequence<int8>', array.array('b', [-128, 127]), [-128, 127]),
    ('sequence<uint16>', array.array('H', [65535, 1]), [65535, 1]),
    ('sequence<uint16>', bytes(3), raises(ValueError, "a buffer of 3 bytes in 'intensity'")),
    ('sequence<int32>', array.array('i', [-2**31, 2**31 - 1]), [-2**31, 2**31 - 1]),
    ('sequence<uint32>', array.array('I', [2**32 - 1]), [2**32 - 1]),
    ('sequence<uint32>', memoryview(array.array('I', [1, 2, 3, 4]))[::2], raises(BufferError, '')),
    # numeric sequences, list path
    ('sequence<float64>', [1.5, 2.5], [1.5, 2.5]),
    ('sequence<float64>', (1.5, 2.5), [1.5, 2.5]),
    ('sequence<float64>', [], []),
    ('sequence<float64>', [1.5, 2], raises(TypeError, "expected a float in 'features', got int")),
    ('sequence<float32>', [0.1, 1e39], [single(0.1), float('inf')]),
    ('sequence<int8>', [200, -1, True], [-56, -1, 1]),
    ('sequence<uint8>', [300, 0], [44, 0]),
    ('sequence<uint8>', [-1], raises(OverflowError, '')),
    ('sequence<uint16>', (65536, 2), [0, 2]),
    ('sequence<int32>', [1, 2**40], [1, 0]),
    ('sequence<int32>', [1, 2**64], raises(OverflowError, '')),
    ('sequence<int32>', [1, 'x'], raises(TypeError, "expected an int in 'value', got str")),
    ('sequence<uint32>', range(3), [0, 1, 2]),
    ('sequence<float64>', generator([1.5]), raises(TypeError, "has no len")),
    ('sequence<float64>', 5, raises(TypeError, "^expected a sequence in 'features'$")),
    ('sequence<int8>', 5, raises(TypeError, "^expected a sequence in 'rear_check'$")),
    ('sequence<float64>', LyingLength([1.5]),
     raises(ValueError, r"the length of 'features' \(3\) differs from the number of its items \(1\)")),
    ('sequence<string>', ShortLength(['a', 'b']),
     raises(ValueError, r"the length of 'params' \(1\) differs from the number of its items \(2\)")),
    # booleans: the list path takes bools only; a buffer's bytes become 0 or 1
    ('sequence<bool>', [True, False], [True, False]),
    ('sequence<bool>', (False,), [False]),
    ('sequence<bool>', [1], raises(TypeError, "expected a bool in 'force_flags', got int")),
    ('sequence<bool>', b'\x02\x00\x01', [True, False, True]),
    # strings and messages: the list path only
    ('sequence<string>', ['a', 'Grüße', ''], ['a', 'Grüße', '']),
    ('sequence<string>', ('x\0y',), ['x']),
    ('sequence<string>', 'ab', ['a', 'b']),
    ('sequence<string>', [b'a'], raises(TypeError, "expected a str in 'params', got bytes")),
    ('sequence<string>', ['ok', '\udc80'], raises(UnicodeEncodeError, '')),
    ('sequence<string>', 3, raises(TypeError, "^expected a sequence in 'params'$")),
    ('sequence<talvoren_protocol/msg/DectObject2D>', [], []),
    ('sequence<talvoren_protocol/msg/DectObject2D>', 5, raises(TypeError, "^expected a sequence in 'objects'$")),
    ('sequence<talvoren_protocol/msg/DectObject2D>', [object()],
     raises(TypeError, "expected an instance of 'talvoren_protocol.msg._dect_object2_d.DectObject2D', "
                       "got an instance of 'builtins.object'")),
    ('sequence<geometry_msgs/msg/Pose>', b'\x00' * 56, raises(TypeError, 'expected an instance of')),
    ('talvoren_protocol/msg/MultiplexMotor', None, raises(TypeError, 'expected an instance of')),
    ('std_msgs/msg/Header', 'header', raises(TypeError, "expected an instance of 'std_msgs.msg._header.Header'")),
]


@pytest.mark.parametrize('type_text, value, expected', CASES,
                         ids=[f'{c[0]}-{i}' for i, c in enumerate(CASES)])
def test_member_kind_input(type_text, value, expected):
    if isinstance(expected, tuple):
        exception, pattern = expected
        with pytest.raises(exception, match=pattern):
            stored(type_text, value)
    else:
        result = stored(type_text, value)
        assert result == expected
        assert [type(x) for x in result] == [type(x) for x in expected] if isinstance(result, list) else \
            type(result) is type(expected)


def test_message_sequences_round_trip_their_elements():
    objects = [new('DectObject2D') for _ in range(3)]
    for i, o in enumerate(objects):
        o.id = i + 1
        o.prob = 0.5 * i
    assert stored('sequence<talvoren_protocol/msg/DectObject2D>', objects) == objects
    poses = [new('Pose', 'geometry_msgs') for _ in range(2)]
    poses[1].position.x = 4.5
    assert stored('sequence<geometry_msgs/msg/Pose>', tuple(poses)) == poses


def test_a_message_list_that_an_element_empties_during_the_conversion_fails():
    element = pyconv_harness.api('DectObject2D').python_class
    objects = []

    class Emptying(element):
        __slots__ = ()
        __module__ = element.__module__

        def __getattribute__(self, name):
            if name == 'prob':
                objects.clear()
            return element.__getattribute__(self, name)
    Emptying.__name__ = element.__name__
    objects.extend([Emptying(), element(), element()])
    with pytest.raises(ValueError, match="'objects' changed its length during the conversion"):
        stored('sequence<talvoren_protocol/msg/DectObject2D>', objects)


# Fixed-size arrays: a structure that is the array alone (UUID: 16 bytes, so
# a seventeenth byte would land past its block) and one of doubles.
FIXED_ARRAYS = {
    'uint8[16]': ('unique_identifier_msgs', 'UUID', 'uuid', 'B', 16),
    'float64[36]': ('geometry_msgs', 'PoseWithCovariance', 'covariance', 'd', 36),
}


# A sequence kind's element size, an item that converts and one that fails;
# a fixed-size array's item that converts and one that fails.
FAILING_ITEMS = {
    'sequence<bool>': (1, True, 1),
    'sequence<int8>': (1, 5, 2.5),
    'sequence<uint8>': (1, 5, 2.5),
    'sequence<uint16>': (2, 5, 2.5),
    'sequence<int32>': (4, 5, 2.5),
    'sequence<uint32>': (4, 5, 2.5),
    'sequence<float32>': (4, 1.5, 2),
    'sequence<float64>': (8, 1.5, 2),
    'uint8[16]': (1, 100, 2.5),
    'float64[36]': (8, 100.5, 2),
}


@pytest.mark.parametrize('type_text', FAILING_ITEMS)
def test_a_failing_item_leaves_the_elements_from_it_on_at_zero(type_text):
    """A renewed sequence's elements start at zero; a fixed-size array holds
    what it held before (1, 2, ...), and none of that may stay behind the
    failing item."""
    element_size, good, bad = FAILING_ITEMS[type_text]
    if type_text in FIXED_ARRAYS:
        package, class_name, member, typecode, count = FIXED_ARRAYS[type_text]
    else:
        (class_name, member), package, typecode, count = MEMBERS[type_text], 'talvoren_protocol', None, 64
    api = pyconv_harness.api(class_name, package)
    obj = api.python_class()
    with api.message() as message:
        if typecode:
            setattr(obj, member, array.array(typecode, range(1, count + 1)))
            assert api.from_py(obj, message)
        else:
            pyconv_harness.leave_garbage(count * element_size)
        setattr(obj, member, [good, good, bad] + [good] * (count - 3))
        with pytest.raises(TypeError):
            api.from_py(obj, message)
        back = getattr(api.to_py(message), member)
    assert list(back) == [good, good] + [0] * (count - 2)


def fixed_array_inputs(typecode, count):
    """Every way to give `count` elements: a buffer of their bytes, an
    array.array and a list."""
    values = array.array(typecode, range(100, 100 + count))
    return {'bytes': values.tobytes(), 'array': values, 'list': values.tolist()}


@pytest.mark.parametrize('given', ['one short', 'one over'])
@pytest.mark.parametrize('kind', FIXED_ARRAYS)
def test_a_fixed_array_takes_exactly_its_elements(kind, given):
    package, class_name, member, typecode, count = FIXED_ARRAYS[kind]
    api = pyconv_harness.api(class_name, package)
    held = api.python_class()
    setattr(held, member, array.array(typecode, range(1, count + 1)))
    wrong_count = count - 1 if given == 'one short' else count + 1
    with api.message() as message:
        assert api.from_py(held, message)
        for path, value in fixed_array_inputs(typecode, wrong_count).items():
            obj = api.python_class()
            setattr(obj, member, value)
            itemsize = array.array(typecode).itemsize
            expected, got = (f'{count * itemsize} bytes', wrong_count * itemsize) if path != 'list' else \
                (f'{count} elements', wrong_count)  # a buffer is measured in bytes
            with pytest.raises(ValueError, match=f"^expected {expected} in '{member}', got {got}$"):
                api.from_py(obj, message)
            assert api.to_py(message) == held, path  # nothing written
        for path, value in fixed_array_inputs(typecode, count).items():
            obj = api.python_class()
            setattr(obj, member, value)
            assert api.from_py(obj, message), path
            assert getattr(api.to_py(message), member) == array.array(typecode, range(100, 100 + count)), path


def test_a_failing_message_element_leaves_the_full_count_and_later_elements_as_initialized():
    """The member gets the record being filled, not what it held before."""
    api = pyconv_harness.api('DectObjects2D')
    old = [new('DectObject2D') for _ in range(2)]
    for o in old:
        o.id = 7
    first, third = new('DectObject2D'), new('DectObject2D')
    first.id, third.id = 1, 3
    with api.message() as message:
        obj = api.python_class()
        obj.objects = old
        assert api.from_py(obj, message)
        obj.objects = [first, object(), third]
        with pytest.raises(TypeError, match='expected an instance of'):
            api.from_py(obj, message)
        assert api.to_py(message).objects == [first, new('DectObject2D'), new('DectObject2D')]
