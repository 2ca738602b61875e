"""Random Python message objects of any structure, from the structure table.

Integers cycle through the extremes of their kind and random values, floats
of float32 members are single-precision values (so a round trip compares
exactly), strings mix ASCII, non-ASCII text and the empty string, and
sequences are empty or hold one to three elements as the caller asks.
"""
import array
import random
import re
import struct

import pyconv_harness

INTEGER_RANGES = {
    'int8': (-2**7, 2**7 - 1),
    'uint8': (0, 2**8 - 1),
    'uint16': (0, 2**16 - 1),
    'int32': (-2**31, 2**31 - 1),
    'uint32': (0, 2**32 - 1),
    'int64': (-2**63, 2**63 - 1),
}
TYPECODES = {'int8': 'b', 'uint8': 'B', 'uint16': 'H', 'int32': 'i', 'uint32': 'I', 'int64': 'q',
             'float32': 'f', 'float64': 'd'}
TEXTS = ['', 'plain ascii', 'Grüße', 'Toilette säubern 🚽✨', '清洁机器人', 'ünïcødé\tand\nlines']


def single(value):
    return struct.unpack('f', struct.pack('f', value))[0]


class Generator:
    def __init__(self, seed, sequence_lengths):
        self.random = random.Random(seed)
        self.lengths = sequence_lengths  # (low, high)

    def primitive(self, kind):
        r = self.random
        if kind == 'bool':
            return r.random() < 0.5
        if kind in INTEGER_RANGES:
            low, high = INTEGER_RANGES[kind]
            return r.choice([low, high, 0, r.randint(low, high)])
        if kind == 'float32':
            return single(r.choice([3.4028234663852886e38, -1.1754943508222875e-38, 0.1, r.uniform(-1e6, 1e6)]))
        if kind == 'float64':
            return r.choice([1.7976931348623157e308, -5e-324, 0.1, r.uniform(-1e12, 1e12)])
        if kind == 'string':
            return r.choice(TEXTS)
        raise ValueError(kind)

    def value(self, type_text):
        m = re.fullmatch(r'sequence<(.+)>', type_text)
        if m:
            element = m.group(1)
            n = self.random.randint(*self.lengths)
            items = [self.value(element) for _ in range(n)]
            return array.array(TYPECODES[element], items) if element in TYPECODES else items
        m = re.fullmatch(r'(.+)\[(\d+)\]', type_text)
        if m:
            element, n = m.group(1), int(m.group(2))
            return array.array(TYPECODES[element], [self.value(element) for _ in range(n)])
        if '/' in type_text:
            package, kind, name = type_text.split('/')
            return self.message(pyconv_harness.STRUCTURES[f'{package}__{kind}__{name}'])
        return self.primitive(type_text)

    def message(self, structure):
        obj = pyconv_harness.python_class(structure)()
        for name, type_text in structure.members:
            setattr(obj, name, self.value(type_text))
        return obj
