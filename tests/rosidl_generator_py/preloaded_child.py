"""Run by test_preloaded.py in a child interpreter with preload_hooks
preloaded (LD_PRELOAD); prints a JSON report of what it saw."""
import array
import ctypes
import json
import sys

import pyconv_harness
from random_values import Generator

pyconv_harness.LOAD_MODE = ctypes.RTLD_GLOBAL

hooks = ctypes.CDLL(None)
hooks.pyconv_fail_allocations_after.argtypes = [ctypes.c_long]
hooks.pyconv_live_blocks.restype = ctypes.c_long
hooks.pyconv_point2_d_from_py_calls.restype = ctypes.c_long


def allocation_failures():
    """For every structure: fail the n-th C allocation of a conversion, for
    n = 0, 1, ... until the conversion succeeds; each failure must be the
    RuntimeError or MemoryError of the failing step, and the structure must
    destroy without leaving a block behind. Converting twice into one
    structure must leave nothing behind either."""
    problems, texts, failures = [], set(), 0
    for structure in pyconv_harness.PACKAGE_STRUCTURES:
        api = pyconv_harness.Api(structure)
        obj = Generator(7, (1, 3)).message(structure)
        baseline = hooks.pyconv_live_blocks()
        n = 0
        while True:
            with api.message() as message:
                hooks.pyconv_fail_allocations_after(n)
                try:
                    if api.from_py(obj, message) is not True:  # false without an exception
                        problems.append(f'{structure.c_type} n={n}: false without an exception')
                    done = True
                except (RuntimeError, MemoryError) as e:
                    texts.add(f'{type(e).__name__}: {e}')
                    failures += 1
                    done = False
                except Exception as e:  # anything else is a fault
                    problems.append(f'{structure.c_type} n={n}: {type(e).__name__}: {e}')
                    done = True
                finally:
                    hooks.pyconv_fail_allocations_after(-1)
            if hooks.pyconv_live_blocks() != baseline:
                problems.append(f'{structure.c_type} n={n}: {hooks.pyconv_live_blocks() - baseline} blocks left')
                baseline = hooks.pyconv_live_blocks()
            if done:
                break
            n += 1
        with api.message() as message:
            api.from_py(obj, message)
            api.from_py(obj, message)
        if hooks.pyconv_live_blocks() != baseline:
            problems.append(f'{structure.c_type}: converting twice left '
                            f'{hooks.pyconv_live_blocks() - baseline} blocks')
    return {'problems': problems, 'texts': sorted(texts), 'failures': failures}


def buffer_allocation_failure():
    """A sequence converted from a buffer while C allocations fail, the
    n-th failing for n = 0, 1, ... until the conversion succeeds: what the
    member holds after each try, for a buffer of its own and for one over
    the member's elements (from the second on)."""
    api = pyconv_harness.api('Object')
    report = {}
    for given in ('own buffer', 'over its elements'):
        seen, texts = [], set()
        with api.message() as message:
            assert api.from_py(pyconv_harness.new('Object', features=array.array('d', [1.5, 2.5, 3.5])), message)
            n, done = 0, False
            while not done:
                if given == 'own buffer':
                    features = array.array('d', [9.0] * 5)
                else:
                    data = pyconv_harness.record(api.structure, message, 'features').data
                    features = (ctypes.c_double * 2).from_address(data + ctypes.sizeof(ctypes.c_double))
                hooks.pyconv_fail_allocations_after(n)
                try:
                    done = api.from_py(pyconv_harness.new('Object', features=features), message)
                except RuntimeError as e:
                    texts.add(str(e))
                finally:
                    hooks.pyconv_fail_allocations_after(-1)
                seen.append(api.to_py(message).features.tolist())
                n += 1
        report[given] = {'seen': seen, 'texts': sorted(texts)}
    return report


def interposition():
    """Nested converters are reached through the dynamic symbol table: the
    interposed Point2D converter sees every element of a Point2D sequence."""
    api = pyconv_harness.api('CoveredPoints')
    point2_d = pyconv_harness.python_class(pyconv_harness.by_class('Point2D'))
    obj = api.python_class()
    obj.covered_points = [point2_d() for _ in range(3)]
    before = hooks.pyconv_point2_d_from_py_calls()
    api.round_trip(obj)
    return {'calls': hooks.pyconv_point2_d_from_py_calls() - before}


if __name__ == '__main__':
    print(json.dumps(globals()[sys.argv[1]]()))
