#!/usr/bin/env python3
"""Builds pdfi.dat: extractor bytes, then the payload, its size (8 bytes,
little-endian) and the marker the extractor looks for."""
import struct
import sys

extractor, payload, output = sys.argv[1:4]
with open(extractor, "rb") as f:
    head = f.read()
with open(payload, "rb") as f:
    body = f.read()
with open(output, "wb") as f:
    f.write(head + body + struct.pack("<Q", len(body)) + b"ORVPDFI1")
