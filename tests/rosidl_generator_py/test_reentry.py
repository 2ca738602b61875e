"""Converters meet Python code that converts into the very structure they
are converting: an attribute getter, a list's __len__, a class constructor
or an array's pop. Such a conversion is refused with a RuntimeError; the
outer conversion then either finishes with its own values (the Python code
swallowed the error) or fails with that error (it let it pass), and no
freed memory is touched on the way (this file runs under valgrind too)."""
import array
import threading

import pytest

import pyconv_harness

REFUSED = 'cannot convert into a message structure while another conversion reads or writes it'


class Into:
    """Python code that converts a new object of `api`'s class into
    `message`, and notes what became of it."""

    def __init__(self, api, message, let_pass):
        self.api, self.message, self.let_pass = api, message, let_pass
        self.outcomes = []

    def __call__(self):
        try:
            self.api.from_py(self.api.python_class(), self.message)
            self.outcomes.append('converted')
        except RuntimeError as error:
            self.outcomes.append(str(error))
            if self.let_pass:
                raise


def point(x):
    p = pyconv_harness.api('Point2D').python_class()
    p.x, p.y, p.yaw = x, -x, 0.5
    return p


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


def hooked_point(x, hook):
    """A Point2D whose x getter runs `hook`."""
    p = hooked(pyconv_harness.api('Point2D').python_class, 'x', hook)
    p.x, p.y, p.yaw = x, -x, 0.5
    return p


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


def hook_point_constructor(monkeypatch, hook):
    pyconv_harness.replace_class(monkeypatch, pyconv_harness.api('Point2D').python_class, lambda obj: hook())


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
    'message sequence': ('Planner_Goal', five_points, lambda mp, api, hook: hook_point_constructor(mp, hook)),
    'sequence inside a nested member': (
        'Planner_SendGoal_Request', lambda o: five_points(o.goal) and o,
        lambda mp, api, hook: hook_point_constructor(mp, hook)),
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
