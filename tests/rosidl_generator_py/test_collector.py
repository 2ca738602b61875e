"""Python code that the garbage collector runs in the middle of a conversion
(a gc.callbacks hook; a finalizer would do the same) sees every object the
collector tracks and any structure it is given the address of. It must find
no object that refers to a structure's memory, and no element that holds
what the heap held before. The collector runs at every other tracked allocation
here (threshold 1). This file runs under valgrind too."""
import array
import gc
import json
import os
import shlex
import subprocess
import sys

import pytest

import pyconv_harness
from pyconv_harness import collector_hook


def test_no_view_of_the_c_data_reaches_python_code():
    """convert_to_py refills numeric arrays from the C elements: whatever
    lends them to the array must not be an object the collector finds.
    A view found here would, once sliced and kept, read the structure
    after it is destroyed."""
    api = pyconv_harness.api('TOF')
    obj = api.python_class()
    obj.depth = array.array('I', range(1000))
    obj.is_valid = array.array('B', [1]) * (1 << 20)
    obj.intensity = array.array('H', [7]) * 3
    found = []

    def look_for_views():
        # objects made since the last collection: a view made during the
        # call is among them when the next collection starts
        for candidate in gc.get_objects(generation=0):
            if isinstance(candidate, memoryview) and candidate.obj is None:
                found.append(candidate[:])  # a view over raw memory, kept
    with api.message() as message:
        assert api.from_py(obj, message)
        with collector_hook(look_for_views):
            back = api.to_py(message)
    assert found == []
    assert back == obj


@pytest.mark.parametrize('count', [2000, 1])
def test_renewed_elements_are_zero_or_stored_when_python_code_looks_at_them(count):
    """An item that fails while another exception is being handled makes its
    exception object at once, a tracked allocation: the collection it runs
    converts the structure being filled to Python, which reads every element
    of the renewed sequence (of 2000, the 1001st failing; of one, that one)."""
    api = pyconv_harness.api('DetectedWastes')
    obj = api.python_class()
    obj.ids = list(range(1, count + 1))
    obj.ids[count // 2] = 'not an int'
    stored = set(range(1, count + 1))
    seen = []
    with api.message() as message:
        def read_the_structure():
            if watching:
                seen.append(api.to_py(message).ids)
        watching = False
        pyconv_harness.leave_garbage(count * 4, 0x5A)
        with collector_hook(read_the_structure):
            try:
                raise KeyError('being handled')
            except KeyError:
                watching = True
                with pytest.raises(TypeError, match="expected an int in 'ids', got str"):
                    api.from_py(obj, message)
                watching = False
        assert list(api.to_py(message).ids) == list(range(1, count // 2 + 1)) + [0] * (count - count // 2)
    renewed = [ids for ids in seen if len(ids) == count]  # the others came before the renewal
    assert renewed, 'the failing item ran no collection'
    for ids in renewed:
        assert set(ids) <= stored | {0}


def test_a_list_being_filled_is_not_found():
    """convert_to_py makes a message list at its full length and sets its
    items while the elements' conversions run Python code (class
    constructors, and the collections their allocations run). A list with
    items not yet set, found and read there, would crash the interpreter
    (and one emptied there would be written past its end)."""
    api = pyconv_harness.api('Planner_Goal')
    point = pyconv_harness.api('Point2D').python_class
    obj = api.python_class()
    obj.covered_points = [point() for _ in range(5)]
    for i, p in enumerate(obj.covered_points):
        p.x = float(i)
    lists_read = []

    def read_new_lists():
        for candidate in gc.get_objects(generation=0):
            if type(candidate) is list and candidate is not lists_read:
                lists_read.append(tuple(candidate))  # reads every item
    with api.message() as message:
        assert api.from_py(obj, message)
        gc.collect()  # from here on the youngest generation holds what the conversion makes
        with collector_hook(read_new_lists):
            back = api.to_py(message)
    assert lists_read
    assert back == obj


REFUSED = 'cannot convert into a message structure while another conversion reads or writes it'


def first_to_py_call_on_an_element():
    """Run in a new process: the first conversion to Python that the process
    makes is one of ObjectList.data[1] (100,000 features), through a
    pointer read from the owner's record. Its allocations run collections;
    once the collector shows the Object being made, the hook converts into
    the owner at every collection, which would release the element array
    being read. Returns what the hook's conversions gave and whether the
    object made is the element's."""
    owner, element = pyconv_harness.api('ObjectList'), pyconv_harness.api('Object')
    object_class = element.python_class
    original = owner.python_class()
    original.data = [object_class(), object_class()]
    original.data[1].features = array.array('d', range(100_000))
    original.data[1].cls = 2
    outcomes, known = [], {id(o) for o in original.data}
    with owner.message() as message:
        assert owner.from_py(original, message)
        target = pyconv_harness.address(owner.structure, message, 'data[1]')

        def convert_into_the_owner():
            if not outcomes and not any(type(o) is object_class and id(o) not in known
                                        for o in gc.get_objects(generation=0)):
                return
            try:
                owner.from_py(owner.python_class(), message)
                outcomes.append('converted')
            except RuntimeError as error:
                outcomes.append(str(error))
        with collector_hook(convert_into_the_owner):
            back = element.to_py(target)
        return {'outcomes': outcomes, 'same': back == original.data[1]}


def test_a_collection_in_the_first_to_python_call_cannot_release_the_element_being_read():
    """The first conversion to Python in a process readies what it lends the
    C data through; that, like every tracked allocation, may run a
    collection, and Python code there that converts into the owner is
    refused while the element is read."""
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(__file__)))
    # under valgrind, the child runs under it too
    wrapper = shlex.split(os.environ.get('PYCONV_CHILD_WRAPPER', ''))
    result = subprocess.run(wrapper + [sys.executable, os.path.abspath(__file__), 'first_to_py_call_on_an_element'],
                            env=env, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    report = json.loads(result.stdout)
    assert report['outcomes'] and report['outcomes'][0] == REFUSED
    assert report['same']


if __name__ == '__main__':
    print(json.dumps(globals()[sys.argv[1]]()))
