"""A numeric member converted from a buffer that views its own elements: a
ctypes array (or a numpy array) made over the record's data and assigned
back to the attribute. The converter must read every element it copies
before it releases the ones the buffer views, and a fixed-size array over
itself is copied as memmove copies. A buffer given with strides is gathered
and must meet the same. This file runs under valgrind too."""
import array
import ctypes

import pytest

import pyconv_harness
from pyconv_harness import new

DOUBLE = ctypes.sizeof(ctypes.c_double)


def doubles(address, count):
    return (ctypes.c_double * count).from_address(address)


def features(count):
    return array.array('d', (i * 0.5 - 3 for i in range(count)))


# the Object's features (n doubles), the buffer over their element array
# made from its address, and what the member holds afterwards
SEQUENCES = {
    '10 doubles, all of them': (10, lambda data, n: doubles(data, n), lambda old: old),
    '1000 doubles, all of them': (1000, lambda data, n: doubles(data, n), lambda old: old),
    '1000 doubles, from the second on': (1000, lambda data, n: doubles(data + DOUBLE, n - 1), lambda old: old[1:]),
    'one double': (1, lambda data, n: doubles(data, n), lambda old: old),
    'gathered: every other one': (
        1000, lambda data, n: pyconv_harness.strided_buffer(data, n // 2, DOUBLE, 2 * DOUBLE, 'd'),
        lambda old: old[::2]),
    'gathered: backwards': (
        1000, lambda data, n: pyconv_harness.strided_buffer(data + (n - 1) * DOUBLE, n, DOUBLE, -DOUBLE, 'd'),
        lambda old: old[::-1]),
}


@pytest.mark.parametrize('case', SEQUENCES)
def test_a_sequence_from_a_buffer_over_its_own_elements(case):
    count, over, expected = SEQUENCES[case]
    api = pyconv_harness.api('Object')
    old = features(count)
    obj = new('Object', cls=4, features=old)
    with api.message() as message:
        assert api.from_py(obj, message)
        obj.features = over(pyconv_harness.record(api.structure, message, 'features').data, count)
        assert api.from_py(obj, message)
        back = api.to_py(message)
    assert back.features.tolist() == expected(old.tolist())
    assert back.cls == 4


def test_a_boolean_sequence_from_a_buffer_over_its_own_elements():
    api = pyconv_harness.api('ExecuteLocalCleaning_Request')
    flags = [True, False, True, True, False]
    obj = new('ExecuteLocalCleaning_Request', force_flags=flags)
    with api.message() as message:
        assert api.from_py(obj, message)
        data = pyconv_harness.record(api.structure, message, 'force_flags').data
        obj.force_flags = (ctypes.c_bool * len(flags)).from_address(data)
        assert api.from_py(obj, message)
        assert api.to_py(message).force_flags == flags


def covariance():
    return array.array('d', (i + 0.25 for i in range(36)))


# a fixed-size array (PoseWithCovariance.covariance, after the pose whose
# last double is orientation.w), the buffer over it made from its address,
# and what it holds afterwards given w and its old elements
FIXED = {
    'itself': (lambda at: doubles(at, 36), lambda w, old: old),
    'one element back, over the double before it': (lambda at: doubles(at - DOUBLE, 36), lambda w, old: [w] + old[:35]),
    'gathered: itself backwards': (
        lambda at: pyconv_harness.strided_buffer(at + 35 * DOUBLE, 36, DOUBLE, -DOUBLE, 'd'),
        lambda w, old: old[::-1]),
    'gathered: one element back, backwards': (
        lambda at: pyconv_harness.strided_buffer(at + 34 * DOUBLE, 36, DOUBLE, -DOUBLE, 'd'),
        lambda w, old: old[34::-1] + [w]),
}


@pytest.mark.parametrize('case', FIXED)
def test_a_fixed_size_array_from_a_buffer_over_itself(case):
    over, expected = FIXED[case]
    api = pyconv_harness.api('PoseWithCovariance', 'geometry_msgs')
    obj = new('PoseWithCovariance', 'geometry_msgs', covariance=covariance())
    obj.pose.orientation.w = -7.5
    with api.message() as message:
        assert api.from_py(obj, message)
        obj.covariance = over(pyconv_harness.address(api.structure, message, 'covariance'))
        assert api.from_py(obj, message)
        back = api.to_py(message)
    assert back.covariance.tolist() == expected(-7.5, covariance().tolist())
    assert back.pose.orientation.w == -7.5


def test_a_fixed_size_array_from_a_buffer_over_itself_and_the_member_after_it():
    """UUID.uuid inside a GoalInfo, read from its second byte on: its last
    element comes from the first byte of the stamp after it."""
    info, uuid = pyconv_harness.api('GoalInfo', 'action_msgs'), pyconv_harness.api('UUID', 'unique_identifier_msgs')
    obj = new('GoalInfo', 'action_msgs', goal_id=new('UUID', 'unique_identifier_msgs',
                                                    uuid=array.array('B', range(10, 26))))
    obj.stamp.sec = 0x77
    with info.message() as message:
        assert info.from_py(obj, message)
        at = pyconv_harness.address(info.structure, message, 'goal_id.uuid')
        given = new('UUID', 'unique_identifier_msgs', uuid=(ctypes.c_uint8 * 16).from_address(at + 1))
        assert uuid.from_py(given, pyconv_harness.address(info.structure, message, 'goal_id'))
        back = info.to_py(message)
    assert back.goal_id.uuid.tolist() == list(range(11, 26)) + [0x77]
    assert back.stamp.sec == 0x77
