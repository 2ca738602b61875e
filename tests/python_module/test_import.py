"""Import of the extension module: its capsules, in order and number, and the
pointer each carries, compared with the symbols of the libraries it loaded;
its exported symbols and the libraries it needs."""

import ctypes
import importlib
import importlib.machinery
import subprocess
import types

import pytest

from module_contents import (
    MODULE_IMPORT, MODULE_NAME, ActionType, ServiceType, Structure, address_of, attributes, call_getter,
    capsule_context, capsule_destructor, capsule_name, capsule_pointer, loaded_library, loaded_library_path,
    registrations, structures)


@pytest.fixture(scope="module")
def module():
    return importlib.import_module(MODULE_IMPORT)


def capsules(module):
    capsule_type = type(module.create_ros_message_msg__msg__adjustment_posture)
    return [(k, v) for k, v in vars(module).items() if type(v) is capsule_type]


def test_module_holds_the_capsules_in_registration_order(module):
    names = [name for name, _ in capsules(module)]
    expected = [a for r in registrations() for a in attributes(r)]
    assert len(expected) == 2129
    assert names == expected
    assert names[0] == "create_ros_message_msg__msg__adjustment_posture"
    assert names[-1] == "type_support_action__action__spot_cleaning"
    # registrations 81, 317 and 318
    regs = registrations()
    assert regs[80].registration == "_register_msg_type__srv__speak__request"
    assert regs[316].registration == "_register_srv_type__srv__force_sensor_control"
    assert regs[317].registration == "_register_msg_type__action__planner__goal"


def test_module_has_nothing_but_capsules(module):
    assert module.__doc__ == "_talvoren_protocol_doc"
    assert module.__name__ == "_talvoren_protocol_support"
    others = [k for k in vars(module) if not (k.startswith("__") and k.endswith("__"))]
    assert len(others) == len(capsules(module))


def test_capsules_have_no_name_destructor_or_context(module):
    for name, capsule in capsules(module):
        assert capsule_name(capsule) is None, name
        assert capsule_destructor(capsule) is None, name
        assert capsule_context(capsule) is None, name
    with pytest.raises(ValueError):
        capsule_pointer(module.type_support_srv__srv__speak, b"type_support_srv__srv__speak")


def test_converter_capsules_carry_the_conversion_library_functions(module):
    converters = loaded_library("talvoren_protocol__rosidl_generator_py")
    for s in structures():
        for direction in ("from", "to"):
            attribute = s.attribute(f"convert_{direction}_py")
            assert capsule_pointer(getattr(module, attribute)) == address_of(converters, s.converter(direction)), \
                attribute


def test_type_support_capsules_carry_the_dispatch_handles(module):
    dispatch = loaded_library("talvoren_protocol__rosidl_typesupport_c")
    for r in registrations():
        attribute = r.attribute("type_support") if isinstance(r, Structure) else r.attribute
        assert capsule_pointer(getattr(module, attribute)) == call_getter(dispatch, r.dispatch_getter), attribute


def test_action_capsules_lead_to_the_five_handles(module):
    dispatch = loaded_library("talvoren_protocol__rosidl_typesupport_c")
    action_msgs = loaded_library("action_msgs__rosidl_typesupport_c")
    cancel = call_getter(action_msgs, "rosidl_typesupport_c__get_service_type_support_handle__action_msgs__srv__CancelGoal")
    status = call_getter(action_msgs,
                         "rosidl_typesupport_c__get_message_type_support_handle__action_msgs__msg__GoalStatusArray")
    actions = [r for r in registrations() if isinstance(r, ActionType)]
    assert len(actions) == 20
    for a in actions:
        record = (ctypes.c_void_p * 5).from_address(capsule_pointer(getattr(module, a.attribute)))
        expected = [
            call_getter(dispatch, ServiceType("action", f"{a.name}_SendGoal").dispatch_getter),
            call_getter(dispatch, ServiceType("action", f"{a.name}_GetResult").dispatch_getter),
            cancel,
            call_getter(dispatch, Structure("action", f"{a.name}_FeedbackMessage").dispatch_getter),
            status,
        ]
        assert list(record) == expected, a.name


def test_create_and_destroy_capsules_are_the_modules_own_wrappers(module):
    module_path = loaded_library_path(module.__file__.rsplit("/", 1)[-1])
    libdl = ctypes.CDLL(None)

    class DlInfo(ctypes.Structure):
        _fields_ = [("dli_fname", ctypes.c_char_p), ("dli_fbase", ctypes.c_void_p),
                    ("dli_sname", ctypes.c_char_p), ("dli_saddr", ctypes.c_void_p)]

    libdl.dladdr.argtypes = [ctypes.c_void_p, ctypes.POINTER(DlInfo)]
    messages = loaded_library("talvoren_protocol__rosidl_generator_c")
    seen = set()
    for s in structures():
        create = capsule_pointer(getattr(module, s.attribute("create_ros_message")))
        destroy = capsule_pointer(getattr(module, s.attribute("destroy_ros_message")))
        for pointer in (create, destroy):
            info = DlInfo()
            assert libdl.dladdr(pointer, ctypes.byref(info))
            assert info.dli_fname.decode() == module_path, s
            # internal wrappers: not exported under any name
            assert info.dli_saddr != pointer, s
            assert pointer not in seen, s
            seen.add(pointer)
        # the wrapper makes a structure equal to a fresh one of its type
        message = ctypes.CFUNCTYPE(ctypes.c_void_p)(create)()
        fresh = call_getter(messages, f"{s.c_name}__create")
        are_equal = getattr(messages, f"{s.c_name}__are_equal")
        are_equal.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        are_equal.restype = ctypes.c_bool
        assert message and are_equal(message, fresh), s
        ctypes.CFUNCTYPE(None, ctypes.c_void_p)(destroy)(message)
        getattr(messages, f"{s.c_name}__destroy")(ctypes.c_void_p(fresh))
    # a null pointer is accepted
    ctypes.CFUNCTYPE(None, ctypes.c_void_p)(
        capsule_pointer(module.destroy_ros_message_msg__msg__tof))(None)


def test_module_exports_the_init_function_and_the_registrations_only(module):
    out = subprocess.run(["nm", "-D", "--defined-only", "--format=posix", module.__file__],
                         check=True, capture_output=True, text=True).stdout
    exported = {line.split()[0] for line in out.splitlines()}
    assert exported == {f"PyInit_{MODULE_NAME}"} | {r.registration for r in registrations()}
    assert len(exported) == 538


def test_module_needs_the_three_libraries_and_not_libpython(module):
    out = subprocess.run(["readelf", "-d", module.__file__], check=True, capture_output=True, text=True).stdout
    needed = {line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line}
    needed = {n.rsplit("/", 1)[-1] for n in needed}
    assert needed >= {"libtalvoren_protocol__rosidl_generator_py.so", "libtalvoren_protocol__rosidl_generator_c.so",
                      "libtalvoren_protocol__rosidl_typesupport_c.so"}
    assert not [n for n in needed if n.startswith("libpython")]
    assert module.__file__.endswith(importlib.machinery.EXTENSION_SUFFIXES[0])


@pytest.mark.parametrize("registration", [
    Structure("msg", "TOF"),
    Structure("srv", "TrashCloud_Request"),  # placeholder member only
    Structure("action", "ArmMapping_FeedbackMessage"),
    ServiceType("srv", "ArmMapping"),
    ServiceType("action", "ArmMapping_SendGoal"),
    ActionType("FixTrajectory"),
], ids=lambda r: r.registration)
def test_registration_called_on_its_own_adds_only_its_attributes(module, registration):
    # the exported registration, called with the interpreter lock held
    function = getattr(ctypes.PyDLL(module.__file__), registration.registration)
    function.argtypes = [ctypes.py_object]
    function.restype = ctypes.c_int8
    target = types.ModuleType("target")
    before = list(vars(target))
    assert function(target) == 0
    added = [k for k in vars(target) if k not in before]
    assert added == attributes(registration)
    for name in added:
        assert capsule_pointer(getattr(target, name)) == capsule_pointer(getattr(module, name))


def test_registration_into_an_object_that_refuses_attributes_fails_with_its_exception(module):
    # PyModule_AddObject refuses anything but a module: the registration
    # returns -1 with that exception pending and adds nothing
    function = getattr(ctypes.PyDLL(module.__file__), "_register_msg_type__msg__tof")
    function.argtypes = [ctypes.py_object]
    function.restype = ctypes.c_int8
    not_a_module = types.SimpleNamespace()
    with pytest.raises(TypeError):
        function(not_a_module)
    assert vars(not_a_module) == {}
