"""Converters meet Python code that converts into the very structure they
are converting: an attribute getter, a list's __len__, a class constructor
or an array's pop. Such a conversion is refused with a RuntimeError; the
outer conversion then either finishes with its own values (the Python code
swallowed the error) or fails with that error (it let it pass), and no
freed memory is touched on the way (this file runs under valgrind too)."""
import array
import contextlib
import gc
import re
import sys
import threading

import pytest

import pyconv_harness
from pyconv_harness import hooked, hooked_new, new
from random_values import TYPECODES

REFUSED = 'cannot convert into a message structure while another conversion reads or writes it'


class Into:
    """Python code that converts a new object of `api`'s class (or the
    object given) into `message`, and notes what became of it."""

    def __init__(self, api, message, let_pass, given=None):
        self.api, self.message, self.let_pass, self.given = api, message, let_pass, given
        self.outcomes = []

    def __call__(self):
        try:
            self.api.from_py(self.api.python_class() if self.given is None else self.given, self.message)
            self.outcomes.append('converted')
        except RuntimeError as error:
            self.outcomes.append(str(error))
            if self.let_pass:
                raise


def point(x):
    return new('Point2D', x=x, y=-x, yaw=0.5)


def hooked_point(x, hook):
    """A Point2D whose x getter runs `hook`."""
    return hooked_new(hook, 'x', 'Point2D', x=x, y=-x, yaw=0.5)


def hooked_length(items, hook):
    """A list whose __len__ runs `hook`."""
    class HookedLength(list):
        def __len__(self):
            hook()
            return super().__len__()
    return HookedLength(items)


class Silent(int):
    """An int that fails the test if the item path runs any of its code."""

    def __index__(self):
        raise AssertionError('an item ran Python code')

    __int__ = __index__


def goal_with_points(obj, make_second):
    obj.covered_points = [point(1.0), make_second(2.0), point(3.0)]
    return obj


# structure, where the Python code sits (fills the object given the hook),
# and the expected object once the refused conversion is swallowed
FROM_PY = {
    'message sequence': (
        'Planner_Goal',
        lambda o, hook: goal_with_points(o, lambda x: hooked_point(x, hook)),
        lambda o: goal_with_points(o, point)),
    'sequence inside a nested member': (
        'Planner_SendGoal_Request',
        lambda o, hook: goal_with_points(o.goal, lambda x: hooked_point(x, hook)) and o,
        lambda o: goal_with_points(o.goal, point) and o),
    'primitive sequence given as a list': (
        'TOF',
        lambda o, hook: setattr(o, 'depth', hooked_length([Silent(7), 8, 2**32 + 9], hook)),
        lambda o: setattr(o, 'depth', array.array('I', [7, 8, 9]))),
    'string sequence': (
        'RobotEvent',
        lambda o, hook: setattr(o, 'params', hooked_length(['a', 'b'], hook)),
        lambda o: setattr(o, 'params', ['a', 'b'])),
}


@pytest.mark.parametrize('let_pass', [False, True], ids=['swallowed', 'raised'])
@pytest.mark.parametrize('case', FROM_PY)
def test_converting_into_a_structure_being_filled_is_refused(case, let_pass):
    class_name, hooked, expected = FROM_PY[case]
    api = pyconv_harness.api(class_name)
    with api.message() as message:
        into = Into(api, message, let_pass)
        obj = api.python_class()
        hooked(obj, into)
        if let_pass:
            with pytest.raises(RuntimeError, match=f'^{REFUSED}$'):
                api.from_py(obj, message)
        else:
            assert api.from_py(obj, message)
            want = api.python_class()
            expected(want)
            assert api.to_py(message) == want
        assert into.outcomes and set(into.outcomes) == {REFUSED}
        # the frames are closed: the structure converts as usual afterwards
        assert api.from_py(api.python_class(), message)


def test_converting_into_a_nested_member_of_a_structure_being_filled_is_refused():
    """A member inside the structure at an offset of its own is part of it:
    CleaningComponent.side_swp lies at byte 12, after an int32 and a
    MotorCommand of two int32s."""
    outer, nested = pyconv_harness.api('CleaningComponent'), pyconv_harness.api('MotorCommand')
    with outer.message() as message:
        into = Into(nested, message + 12, let_pass=False)
        obj = hooked(outer.python_class, 'water_supply', into)
        obj.side_swp.cmd, obj.side_swp.duty = 5, 6
        assert outer.from_py(obj, message)
        assert into.outcomes == [REFUSED]
        assert outer.to_py(message).side_swp == obj.side_swp


def hook_constructor(monkeypatch, hook, name='Point2D', package='talvoren_protocol'):
    """Makes the constructor of `name`'s class, as convert_to_py finds it, run `hook`."""
    pyconv_harness.replace_class(monkeypatch, pyconv_harness.api(name, package).python_class, lambda obj: hook())


def hook_array_pop(monkeypatch, cls, hook):
    """`cls`'s x starts as an array.array (by type name) whose pop runs
    `hook`."""
    class Popping(array.array):
        def pop(self, *args):
            hook()
            return super().pop(*args)
    Popping.__name__ = 'array.array'
    pyconv_harness.replace_class(monkeypatch, cls, lambda obj: setattr(obj, 'x', Popping('f', [9.0] * 3)))


def five_points(obj):
    obj.covered_points = [point(float(i)) for i in range(5)]
    return obj


def road(obj):
    obj.x = array.array('f', [1.5, 2.5])
    obj.z = array.array('f', [4.0])
    return obj


def values(obj):
    """What an object holds, whatever (sub)classes it and its members are
    of: the replaced classes make objects of other types than the original's."""
    if isinstance(obj, array.array):
        return (obj.typecode, obj.tolist())
    if isinstance(obj, list):
        return [values(item) for item in obj]
    slots = [name for cls in type(obj).__mro__ for name in getattr(cls, '__slots__', ())]
    if not slots:
        return obj
    return (type(obj).__name__, {name: values(getattr(obj, name)) for name in slots})


# structure, how it is filled, and where the Python code sits
TO_PY = {
    'message sequence': ('Planner_Goal', five_points, lambda mp, api, hook: hook_constructor(mp, hook)),
    'sequence inside a nested member': (
        'Planner_SendGoal_Request', lambda o: five_points(o.goal) and o,
        lambda mp, api, hook: hook_constructor(mp, hook)),
    'primitive sequence': ('RoadExtract', road, lambda mp, api, hook: hook_array_pop(mp, api.python_class, hook)),
}


@pytest.mark.parametrize('let_pass', [False, True], ids=['swallowed', 'raised'])
@pytest.mark.parametrize('case', TO_PY)
def test_converting_into_a_structure_being_read_is_refused(case, let_pass, monkeypatch):
    class_name, fill, hook_at = TO_PY[case]
    api = pyconv_harness.api(class_name)
    original = fill(api.python_class())
    with api.message() as message:
        assert api.from_py(original, message)
        into = Into(api, message, let_pass)
        hook_at(monkeypatch, api, into)
        if let_pass:
            with pytest.raises(RuntimeError, match=f'^{REFUSED}$'):
                api.to_py(message)
        else:
            assert values(api.to_py(message)) == values(original)
        assert into.outcomes and set(into.outcomes) == {REFUSED}
        monkeypatch.undo()
        assert api.to_py(message) == original


def test_python_code_may_convert_into_other_structures_and_read_the_one_being_filled():
    api = pyconv_harness.api('Planner_Goal')
    with api.message() as message, api.message() as other:
        into_other = Into(api, other, let_pass=True)
        read = []

        def hook():
            into_other()
            read.append(api.to_py(message))
        obj = goal_with_points(api.python_class(), lambda x: hooked_point(x, hook))
        assert api.from_py(obj, message)
        assert into_other.outcomes == ['converted']
        assert read[0].covered_points == []  # the sequence is installed only when filled
        assert api.to_py(message) == goal_with_points(api.python_class(), point)


def test_another_thread_cannot_convert_into_a_structure_being_filled():
    """A getter that waits lets another thread run; that thread's conversion
    into the same structure is refused, one into another structure is not."""
    api = pyconv_harness.api('Planner_Goal')
    waiting, go_on = threading.Event(), threading.Event()
    outcomes = {}

    def hook():
        waiting.set()
        assert go_on.wait(10)
    with api.message() as message, api.message() as other:
        def other_thread():
            assert waiting.wait(10)
            for name, target in (('same', message), ('other', other)):
                try:
                    outcomes[name] = api.from_py(api.python_class(), target)
                except RuntimeError as error:
                    outcomes[name] = str(error)
            go_on.set()
        thread = threading.Thread(target=other_thread)
        thread.start()
        obj = goal_with_points(api.python_class(), lambda x: hooked_point(x, hook))
        assert api.from_py(obj, message)
        thread.join()
        assert outcomes == {'same': REFUSED, 'other': True}
        assert api.to_py(message) == goal_with_points(api.python_class(), point)


# ---- A structure read while another thread fills it ----
#
# Reading a structure while another thread converts into it is allowed.
# convert_to_py makes a list (a tracked allocation, so a collection, and
# through it Python code that lets other threads run) before it reads a
# sequence's elements, and refills an array after fetching its frombytes:
# a conversion in another thread that renews the member in that window
# must not leave the reader with released elements.

_kept = []


def arming(monkeypatch, cls, member, sentinel, arm):
    """Puts a subclass of `cls` where convert_to_py's class lookup finds
    it; its `member` runs arm() once fetched, or once set to `sentinel`."""
    slot = getattr(cls, member)

    def get(self):
        value = slot.__get__(self)
        arm()
        return value

    def set_(self, value):
        slot.__set__(self, value)
        if value == sentinel:
            arm()
    sub = type(cls.__name__, (cls,), {'__slots__': (), '__module__': cls.__module__, member: property(get, set_)})
    monkeypatch.setattr(sys.modules[cls.__module__], cls.__name__, sub)


def strings(prefix, count):
    return [f'{prefix} {i}' for i in range(count)]


# structure; the member the other thread's conversion waits at; the member
# convert_to_py fetches or sets right before the list or array is made or
# refilled (and the value that arms it when set); the member renewed; what
# the structure holds and what the other thread converts in; and what the
# reader then gets: the RuntimeError of a member that changed, or the
# member as it now is
RENEWED_WHILE_READ = {
    'string list': ('RobotEvent', 'event_source', ('event_id', 4242), 'params',
                    dict(event_id=4242, params=strings('old', 20_000)), dict(params=['new']), 'changed'),
    'string list, renewed at its length': (
        'RobotEvent', 'event_source', ('event_id', 4242), 'params',
        dict(event_id=4242, params=strings('old', 20_000)), dict(params=strings('new', 20_000)), 'as it now is'),
    'boolean list': ('ExecuteLocalCleaning_Request', 'dof', ('force_vectors', None), 'force_flags',
                     dict(force_flags=[True] * 20_000), dict(force_flags=[False] * 3), 'changed'),
    'message list': ('CoveredPoints', 'action_id', ('action_id', 4242), 'covered_points',
                     dict(action_id=4242, covered_points=[point(float(i)) for i in range(1000)]),
                     dict(covered_points=[point(-1.0)]), 'changed'),
    'numeric array': ('RoadExtract', 'cell_length', ('x', None), 'x',
                      dict(x=array.array('f', range(100_000))), dict(x=array.array('f', [-1.0, -2.0])), 'as it now is'),
}


@pytest.mark.parametrize('case', RENEWED_WHILE_READ)
def test_a_member_renewed_by_another_thread_while_it_is_read(case, monkeypatch):
    name, waits_at, (arms_at, sentinel), member, held, renewed, outcome = RENEWED_WHILE_READ[case]
    api = pyconv_harness.api(name)
    waiting, go_on, filled = threading.Event(), threading.Event(), threading.Event()
    state = {'armed': False, 'filled by the other thread': None}

    def wait():
        waiting.set()
        assert go_on.wait(10)

    def arm():
        # With the collector off, no list is left for reuse and the count of
        # tracked allocations passes the threshold: the next tracked
        # allocation collects, and the next list is such an allocation.
        gc.disable()
        _kept.append([[] for _ in range(100)])
        state['armed'] = True
        gc.enable()

    def at_collection():
        if state['armed']:
            state['armed'] = False
            go_on.set()
            assert filled.wait(10)
    with api.message() as message:
        assert api.from_py(new(name, **held), message)
        other = hooked_new(wait, waits_at, name, **renewed)

        def other_thread():
            state['filled by the other thread'] = api.from_py(other, message)
            filled.set()
        thread = threading.Thread(target=other_thread)
        thread.start()
        assert waiting.wait(10)
        arming(monkeypatch, api.python_class, arms_at, sentinel, arm)
        try:
            with pyconv_harness.collector_hook(at_collection):
                if outcome == 'changed':
                    with pytest.raises(RuntimeError, match=f"^'{member}' changed while it was converted$"):
                        api.to_py(message)
                else:
                    assert getattr(api.to_py(message), member) == renewed[member]
        finally:
            go_on.set()
            thread.join()
        assert filled.is_set() and state['filled by the other thread'] is True
        monkeypatch.undo()
        assert getattr(api.to_py(message), member) == renewed[member]


# ---- Conversions on sequence elements ----
#
# A converter may be called on an element of a sequence, through a pointer
# read from the owner's record; the element lies in the owner's element
# array, outside the owner's bytes. Python code that this conversion runs
# and that converts into the owner would release that array: the
# conversion into the owner is refused instead, and the owner keeps it.

def points32(*xs):
    return [new('Point32', 'geometry_msgs', x=x, y=-x, z=0.5) for x in xs]


def object_list():
    """An ObjectList whose second object holds 100,000 features and a
    polygon of three points."""
    return new('ObjectList', data=[
        new('Object', cls=1, features=array.array('d', [0.5] * 4)),
        new('Object', cls=2, features=array.array('d', range(100_000)),
            polygon=new('Polygon', 'geometry_msgs', points=points32(1.0, 2.0, 3.0)))])


# owner, how the owner is filled, where the element lies, the element's
# structure (class, package), the element given with its getter hooked, and
# what the owner's object looks like once that element was converted
ELEMENTS_FROM_PY = {
    'message element': (
        'CoveredPoints', lambda o: setattr(o, 'covered_points', [point(1.0), point(2.0), point(3.0)]),
        'covered_points[1]', ('Point2D', 'talvoren_protocol'),
        lambda hook: hooked_point(7.0, hook),
        lambda o: o.covered_points.__setitem__(1, point(7.0))),
    "message element of another package's sequence inside an element": (
        'ObjectList', lambda o: setattr(o, 'data', object_list().data),
        'data[1].polygon.points[1]', ('Point32', 'geometry_msgs'),
        lambda hook: hooked_new(hook, 'x', 'Point32', 'geometry_msgs', x=7.0, y=8.0, z=9.0),
        lambda o: o.data[1].polygon.points.__setitem__(1, new('Point32', 'geometry_msgs', x=7.0, y=8.0, z=9.0))),
    'string element (a std_msgs String over it)': (
        'RobotEvent', lambda o: setattr(o, 'params', ['a', 'b', 'c']),
        'params[1]', ('String', 'std_msgs'),
        lambda hook: hooked_new(hook, 'data', 'String', 'std_msgs', data='seven'),
        lambda o: o.params.__setitem__(1, 'seven')),
    'primitive elements (a UUID over 16 of them)': (
        'TOF', lambda o: setattr(o, 'is_valid', array.array('B', range(48))),
        'is_valid[16]', ('UUID', 'unique_identifier_msgs'),
        lambda hook: hooked_new(hook, 'uuid', 'UUID', 'unique_identifier_msgs',
                                uuid=array.array('B', range(100, 116))),
        lambda o: o.is_valid.__setitem__(slice(16, 32), array.array('B', range(100, 116)))),
}


@pytest.mark.parametrize('let_pass', [False, True], ids=['swallowed', 'raised'])
@pytest.mark.parametrize('case', ELEMENTS_FROM_PY)
def test_converting_into_the_owner_of_an_element_being_filled_is_refused(case, let_pass):
    owner_name, fill, path, (element_name, element_package), hooked_element, converted = ELEMENTS_FROM_PY[case]
    owner, element = pyconv_harness.api(owner_name), pyconv_harness.api(element_name, element_package)
    original = owner.python_class()
    fill(original)
    with owner.message() as message:
        assert owner.from_py(original, message)
        into = Into(owner, message, let_pass)
        target = pyconv_harness.address(owner.structure, message, path)
        if let_pass:
            with pytest.raises(RuntimeError, match=f'^{REFUSED}$'):
                element.from_py(hooked_element(into), target)
            expected = original  # the getter failed before the element changed
        else:
            assert element.from_py(hooked_element(into), target)
            expected = owner.python_class()
            fill(expected)
            converted(expected)
        assert into.outcomes and set(into.outcomes) == {REFUSED}
        # the refused conversion changed members before the sequence; the
        # sequence still holds the element array, with what went into it
        back = owner.to_py(message)
        member = path.split('[')[0]
        assert getattr(back, member) == getattr(expected, member)
        assert owner.from_py(owner.python_class(), message)  # the frames are closed


# owner, how it is filled, where the element lies, the element's structure
ELEMENTS_TO_PY = {
    'message element': ('ObjectList', object_list, 'data[1]', ('Object', 'talvoren_protocol')),
    "message element of another package's sequence inside an element": (
        'ObjectList', object_list, 'data[1].polygon.points[1]', ('Point32', 'geometry_msgs')),
    'string element (a std_msgs String over it)': (
        'RobotEvent', lambda: new('RobotEvent', params=['a', 'b', 'c']), 'params[1]', ('String', 'std_msgs')),
}


@pytest.mark.parametrize('let_pass', [False, True], ids=['swallowed', 'raised'])
@pytest.mark.parametrize('case', ELEMENTS_TO_PY)
def test_converting_into_the_owner_of_an_element_being_read_is_refused(case, let_pass, monkeypatch):
    owner_name, fill, path, (element_name, element_package) = ELEMENTS_TO_PY[case]
    owner, element = pyconv_harness.api(owner_name), pyconv_harness.api(element_name, element_package)
    original = fill()
    with owner.message() as message:
        assert owner.from_py(original, message)
        target = pyconv_harness.address(owner.structure, message, path)
        expected = values(element.to_py(target))
        into = Into(owner, message, let_pass)
        hook_constructor(monkeypatch, into, element_name, element_package)
        if let_pass:
            with pytest.raises(RuntimeError, match=f'^{REFUSED}$'):
                element.to_py(target)
        else:
            assert values(element.to_py(target)) == expected
        assert into.outcomes and set(into.outcomes) == {REFUSED}
        monkeypatch.undo()
        assert values(element.to_py(target)) == expected
        back = owner.to_py(message)
        member = path.split('[')[0]
        assert getattr(back, member) == getattr(original, member)


# ---- Every kind of owner ----
#
# The same refusal for every element that a structure of this package owns,
# found through the structure tables: every sequence element reached from
# the owner through its nested members and through the elements of its
# message sequences, at the first and the last index, and beyond the size
# of an owner's record whose capacity is larger (C code may leave records
# so; every allocated element is initialized and may be converted). A
# message element is converted by its own converter, a string element by
# std_msgs' String converter and a numeric or boolean element by std_msgs'
# Bool converter (one byte); each writes what the element holds, and its
# getter or constructor converts a new owner into the owner.

def structure_of(type_text):
    package, kind, name = type_text.split('/')
    return pyconv_harness.STRUCTURES[f'{package}__{kind}__{name}']


def element_paths(structure, prefix=''):
    """(path, element type) of every sequence reached from `structure`:
    'data[].polygon.points' for the points of the polygon of an element of
    data. Fixed-size arrays hold their elements in place."""
    for name, type_text in structure.members:
        element = re.fullmatch(r'sequence<(.+)>', type_text)
        if element:
            yield prefix + name, element.group(1)
            if '/' in element.group(1):
                yield from element_paths(structure_of(element.group(1)), f'{prefix}{name}[].')
        elif '/' in type_text and not type_text.endswith(']'):
            yield from element_paths(structure_of(type_text), f'{prefix}{name}.')


def two_of_each(structure):
    """An object whose every sequence, its elements' included, holds two
    elements, each numeric or boolean one zero."""
    obj = pyconv_harness.python_class(structure)()
    for name, type_text in structure.members:
        element = re.fullmatch(r'sequence<(.+)>', type_text)
        if element:
            e = element.group(1)
            value = ([two_of_each(structure_of(e)) for _ in range(2)] if '/' in e else
                     ['first', 'second'] if e == 'string' else
                     [False, False] if e == 'bool' else array.array(TYPECODES[e], [0, 0]))
        elif '/' in type_text and not type_text.endswith(']'):
            value = two_of_each(structure_of(type_text))
        else:
            continue
        setattr(obj, name, value)
    return obj


OWNED_ELEMENTS = [(s, path, element) for s in pyconv_harness.PACKAGE_STRUCTURES
                  for path, element in element_paths(s)]
INDEXES = ['first', 'last', 'beyond its size']


def at_index(path, index):
    """The path with every sequence at element 0 ('first') or 1."""
    return path.replace('[]', f'[{index}]') + f'[{index}]'


@contextlib.contextmanager
def placed(case, index):
    """A new C structure filled with two_of_each; yields its Api, the
    structure, the element's path ('data[1].polygon.points[1]') and address.
    'beyond its size': every record on the way to the element keeps its two
    elements with its size at one. On leaving, the sequence that holds the
    element must still hold it and what it held, and the structure must
    convert as usual (no frame is left open)."""
    structure, path, element = case
    owner = pyconv_harness.Api(structure)
    message = owner._create()
    try:
        assert owner.from_py(two_of_each(structure), message)
        concrete = at_index(path, 0 if index == 'first' else 1)
        if index == 'beyond its size':
            steps = concrete.split('.')
            for i, step in enumerate(steps):
                if '[' in step:
                    prefix = '.'.join(steps[:i] + [step.split('[')[0]])
                    pyconv_harness.record(structure, message, prefix).size = 1
        held = path.split('[')[0]  # the sequence the owner's conversion would release
        before = values(in_python(owner.to_py(message), held))
        target = pyconv_harness.address(structure, message, concrete)
        yield owner, message, concrete, target
        assert pyconv_harness.address(structure, message, concrete) == target
        assert values(in_python(owner.to_py(message), held)) == before
        assert owner.from_py(owner.python_class(), message)
    finally:
        owner._destroy(message)


def in_python(obj, path):
    """What `path` names in a Python message object."""
    for step in path.split('.'):
        name, _, index = step.partition('[')
        obj = getattr(obj, name)
        if index:
            obj = obj[int(index.rstrip(']'))]
    return obj


def element_class(element):
    """The class (name, package) whose converter writes an element: its own
    for a message, std_msgs' String for a string, std_msgs' Bool (one byte)
    for a number or a boolean."""
    if '/' in element:
        package, _, name = element.split('/')
        return name, package
    return ('String', 'std_msgs') if element == 'string' else ('Bool', 'std_msgs')


def over_element(element, obj, path, hook):
    """The converter that writes the element's value, and that value as an
    object whose first member's getter runs `hook`."""
    name, package = element_class(element)
    api = pyconv_harness.api(name, package)
    if '/' not in element:
        return api, hooked_new(hook, 'data', name, package, data=in_python(obj, path) if element == 'string' else False)
    value = in_python(obj, path)
    members = [member for member, _ in api.structure.members]
    return api, pyconv_harness.fill(hooked(api.python_class, members[0], hook),
                                    **{member: getattr(value, member) for member in members})


def owned_id(case):
    structure, path, element = case
    return f'{structure.c_type}.{path}'


@pytest.mark.parametrize('index', INDEXES)
@pytest.mark.parametrize('case', OWNED_ELEMENTS, ids=owned_id)
def test_every_kind_of_owner_refuses_to_release_an_element_being_filled(case, index):
    structure, path, element = case
    with placed(case, index) as (owner, message, concrete, target):
        into = Into(owner, message, let_pass=False)
        api, given = over_element(element, two_of_each(structure), concrete, into)
        assert api.from_py(given, target)
        assert into.outcomes and set(into.outcomes) == {REFUSED}


@pytest.mark.parametrize('index', INDEXES)
@pytest.mark.parametrize('case', OWNED_ELEMENTS, ids=owned_id)
def test_every_kind_of_owner_refuses_to_release_an_element_being_read(case, index, monkeypatch):
    structure, path, element = case
    with placed(case, index) as (owner, message, concrete, target):
        name, package = element_class(element)
        api = pyconv_harness.api(name, package)
        expected = values(api.to_py(target))
        # made before the constructor is hooked: the owner may nest the element's type
        into = Into(owner, message, let_pass=False, given=owner.python_class())
        hook_constructor(monkeypatch, into, name, package)
        assert values(api.to_py(target)) == expected
        monkeypatch.undo()
        assert into.outcomes and set(into.outcomes) == {REFUSED}
