"""No reference leaks: the reference counts of everything handed to a
converter are unchanged after a success and after every kind of failure,
and a failed convert_to_py leaves no object behind."""
import array
import gc
import sys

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
    elif isinstance(obj, array.array):
        out.append(obj)
    return out


@pytest.mark.parametrize('structure', pyconv_harness.PACKAGE_STRUCTURES,
                         ids=[s.c_type for s in pyconv_harness.PACKAGE_STRUCTURES])
def test_every_structure_converts_without_changing_a_reference_count(structure):
    api = pyconv_harness.Api(structure)
    obj = Generator(11, (1, 2)).message(structure)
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
