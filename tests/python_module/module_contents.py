"""What the extension module must hold, derived independently of the
generator: the package's interface files in listing order (interface_files.txt)
and the naming rules for structures, services, registrations and attributes.
Also the C libraries the module loaded, looked up in this process."""

import ctypes
import os
import re
from dataclasses import dataclass

PACKAGE = "talvoren_protocol"
MODULE_NAME = f"{PACKAGE}_s__rosidl_typesupport_introspection_c"
MODULE_IMPORT = f"{PACKAGE}.{MODULE_NAME}"

SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def snake_case(camel):
    """DectObject2D -> dect_object2_d, LEDCommand -> led_command, TOF -> tof."""
    out = ""
    for i, c in enumerate(camel):
        if c.isupper() and i > 0:
            prev = camel[i - 1]
            next_lower = i + 1 < len(camel) and camel[i + 1].islower()
            if (next_lower or prev.islower() or prev.isdigit()) and not out.endswith("_"):
                out += "_"
        out += c.lower()
    return out


def structure_snake(type_name):
    """Planner_SendGoal_Request -> planner__send_goal__request."""
    return "__".join(snake_case(part) for part in type_name.split("_"))


@dataclass(frozen=True)
class Structure:
    kind: str
    type_name: str  # Speak_Request

    @property
    def snake(self):
        return structure_snake(self.type_name)

    @property
    def c_name(self):
        return f"{PACKAGE}__{self.kind}__{self.type_name}"

    @property
    def registration(self):
        return f"_register_msg_type__{self.kind}__{self.snake}"

    def attribute(self, entry):
        return f"{entry}_msg__{self.kind}__{self.snake}"

    def converter(self, direction):
        return f"{PACKAGE}__{self.kind}__{self.snake}__convert_{direction}_py"

    @property
    def dispatch_getter(self):
        return f"rosidl_typesupport_c__get_message_type_support_handle__{self.c_name}"


@dataclass(frozen=True)
class ServiceType:
    kind: str
    name: str  # Speak, Planner_SendGoal

    @property
    def registration(self):
        return f"_register_srv_type__{self.kind}__{structure_snake(self.name)}"

    @property
    def attribute(self):
        return f"type_support_srv__{self.kind}__{structure_snake(self.name)}"

    @property
    def dispatch_getter(self):
        return f"rosidl_typesupport_c__get_service_type_support_handle__{PACKAGE}__{self.kind}__{self.name}"


@dataclass(frozen=True)
class ActionType:
    name: str

    @property
    def registration(self):
        return f"_register_action_type__action__{snake_case(self.name)}"

    @property
    def attribute(self):
        return f"type_support_action__action__{snake_case(self.name)}"

    @property
    def dispatch_getter(self):
        return f"rosidl_typesupport_c__get_action_type_support_handle__{PACKAGE}__action__{self.name}"


ENTRIES = ("create_ros_message", "destroy_ros_message", "convert_from_py", "convert_to_py", "type_support")


def listed_files():
    """(kind, Name) of every interface file, in listing order."""
    with open(os.path.join(SOURCE_DIR, "interface_files.txt")) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                m = re.fullmatch(r"(msg|srv|action)/(\w+)\.\1", line)
                assert m, line
                yield m.group(1), m.group(2)


def registrations():
    """Every registration in the order the initialization runs them: the msg
    files, the srv files, then the action files, each kind in listing order."""
    files = list(listed_files())
    out = []
    for kind in ("msg", "srv", "action"):
        for k, name in files:
            if k != kind:
                continue
            if kind == "msg":
                out.append(Structure(kind, name))
            elif kind == "srv":
                out += [Structure(kind, f"{name}_Request"), Structure(kind, f"{name}_Response"),
                        ServiceType(kind, name)]
            else:
                s = lambda part: Structure(kind, f"{name}_{part}")  # noqa: E731
                out += [s("Goal"), s("Result"), s("Feedback"),
                        s("SendGoal_Request"), s("SendGoal_Response"), ServiceType(kind, f"{name}_SendGoal"),
                        s("GetResult_Request"), s("GetResult_Response"), ServiceType(kind, f"{name}_GetResult"),
                        s("FeedbackMessage"), ActionType(name)]
    return out


def attributes(registration):
    if isinstance(registration, Structure):
        return [registration.attribute(entry) for entry in ENTRIES]
    return [registration.attribute]


def structures():
    return [r for r in registrations() if isinstance(r, Structure)]


def loaded_library_path(file_name):
    """Path of a shared library already loaded into this process."""
    with open("/proc/self/maps") as maps:
        for line in maps:
            path = line.split()[-1]
            if os.path.basename(path) == file_name:
                return path
    raise LookupError(f"{file_name} is not loaded")


def loaded_library(library):
    """The library `lib<library>.so` as the module loaded it."""
    return ctypes.CDLL(loaded_library_path(f"lib{library}.so"))


def address_of(library, symbol):
    return ctypes.cast(getattr(library, symbol), ctypes.c_void_p).value


def call_getter(library, symbol):
    getter = getattr(library, symbol)
    getter.restype = ctypes.c_void_p
    getter.argtypes = []
    return getter()


# The capsule functions of the C API, called with the interpreter lock held.
_capi = ctypes.pythonapi
for _name, _restype, _argtypes in (
        ("PyCapsule_GetPointer", ctypes.c_void_p, [ctypes.py_object, ctypes.c_char_p]),
        ("PyCapsule_GetName", ctypes.c_char_p, [ctypes.py_object]),
        ("PyCapsule_GetDestructor", ctypes.c_void_p, [ctypes.py_object]),
        ("PyCapsule_GetContext", ctypes.c_void_p, [ctypes.py_object])):
    getattr(_capi, _name).restype = _restype
    getattr(_capi, _name).argtypes = _argtypes


def capsule_pointer(capsule, name=None):
    return _capi.PyCapsule_GetPointer(capsule, name)


def capsule_name(capsule):
    return _capi.PyCapsule_GetName(capsule)


def capsule_destructor(capsule):
    return _capi.PyCapsule_GetDestructor(capsule)


def capsule_context(capsule):
    return _capi.PyCapsule_GetContext(capsule)
