#!/usr/bin/env python3
"""Reads and compares the WAV files of an export check.

  wavs.py stereo LEFT.wav RIGHT.wav OUT.wav [LEAD]
        two mono files as one stereo 32-bit float file, after LEAD frames of silence
  wavs.py compare A.wav B.wav [FROM]
        whether the samples (from frame FROM on) are the same bits, and if not the
        offset (B later than A) that fits best and the largest difference there
"""
import struct
import sys


def read(path):
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise SystemExit(path + ': not a WAV file')
    at, channels, kind, bits, samples = 12, 0, 0, 0, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b'fmt ':
            kind, channels = struct.unpack('<HH', body[:4])
            bits = struct.unpack('<H', body[14:16])[0]
            if kind == 0xFFFE:  # extensible: the sub-format's first two bytes
                kind = struct.unpack('<H', body[24:26])[0]
        elif tag == b'data':
            samples = body
        at += 8 + size + (size & 1)
    if samples is None or channels == 0:
        raise SystemExit(path + ': no samples')
    if kind == 3 and bits == 32:
        values = list(struct.unpack('<%df' % (len(samples) // 4), samples[:len(samples) // 4 * 4]))
        raw = [samples[i:i + 4] for i in range(0, len(samples) // 4 * 4, 4)]
    elif kind == 1 and bits in (16, 24, 32):
        width = bits // 8
        values, raw = [], []
        for i in range(0, len(samples) // width * width, width):
            word = samples[i:i + width]
            values.append(int.from_bytes(word, 'little', signed=True) / float(1 << (bits - 1)))
            raw.append(word)
    else:
        raise SystemExit('%s: format %d, %d bits not read' % (path, kind, bits))
    frames = len(values) // channels
    return [[values[f * channels + c] for f in range(frames)] for c in range(channels)], \
           [[raw[f * channels + c] for f in range(frames)] for c in range(channels)]


def write_float(path, sides):
    frames = len(sides[0])
    body = b''.join(struct.pack('<%df' % len(sides), *[s[f] for s in sides]) for f in range(frames))
    fmt = struct.pack('<HHIIHH', 3, len(sides), 48000, 48000 * 4 * len(sides), 4 * len(sides), 32)
    chunks = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'fact' + struct.pack('<II', 4, frames) \
        + b'data' + struct.pack('<I', len(body)) + body
    open(path, 'wb').write(b'RIFF' + struct.pack('<I', len(chunks)) + chunks)


def compare(a_path, b_path, first=0):
    a, a_raw = read(a_path)
    b, b_raw = read(b_path)
    frames = min(len(a[0]), len(b[0]))
    same = len(a) == len(b) and len(a[0]) == len(b[0]) and [s[first:] for s in a_raw] == [s[first:] for s in b_raw]
    best = None
    for offset in range(-8, 9):
        worst = 0.0
        for c in range(min(len(a), len(b))):
            for f in range(max(first, -offset), min(frames, frames - offset)):
                worst = max(worst, abs(a[c][f] - b[c][f + offset]))
        if best is None or worst < best[1]:
            best = (offset, worst)
    print('%s: %d frames, %s: %d frames; from frame %d %s; best offset %d samples, largest difference there %.3g (%.1f dBFS)'
          % (a_path, len(a[0]), b_path, len(b[0]), first, 'the same bits' if same else 'different bits',
             best[0], best[1], -999.0 if best[1] == 0 else 20 * __import__('math').log10(best[1])))
    return same


if __name__ == '__main__':
    if len(sys.argv) in (5, 6) and sys.argv[1] == 'stereo':
        left, _ = read(sys.argv[2])
        right, _ = read(sys.argv[3])
        lead = [0.0] * (int(sys.argv[5]) if len(sys.argv) == 6 else 0)
        write_float(sys.argv[4], [lead + left[0], lead + right[0]])
    elif len(sys.argv) in (4, 5) and sys.argv[1] == 'compare':
        sys.exit(0 if compare(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) == 5 else 0) else 1)
    else:
        raise SystemExit(__doc__)
