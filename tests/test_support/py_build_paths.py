"""What the build tells the Python tests: build_paths.json, named by
TALVOREN_PY_TEST_PATHS (else that of build/ of this checkout), with the
libraries, the directories of the Python classes and the structure tables
of every package.

Importing this module puts the Python classes' directories on sys.path.
"""
import importlib.util
import json
import os
import sys

_DEFAULT_PATHS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'build', 'tests',
                              'rosidl_generator_py', 'build_paths.json')

with open(os.environ.get('TALVOREN_PY_TEST_PATHS', _DEFAULT_PATHS)) as _f:
    PATHS = json.load(_f)

for _path in reversed(PATHS['python_path']):
    if _path not in sys.path:
        sys.path.insert(0, _path)


def _load_registry(path):
    location = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module.STRUCTURES


def registry_structures():
    """Every structure of every package's table, package by package."""
    for registry in PATHS['registries']:
        yield from _load_registry(registry)
