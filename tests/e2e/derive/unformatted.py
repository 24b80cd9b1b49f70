"""Unformatted files: a file mark 4Bh, each record in blocks of at most 128 data bytes framed by
their length byte (81h for a full block that the record continues after), and an end mark 82h."""
import struct

from reals import bytes32


def record(data):
    out = bytearray()
    while len(data) > 128:
        out += b'\x81' + data[:128] + b'\x81'
        data = data[128:]
    out += bytes([len(data)]) + data + bytes([len(data)])
    return bytes(out)


def i32(value):
    return struct.pack('<i', value)


def text(label):
    return label.encode('ascii')


def reals(values):
    return b''.join(bytes32(v) for v in values)


class SaveFile:
    """The records of one save unit, in the order written; whole() adds the two marks."""

    def __init__(self):
        self.records = []

    def write(self, data):
        self.records.append(record(data))

    def whole(self):
        return b'\x4b' + b''.join(self.records) + b'\x82'
