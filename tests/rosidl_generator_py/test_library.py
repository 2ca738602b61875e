"""The library exports exactly the converters and leaves the C API to the
interpreter."""
import subprocess

import pyconv_harness


def dynamic_symbols(path, *options):
    out = subprocess.run(['nm', '-D', '--format=posix', *options, path],
                         capture_output=True, text=True, check=True).stdout
    return {line.split()[0] for line in out.splitlines() if line}


def test_exactly_the_796_converters_are_exported():
    path = pyconv_harness.PATHS['libraries']['talvoren_protocol']['generator_py']
    expected = {s.converter_prefix + suffix
                for s in pyconv_harness.PACKAGE_STRUCTURES
                for suffix in ('__convert_from_py', '__convert_to_py')}
    assert len(expected) == 796
    assert dynamic_symbols(path, '--defined-only') == expected


def test_libpython_is_not_linked_and_the_nested_packages_are():
    path = pyconv_harness.PATHS['libraries']['talvoren_protocol']['generator_py']
    dynamic = subprocess.run(['readelf', '-d', path], capture_output=True, text=True, check=True).stdout
    assert 'libpython' not in dynamic
    for package in ('std_msgs', 'geometry_msgs', 'sensor_msgs', 'unique_identifier_msgs', 'builtin_interfaces'):
        assert f'lib{package}__rosidl_generator_py.so' in dynamic
    assert 'libtalvoren_protocol__rosidl_generator_c.so' in dynamic
    undefined = dynamic_symbols(path, '--undefined-only')
    assert 'PyObject_GetAttrString' in undefined
