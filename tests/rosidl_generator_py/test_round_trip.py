"""Every structure makes the round trip Python -> C -> Python unchanged."""
import zlib

import pytest

import pyconv_harness
from random_values import Generator

ALL = sorted(pyconv_harness.STRUCTURES.values(), key=lambda s: (s.package != 'talvoren_protocol', s.c_type))


def test_the_table_holds_every_structure_of_the_package():
    kinds = [s.kind for s in pyconv_harness.PACKAGE_STRUCTURES]
    assert (kinds.count('msg'), kinds.count('srv'), kinds.count('action')) == (80, 158, 160)


@pytest.mark.parametrize('structure', ALL, ids=[s.c_type for s in ALL])
@pytest.mark.parametrize('lengths', [(0, 0), (1, 3)], ids=['empty', 'filled'])
def test_round_trip(structure, lengths):
    api = pyconv_harness.Api(structure)
    for seed in range(3):
        obj = Generator(zlib.crc32(f'{structure.c_type}/{seed}'.encode()), lengths).message(structure)
        back = api.round_trip(obj)
        assert type(back) is api.python_class
        assert back is not obj
        assert back == obj


@pytest.mark.parametrize('structure', ALL, ids=[s.c_type for s in ALL])
def test_a_new_object_holds_what_a_new_c_structure_holds(structure):
    """The classes start from their definitions' default values, as the C
    initializer does (a quaternion is the identity rotation), and from zero
    and empty elsewhere."""
    api = pyconv_harness.Api(structure)
    with api.message() as message:
        assert api.to_py(message) == api.python_class()


def test_a_new_pose_is_the_identity_rotation():
    pose = pyconv_harness.api('Pose', 'geometry_msgs').python_class()
    assert (pose.orientation.x, pose.orientation.y, pose.orientation.z, pose.orientation.w) == (0.0, 0.0, 0.0, 1.0)
