"""The class check of convert_from_py and the class lookup of convert_to_py."""
import sys

import pytest

import pyconv_harness


@pytest.fixture
def navigation():
    return pyconv_harness.api('CommonNavigation')


def untouched(api, message):
    """The structure still equals a freshly made one."""
    with api.message() as fresh:
        return api.are_equal(message, fresh)


def subclass(base, name, module=None):
    return type(name, (base,), {'__slots__': (), '__module__': module or base.__module__})


def test_a_class_path_that_begins_with_the_expected_one_passes(navigation):
    longer = subclass(navigation.python_class, 'CommonNavigationAndMore')
    with navigation.message() as message:
        assert navigation.from_py(longer(), message)


@pytest.mark.parametrize('name, module', [
    ('CommonNavigatio', None),
    ('CommonNavigation', 'talvoren_protocol.msg._common_navigatio'),
    ('Other', None),
], ids=['name-one-short', 'module-one-short', 'other-name'])
def test_a_class_path_that_differs_fails_and_leaves_the_structure_untouched(navigation, name, module):
    cls = subclass(navigation.python_class, name, module)
    obj = cls()
    obj.move_mode = 3
    with navigation.message() as message:
        with pytest.raises(TypeError, match="^expected an instance of "
                           "'talvoren_protocol.msg._common_navigation.CommonNavigation', got an instance of"):
            navigation.from_py(obj, message)
        assert untouched(navigation, message)


def test_the_check_goes_by_the_class_attribute(navigation):
    real = navigation.python_class()

    class Impostor:
        __class__ = property(lambda self: type(real))

        def __getattr__(self, name):
            return getattr(real, name)

    with navigation.message() as message:
        assert navigation.from_py(Impostor(), message)


class Boom(Exception):
    pass


def raising_class():
    class Raising:
        @property
        def __class__(self):
            raise Boom('no class')
    return Raising()


def class_with(name, module):
    class FakeClass:
        pass
    fake = FakeClass()
    fake.__name__ = name
    fake.__module__ = module

    class Holder:
        __class__ = property(lambda self: fake)
    return Holder()


def class_without(attribute):
    class FakeClass:
        def __getattribute__(self, name):
            if name == attribute:
                raise Boom(name)
            return {'__name__': 'CommonNavigation',
                    '__module__': 'talvoren_protocol.msg._common_navigation'}[name]
    fake = FakeClass()

    class Holder:
        __class__ = property(lambda self: fake)
    return Holder()


@pytest.mark.parametrize('make, exception, pattern', [
    (raising_class, Boom, 'no class'),
    (lambda: class_with(5, 'talvoren_protocol.msg._common_navigation'), TypeError, '__name__ or __module__ is not a str'),
    (lambda: class_with('CommonNavigation', None), TypeError, '__name__ or __module__ is not a str'),
    (lambda: class_with('Navigation\udc80', 'talvoren_protocol.msg._common_navigation'), UnicodeEncodeError, ''),
    (lambda: class_without('__name__'), Boom, '__name__'),
    (lambda: class_without('__module__'), Boom, '__module__'),
], ids=['class-raises', 'name-not-str', 'module-not-str', 'name-not-utf8', 'no-name', 'no-module'])
def test_a_class_that_cannot_be_read_fails_and_leaves_the_structure_untouched(navigation, make, exception, pattern):
    with navigation.message() as message:
        with pytest.raises(exception, match=pattern):
            navigation.from_py(make(), message)
        assert untouched(navigation, message)


def test_the_shortest_and_longest_class_paths_pass():
    for name in ('TOF', 'QueryChargingStationCommand', 'ArmSingleForcePosCtrlParasModify_Response'):
        api = pyconv_harness.api(name)
        assert api.round_trip(api.python_class()) == api.python_class()


# ---- class lookup ----

def test_every_call_makes_a_new_object(navigation):
    with navigation.message() as message:
        a, b = navigation.to_py(message), navigation.to_py(message)
    assert a is not b and a == b


def test_the_module_is_looked_up_on_every_call(navigation, monkeypatch):
    module = sys.modules[navigation.structure.module]
    replacement = subclass(navigation.python_class, 'CommonNavigation')
    with navigation.message() as message:
        assert type(navigation.to_py(message)) is navigation.python_class
        monkeypatch.setattr(module, 'CommonNavigation', replacement)
        assert type(navigation.to_py(message)) is replacement


def test_the_class_check_and_the_lookup_keep_every_reference_count(navigation, monkeypatch):
    module = sys.modules[navigation.structure.module]
    cls = navigation.python_class
    other = subclass(cls, 'Other')
    obj, wrong = cls(), other()

    def refused():
        raise ZeroDivisionError
    objects = (module, cls, other, obj, wrong, refused)
    before = [sys.getrefcount(o) for o in objects]
    with navigation.message() as message:
        for _ in range(3):
            navigation.from_py(obj, message)
            with pytest.raises(TypeError):
                navigation.from_py(wrong, message)
            navigation.to_py(message)
        with monkeypatch.context() as patch:
            patch.setattr(module, 'CommonNavigation', refused)
            for _ in range(3):
                with pytest.raises(ZeroDivisionError):
                    navigation.to_py(message)
    assert [sys.getrefcount(o) for o in objects] == before


@pytest.mark.parametrize('break_it, exception', [
    (lambda mp, module: mp.setitem(sys.modules, module.__name__, None), ImportError),
    (lambda mp, module: mp.delattr(module, 'CommonNavigation'), AttributeError),
    (lambda mp, module: mp.setattr(module, 'CommonNavigation', lambda: 1 / 0), ZeroDivisionError),
], ids=['no-module', 'no-class', 'constructor-raises'])
def test_a_failing_lookup_or_constructor_gives_its_exception(navigation, monkeypatch, break_it, exception):
    break_it(monkeypatch, sys.modules[navigation.structure.module])
    with navigation.message() as message:
        with pytest.raises(exception):
            navigation.to_py(message)


def test_a_structure_without_fields_converts_by_its_class_alone():
    api = pyconv_harness.api('TrashCloud_Request')
    assert api.structure.members == ()
    with api.message() as message:
        assert api.from_py(api.python_class(), message)
        assert type(api.to_py(message)) is api.python_class
