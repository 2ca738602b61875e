"""Tests that need the preloaded hooks run in a child interpreter."""
import json
import os
import subprocess
import sys

import pyconv_harness

_HERE = os.path.dirname(os.path.abspath(__file__))


def run_child(what):
    env = dict(os.environ, LD_PRELOAD=pyconv_harness.PATHS['preload_hooks'])
    result = subprocess.run([sys.executable, os.path.join(_HERE, 'preloaded_child.py'), what],
                            env=env, capture_output=True, text=True, cwd=_HERE)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def test_c_allocation_failures_raise_and_leave_a_structure_that_destroys_cleanly():
    report = run_child('allocation_failures')
    assert report['problems'] == []
    assert report['failures'] > 398
    texts = report['texts']
    assert 'RuntimeError: unable to create String__Sequence ros_message' in texts
    assert 'RuntimeError: unable to create talvoren_protocol__msg__Point2D__Sequence ros_message' in texts
    assert 'RuntimeError: unable to create geometry_msgs__msg__Pose__Sequence ros_message' in texts
    assert 'RuntimeError: unable to create double__Sequence ros_message' in texts
    assert 'RuntimeError: unable to create int8__Sequence ros_message' in texts
    assert any(t.startswith("MemoryError: unable to store the string of '") for t in texts)
    assert all(t.startswith(('RuntimeError: unable to create ', 'MemoryError: unable to store the string of '))
               for t in texts), texts


def test_a_sequence_from_a_buffer_whose_new_elements_cannot_be_allocated():
    """A buffer of its own: the member is renewed in place and left empty.
    A buffer over its elements: they are read before they are released, and
    the member keeps them."""
    report = run_child('buffer_allocation_failure')
    for given, failed in (('own buffer', []), ('over its elements', [1.5, 2.5, 3.5])):
        seen = report[given]['seen']
        assert report[given]['texts'] == ['unable to create double__Sequence ros_message']
        assert len(seen) > 1 and seen[:-1] == [failed] * (len(seen) - 1)
    assert report['own buffer']['seen'][-1] == [9.0] * 5
    assert report['over its elements']['seen'][-1] == [2.5, 3.5]


def test_calls_between_converters_go_through_the_dynamic_symbol_table():
    assert run_child('interposition') == {'calls': 3}
