#!/usr/bin/python3
"""Throughput of the Python converters beside memcpy of the same bytes.

    /usr/bin/python3 bench/rosidl_generator_py/bench_convert.py [--quick]

For a 1 MiB uint8 sequence (TOF.is_valid) and 100,000 doubles
(Object.features): convert_from_py of an array.array (buffer path) and of a
list (item path), convert_to_py, and ctypes.memmove of the same number of
bytes. Each figure is the best of several rounds; the ratio is the time of
memcpy divided by the time of the conversion (1.0 = memcpy speed).
"""
import array
import ctypes
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'rosidl_generator_py'))
import pyconv_harness  # noqa: E402


def best(fn, rounds, calls):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        for _ in range(calls):
            fn()
        times.append((time.perf_counter() - start) / calls)
    return min(times)


def report(label, seconds, nbytes, memcpy_seconds):
    print(f'  {label:<28} {seconds * 1e6:10.1f} us  {nbytes / seconds / 1e9:7.2f} GB/s  '
          f'{memcpy_seconds / seconds:6.2f} x memcpy')


def run(class_name, member, typecode, count, rounds, calls):
    api = pyconv_harness.api(class_name)
    values = array.array(typecode, (i % 200 for i in range(count))) if typecode != 'd' else \
        array.array('d', (i * 0.5 for i in range(count)))
    nbytes = len(values) * values.itemsize
    source = ctypes.create_string_buffer(values.tobytes(), nbytes)
    target = ctypes.create_string_buffer(nbytes)
    memcpy = best(lambda: ctypes.memmove(target, source, nbytes), rounds, calls)
    print(f'{class_name}.{member}: {count} x {typecode} ({nbytes} bytes)')
    report('memcpy', memcpy, nbytes, memcpy)
    buffer_obj, list_obj = api.python_class(), api.python_class()
    setattr(buffer_obj, member, values)
    setattr(list_obj, member, values.tolist())
    with api.message() as message:
        report('convert_from_py, buffer', best(lambda: api.from_py(buffer_obj, message), rounds, calls),
               nbytes, memcpy)
        report('convert_from_py, list', best(lambda: api.from_py(list_obj, message), rounds, max(1, calls // 10)),
               nbytes, memcpy)
        api.from_py(buffer_obj, message)
        report('convert_to_py', best(lambda: api.to_py(message), rounds, calls), nbytes, memcpy)


def main():
    quick = '--quick' in sys.argv
    rounds, calls = (2, 3) if quick else (7, 50)
    run('TOF', 'is_valid', 'B', 1 << 20, rounds, calls)
    run('Object', 'features', 'd', 100_000, rounds, calls)


if __name__ == '__main__':
    main()
