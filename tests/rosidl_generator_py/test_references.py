"""No reference leaks: the reference counts of everything handed to a
converter are unchanged after a success and after every kind of failure,
and a failed convert_to_py leaves no object behind."""
import array
import gc
import sys
import tracemalloc

import pytest

import pyconv_harness
from random_values import Generator


class LyingLength(list):
    def __len__(self):
        return 5


def detected_wastes():
    api = pyconv_harness.api('DetectedWastes')
    pose = pyconv_harness.api('Pose', 'geometry_msgs').python_class
    obj = api.python_class()
    obj.ids = [100000 + i for i in range(3)]                 # list path
    obj.class_names = array.array('i', [7, 8])               # buffer path
    obj.goal_poses = [pose(), pose()]                        # message list
    obj.detected_dis = (1.5, 2.5)                            # tuple
    obj.header.frame_id = 'frame ' + 'x' * 50                # string
    return api, obj


# Each replaces one member of a filled DetectedWastes, making it fail.
FAILURES = {
    'wrong-item-type': ('ids', lambda: [1, 'two', 3], TypeError),
    'overflow': ('ids', lambda: [1, 10**30], OverflowError),
    'not-a-sequence': ('ids', lambda: 12345678901, TypeError),
    'lying-length': ('detected_dis', lambda: LyingLength([1.5]), ValueError),
    'partial-buffer': ('detected_dis', lambda: bytearray(12), ValueError),
    'generator': ('detected_dis', lambda: (x for x in [1.5]), TypeError),
    'wrong-element-class': ('goal_poses', lambda: [pyconv_harness.api('Pose', 'geometry_msgs').python_class(), object()], TypeError),
    'wrong-nested-class': ('header', lambda: pyconv_harness.api('Pose', 'geometry_msgs').python_class(), TypeError),
    'unencodable-string': ('header', None, UnicodeEncodeError),
}


def counts(values):
    return [sys.getrefcount(v) for v in values]


def members_and_items(obj):
    values = [obj]
    for name in obj.__slots__:
        value = getattr(obj, name)
        values.append(value)
        if isinstance(value, (list, tuple)):
            values.extend(value)
    return values


def reachable(obj):
    """The message objects, lists and arrays among the object's member values
    and their items, all the way down (numbers and short texts are shared
    by the interpreter, so their counts move with any object)."""
    out = []
    if hasattr(obj, '__slots__'):
        out.append(obj)
        for name in obj.__slots__:
            out.extend(reachable(getattr(obj, name)))
    elif isinstance(obj, (list, tuple)):
        out.append(obj)
        for item in obj:
            out.extend(reachable(item))
    elif isinstance(obj, (array.array, FreshInt, FreshFloat, FreshText)):
        out.append(obj)
    return out


class FreshInt(int):
    pass


class FreshFloat(float):
    pass


class FreshText(str):
    pass


FRESH = {int: FreshInt, float: FreshFloat, str: FreshText}


def freshen(value):
    """The value with every number and text replaced by an object of its
    own (the converters take subclasses of int, float and str), whose
    reference count nothing else moves."""
    if hasattr(value, '__slots__'):
        for name in value.__slots__:
            setattr(value, name, freshen(getattr(value, name)))
        return value
    if isinstance(value, list):
        return [freshen(item) for item in value]
    if type(value) in FRESH:
        return FRESH[type(value)](value)
    return value


@pytest.mark.parametrize('structure', pyconv_harness.PACKAGE_STRUCTURES,
                         ids=[s.c_type for s in pyconv_harness.PACKAGE_STRUCTURES])
def test_every_structure_converts_without_changing_a_reference_count(structure):
    api = pyconv_harness.Api(structure)
    obj = freshen(Generator(11, (1, 2)).message(structure))
    values = reachable(obj)
    before = counts(values)
    with api.message() as message:
        api.from_py(obj, message)
        back = api.to_py(message)
    assert counts(values) == before
    assert sys.getrefcount(back) == 2


def test_a_successful_conversion_keeps_every_reference_count():
    api, obj = detected_wastes()
    values = members_and_items(obj)
    before = counts(values)
    for _ in range(3):
        with api.message() as message:
            api.from_py(obj, message)
            back = api.to_py(message)
    assert counts(values) == before
    assert sys.getrefcount(back) == 2  # `back` and the argument


@pytest.mark.parametrize('failure', FAILURES, ids=list(FAILURES))
def test_a_failed_conversion_keeps_every_reference_count(failure):
    api, obj = detected_wastes()
    member, make, exception = FAILURES[failure]
    if make:
        setattr(obj, member, make())
    else:
        obj.header.frame_id = 'bad \udc80'
    values = members_and_items(obj)
    before = counts(values)
    for _ in range(3):
        with api.message() as message:
            with pytest.raises(exception):
                api.from_py(obj, message)
    assert counts(values) == before


def test_a_missing_attribute_keeps_every_reference_count_and_what_was_converted():
    api, obj = detected_wastes()
    values = members_and_items(obj)
    before = counts(values)
    bare = api.python_class()
    bare.header, bare.ids = obj.header, obj.ids
    del bare.class_names
    with api.message() as message:
        with pytest.raises(AttributeError, match='class_names'):
            api.from_py(bare, message)
        partial = api.to_py(message)
    assert partial.ids == array.array('i', obj.ids) and partial.header == obj.header
    del bare, partial
    assert counts(values) == before


def live(cls):
    gc.collect()
    return sum(1 for o in gc.get_objects() if type(o) is cls)


def test_a_failed_convert_to_py_releases_everything_it_made(monkeypatch):
    api, obj = detected_wastes()
    pose = pyconv_harness.api('Pose', 'geometry_msgs')
    with api.message() as message:
        api.from_py(obj, message)
        baseline = live(api.python_class), live(pose.python_class)
        # the last member's array reports another item size
        cls = type('DetectedWastes', (api.python_class,), {
            '__slots__': (), '__module__': api.python_class.__module__,
            '__init__': lambda self: (api.python_class.__init__(self),
                                      setattr(self, 'detected_dis', array.array('f')))[0]})
        monkeypatch.setattr(sys.modules[api.python_class.__module__], 'DetectedWastes', cls)
        class_count = sys.getrefcount(cls)
        for _ in range(3):
            with pytest.raises(RuntimeError, match="itemsize doesn't match expectation"):
                api.to_py(message)
        assert sys.getrefcount(cls) == class_count
    assert live(cls) == 0
    assert (live(api.python_class), live(pose.python_class)) == baseline


BIG = 100_000


class Sized:
    """An iterable with a length that is not a list or tuple, so that the
    converter makes (and must release) a list of its items."""
    def __init__(self, items):
        self.items = items

    def __iter__(self):
        return iter(self.items)

    def __len__(self):
        return len(self.items)


def big_wastes():
    api, obj = detected_wastes()
    obj.header.frame_id = 'x' * BIG * 8                   # encoded anew per call
    obj.ids = Sized(list(range(BIG)))                     # made into a list
    obj.class_names = array.array('i', range(BIG))        # held as a buffer
    obj.detected_dis = array.array('d', [0.5] * BIG)
    return api, obj


def big_wastes_failing_late():
    api, obj = big_wastes()
    obj.goal_poses = Sized([obj.goal_poses[0], object()])
    return api, obj


def big_wastes_failing_in_a_list():
    api, obj = big_wastes()
    obj.ids = Sized(list(range(BIG)) + ['x'])
    return api, obj


def big_strings():
    api = pyconv_harness.api('RobotEvent')
    obj = api.python_class()
    obj.params = Sized(['y' * BIG * 8, 'z'])
    return api, obj


class OwnFrombytes(array.array):
    """An array whose frombytes is not array.array's own: it is given a
    copy of the C elements."""
    def frombytes(self, data):
        super().frombytes(data)


OwnFrombytes.__name__ = 'array.array'


@pytest.mark.parametrize('make', [big_wastes, big_wastes_failing_late, big_wastes_failing_in_a_list, big_strings],
                         ids=['success', 'failing-late', 'failing-in-a-list', 'strings'])
def test_large_members_leave_no_memory_and_no_buffer_behind(make, monkeypatch):
    """Whatever a converter makes of a member (the encoded text, the list
    of an iterable's items, the copy for an array, the popped items) is
    released, on success and on failure: repeated conversions of large
    members keep Python's traced memory flat, and every buffer is given
    back (an array whose buffer is still held cannot be resized)."""
    api, obj = make()
    base = api.python_class
    if base.__name__ == 'DetectedWastes':
        def __init__(self):
            base.__init__(self)
            self.class_names = OwnFrombytes('i')
            self.detected_dis = array.array('d', [1.0] * BIG)  # popped
        monkeypatch.setattr(sys.modules[base.__module__], base.__name__, type(base.__name__, (base,), {
            '__slots__': (), '__module__': base.__module__, '__init__': __init__}))

    def convert():
        with api.message() as message:
            try:
                api.from_py(obj, message)
            except (TypeError, ValueError):
                pass
            api.to_py(message)

    convert()
    gc.collect()
    tracemalloc.start()
    try:
        start = tracemalloc.get_traced_memory()[0]
        for _ in range(5):
            convert()
        gc.collect()
        growth = tracemalloc.get_traced_memory()[0] - start
    finally:
        tracemalloc.stop()
    assert growth < BIG, growth  # one leaked copy is 4 to 8 * BIG bytes per call
    for name in ('class_names', 'detected_dis'):
        value = getattr(obj, name, None)
        if isinstance(value, array.array):
            value.append(0)  # BufferError while a view of it is still held
