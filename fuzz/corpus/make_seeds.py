#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/NAME/ (run from anywhere).

The targets read their input through FuzzedDataProvider, which takes byte
blocks from the front of the input and integers from the back. Encoder
mirrors that: each call below matches one Consume... call of the target, in
the target's order, so a seed reaches a chosen path (a whole activation
and block, a state load with a refused seek) from the first run on.
Inputs kept from fuzzing runs (fuzz_preset_file/overlapping-chunks) sit
beside the generated ones and are not rewritten.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Encoder:
    def __init__(self):
        self.front = bytearray()
        self.back = []  # integer bytes in the order they are consumed

    def _range(self, lo, hi, v, size):
        span = hi - lo
        r = v - lo
        assert 0 <= r <= span, (lo, hi, v)
        n, offset = 0, 0
        while offset < size * 8 and (span >> offset) > 0:
            n += 1
            offset += 8
        self.back.extend(r.to_bytes(n, "big") if n else b"")

    def range(self, lo, hi, v, size=4):
        self._range(lo, hi, v, size)

    def u8(self, v): self._range(0, 0xFF, v, 1)
    def u16(self, v): self._range(0, 0xFFFF, v, 2)
    def u32(self, v): self._range(0, 0xFFFFFFFF, v, 4)
    def u64(self, v): self._range(0, 0xFFFFFFFFFFFFFFFF, v, 8)
    def i32(self, v): self._range(-2**31, 2**31 - 1, v, 4)
    def i64(self, v): self._range(-2**63, 2**63 - 1, v, 8)
    def boolean(self, b): self.u8(1 if b else 0)
    def f64bits(self, d): self.u64(struct.unpack("<Q", struct.pack("<d", d))[0])
    def probability(self, p): self.u64(min(int(p * 0xFFFFFFFFFFFFFFFF), 0xFFFFFFFFFFFFFFFF))
    def sample(self, x):  # drawSample: kind 1 then a probability over [-1, 1]
        self.range(0, 7, 1)
        self.u32(min(int((x + 1.0) / 2.0 * 0xFFFFFFFF), 0xFFFFFFFF))
    def bytes(self, b): self.front.extend(b)

    def data(self):
        return bytes(self.front) + bytes(reversed(self.back))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def floats(*values):
    return struct.pack("<3f", *values)


DEFAULTS = floats(1.0, 50.0, 0.0)
NAN = struct.pack("<I", 0x7FC00000)

# ------------------------------------------------------------ state loads
# ConsumeBool (first honest load?) [12 bytes], then FuzzStream::draw: mode,
# [refusals, silences, read limits], [claimed length], [position], contents.


def state_seed(contents, first=None, refuse=None, claimed=None, position=None, lead=True):
    """lead False: the stream alone, for a target that draws no first load."""
    e = Encoder()
    if lead:
        e.boolean(first is not None)
    if first is not None:
        e.bytes(first)
    mode = (0x80 if refuse else 0) | (0x40 if claimed is not None else 0) | (0x20 if position is not None else 0)
    e.u8(mode)
    if refuse:
        seek, tell, silent, limits = refuse
        e.u8(seek)
        e.u8(tell)
        e.u8(silent)
        e.range(0, 4, len(limits))
        for lim in limits:
            e.range(-1, 16, lim)
    if claimed is not None:
        e.i64(claimed)
    if position is not None:
        e.i64(position)
    e.bytes(contents)
    return e.data()


STATE_SEEDS = {
    "defaults": state_seed(DEFAULTS),
    "in-range": state_seed(floats(0.5, 25.0, -40.0), first=floats(3.0, 75.0, 60.0)),
    "out-of-range": state_seed(floats(100.0, 150.0, -200.0)),
    "infinities": state_seed(floats(float("inf"), float("-inf"), 0.0)),
    "nan-third": state_seed(floats(1.0, 50.0, 0.0)[:8] + NAN, first=floats(2.0, 10.0, 5.0)),
    "eleven": state_seed(DEFAULTS[:11]),
    "thirteen": state_seed(DEFAULTS + b"\x00"),
    "empty": state_seed(b""),
    "position-12": state_seed(DEFAULTS, position=12),
    "claims-huge": state_seed(DEFAULTS, claimed=1 << 40),
    "claims-negative": state_seed(DEFAULTS, claimed=-5),
    "refused-seek": state_seed(DEFAULTS, refuse=(1, 0, 0, [])),
    "refused-tell": state_seed(DEFAULTS, refuse=(0, 1, 0, [])),
    "short-read": state_seed(DEFAULTS, refuse=(0, 0, 0, [11])),
    "silent-read": state_seed(DEFAULTS, refuse=(0, 0, 1, [])),
}

# ------------------------------------------------------------ value text
RATE, AMOUNT, FEEDBACK = 0, 1, 2
GRAMMAR = "0123456789.-+ e,"


def typed(param, text, unlisted=None):
    e = Encoder()
    e.boolean(True)
    e.range(0, 4, param if unlisted is None else 3)
    if unlisted is not None:
        e.u32(unlisted)
    for ch in text:
        e.u16(GRAMMAR.index(ch) if ch in GRAMMAR else ord(ch) | 0x4000 if ord(ch) < 0x80 else ord(ch) | 0x8000)
    e.u16(0)
    return e.data()


def shown(param, normalized=None, bits=None, unlisted=None):
    e = Encoder()
    e.boolean(False)
    e.range(0, 4, param if unlisted is None else 3)
    if unlisted is not None:
        e.u32(unlisted)
    if bits is None:
        e.range(0, 3, 0)
        e.probability(normalized)
    else:
        e.range(0, 3, 2)
        e.u64(bits)
    return e.data()


def f64(d):
    return struct.unpack("<Q", struct.pack("<d", d))[0]


TEXT_SEEDS = {
    "typed-rate-1": typed(RATE, "1"),
    "typed-rate-0.44": typed(RATE, "0.44"),
    "typed-feedback-neg": typed(FEEDBACK, "-49.95"),
    "typed-amount-150": typed(AMOUNT, "150"),
    "typed-junk": typed(AMOUNT, "12e3,5 +"),
    "typed-neighbours": typed(FEEDBACK, "-4/9:5.0:"),
    "typed-letters": typed(RATE, "0.5Hz"),
    "typed-point": typed(RATE, "3."),
    "typed-unlisted": typed(RATE, "5", unlisted=0x12345678),
    "typed-long": typed(AMOUNT, "9" * 150 + ".5"),
    "shown-rate-default": shown(RATE, 0.6058715015092473),
    "shown-feedback-quarter": shown(FEEDBACK, 0.25),
    "shown-amount-one": shown(AMOUNT, 1.0),
    "shown-huge": shown(AMOUNT, bits=f64(1e300)),
    "shown-inf": shown(RATE, bits=f64(float("inf"))),
    "shown-nan": shown(FEEDBACK, bits=0x7FF8000000000000),
    "shown-unlisted": shown(RATE, 0.5, unlisted=7),
}

# ------------------------------------------------------------ controller values
# A call number (0 to 5), then its arguments.


def set_normalized(e, param, normalized=None, bits=None):
    e.range(0, 5, 0)
    e.range(0, 4, param)
    if bits is None:
        e.range(0, 3, 0)
        e.probability(normalized)
    else:
        e.range(0, 3, 2)
        e.u64(bits)


def controller_values_seeds():
    seeds = {}
    e = Encoder()
    set_normalized(e, RATE, 0.25)
    set_normalized(e, AMOUNT, bits=f64(1.5))
    set_normalized(e, FEEDBACK, bits=f64(float("-inf")))
    set_normalized(e, RATE, bits=0x7FF8000000000000)
    seeds["set-normalized"] = e.data()
    e = Encoder()
    e.range(0, 5, 2)
    e.bytes(floats(100.0, -5.0, float("inf")))
    e.range(0, 5, 3)
    e.range(0, 4, RATE)
    e.f64bits(-1.0)
    e.range(0, 5, 5)
    seeds["state-and-mappings"] = e.data()
    return seeds


# ------------------------------------------------------------ process
# Host::step: a call number (0 to 12), then that call's arguments in the
# order the target draws them.
RATES = [44100.0, 48000.0, 96000.0, 192000.0, 8000.0, 22050.0, 1.0, 0.5, 0.0, -0.0, -44100.0, "nan", "inf",
         "-inf", "max", "denorm", 1e-300, 1e-45, 3.5e38, 1e30, 1e12, 1e9, 1e7, 768000.0]


def setup(e, rate_index):
    e.range(0, 12, 0)
    e.i32(1)          # processMode
    e.boolean(True)   # kSample32
    e.i32(512)        # maxSamplesPerBlock
    e.boolean(True)   # from the table
    e.range(0, len(RATES) - 1, rate_index, 8)


def activate_bus(e, direction, on):
    e.range(0, 12, 1)
    e.range(0, 7, 1)  # kAudio
    e.range(0, 7, 1)  # a valid direction...
    e.range(0, 1, direction)
    e.range(0, 7, 1)  # index 0
    e.u8(1 if on else 0)


def set_active(e, on):
    e.range(0, 12, 2)
    e.boolean(on)


def process(e, n, in_place=False, changes=(), null_buses=False, ftz=False):
    """One mono block of n samples (0 for a flush); changes: (param, offset, normalized)."""
    e.range(0, 12, 5)
    e.range(0, 2, 0)      # processMode
    e.boolean(True)       # kSample32
    if n == 0:
        e.range(0, 7, 0)
    else:
        e.range(0, 7, 2)
        e.range(1, 2048, n)
    for is_input in (True, False):
        if null_buses:
            e.range(-1, 3, 0)
            e.boolean(False)
            continue
        e.range(-1, 3, 1)      # one bus
        e.range(0, 7, 1)       # with an array
        e.range(-1, 3, 1)      # one channel
        e.u64(0)               # silenceFlags
        e.range(0, 7, 1)       # with a table
        if not is_input and n > 0:  # an input buffer exists to share
            e.range(0, 3, 0 if in_place else 1)
            if in_place:
                e.range(0, 0, 0, 8)
                continue
        if n > 0:
            e.range(0, 7, 1)   # with a buffer
            if is_input:
                for i in range(n):
                    e.sample(((i * 37) % 200) / 100.0 - 1.0)
    e.range(0, 3, 1 if changes else 0)
    if changes:
        e.range(0, 4, len(changes))
        for param, offset, value in changes:
            e.range(0, 4, param)
            e.range(0, 4, 1)
            if offset == 0:
                e.range(0, 3, 0)
            else:
                e.range(0, 3, 1)
                e.range(0, 600, offset)
            e.range(0, 3, 0)
            e.probability(value)
            e.boolean(True)    # honest point count
            e.boolean(True)    # no refusals
        e.boolean(True)        # honest queue count
        e.boolean(True)        # no null queues
    e.boolean(ftz)


def set_state(e, contents):
    e.range(0, 12, 9)
    e.boolean(len(contents) == 12)
    if len(contents) != 12:
        e.range(0, 16, len(contents))
    e.bytes(contents)


def running(e, rate_index=1):
    setup(e, rate_index)
    activate_bus(e, 0, True)
    activate_bus(e, 1, True)
    set_active(e, True)


def process_seeds():
    seeds = {}
    e = Encoder()
    running(e)
    process(e, 64, changes=[(RATE, 0, 1.0), (FEEDBACK, 0, 1.0), (AMOUNT, 10, 0.0)])
    process(e, 64, in_place=True)
    e.range(0, 12, 10)  # getState
    set_state(e, floats(20.0, 100.0, 99.9))
    process(e, 128, ftz=True)
    seeds["block-with-changes"] = e.data()

    e = Encoder()
    running(e)
    process(e, 0, null_buses=True, changes=[(FEEDBACK, 0, 0.0), (FEEDBACK, 5, 1.0)])
    process(e, 32)
    seeds["flush"] = e.data()

    e = Encoder()
    for bad in (RATES.index("nan"), RATES.index(0.0), RATES.index("inf"), RATES.index(1e30)):
        setup(e, bad)
    activate_bus(e, 0, True)
    activate_bus(e, 1, True)
    set_active(e, True)
    process(e, 48)
    setup(e, RATES.index(1e-45))
    set_active(e, True)
    process(e, 48, changes=[(RATE, 0, 1.0)])
    seeds["bad-rates"] = e.data()

    e = Encoder()
    setup(e, 1)
    activate_bus(e, 1, True)
    set_active(e, True)
    process(e, 32)
    activate_bus(e, 0, True)
    process(e, 32)
    set_active(e, False)
    process(e, 16)
    e.range(0, 12, 11)  # terminate, initialize
    process(e, 16)
    seeds["bus-off"] = e.data()

    e = Encoder()
    process(e, 16)      # before any activation
    running(e, RATES.index(768000.0))
    set_state(e, DEFAULTS[:11])
    set_state(e, floats(1.0, 50.0, 0.0)[:8] + NAN)
    process(e, 256, changes=[(RATE, 0, 0.0), (AMOUNT, 0, 1.0), (FEEDBACK, 128, 0.0)])
    seeds["states-between"] = e.data()
    return seeds


# ------------------------------------------------------------ preset files
CID_TEXT = b"5EC0B1A73F1D4C2E9A6B7D110C4E2F83"


def preset(component, controller=None, patch=0):
    chunks = component + (controller or b"")
    entries = [(b"Comp", 48, len(component))]
    if controller is not None:
        entries.append((b"Cont", 48 + len(component), len(controller)))
    body = b"VST3" + struct.pack("<i", 1) + CID_TEXT + struct.pack("<q", 48 + len(chunks)) + chunks
    body += b"List" + struct.pack("<i", len(entries))
    for cid, off, size in entries:
        body += cid + struct.pack("<qq", off, size)
    return bytes([patch]) + body


PRESET_SEEDS = {
    "component-only": preset(DEFAULTS),
    "with-empty-controller": preset(DEFAULTS, b""),
    "eleven-byte-state": preset(DEFAULTS[:11]),
    "truncated-list": preset(DEFAULTS)[:-10],
    "garbage-patched": bytes([3]) + b"\x00" * 60,
}

def stereo_state(*values, tag=b"SCST", version=1):
    return tag + struct.pack("<I", version) + struct.pack("<7f", *values)


STEREO_DEFAULTS = stereo_state(1.0, 50.0, 0.0, 90.0, 50.0, 0.0, 0.0)

# A stereo state load: FuzzStream::draw alone, with the same behaviours.
STEREO_STATE_SEEDS = {
    "defaults": state_seed(STEREO_DEFAULTS, lead=False),
    "out-of-range": state_seed(stereo_state(100.0, 150.0, -200.0, 500.0, -3.0, 40.0, 0.7), lead=False),
    "infinite-output": state_seed(stereo_state(1.0, 50.0, 0.0, 90.0, 50.0, float("inf"), 0.0), lead=False),
    "other-tag": state_seed(stereo_state(1.0, 50.0, 0.0, 90.0, 50.0, 0.0, 0.0, tag=b"SCSX"), lead=False),
    "version-2": state_seed(stereo_state(1.0, 50.0, 0.0, 90.0, 50.0, 0.0, 0.0, version=2), lead=False),
    "mono-state": state_seed(DEFAULTS, lead=False),
    "a-byte-short": state_seed(STEREO_DEFAULTS[:-1], lead=False),
    "short-read": state_seed(STEREO_DEFAULTS, refuse=(0, 0, 0, [16]), lead=False),
}

AUTOMATION_SEEDS = {
    "two-points": b"Rate=0:1,2.5:20",
    "one-point": b"Feedback=0:-50",
    "signs": b"Amount=+0:+1e1,1:-0.5",
    "bad-order": b"Rate=1:1,0.5:2",
    "no-points": b"Rate=",
}

if __name__ == "__main__":
    for name, data in STATE_SEEDS.items():
        write("fuzz_processor_state", name, data)
        write("fuzz_controller_state", name, data)
    for name, data in TEXT_SEEDS.items():
        write("fuzz_value_text", name, data)
    for name, data in controller_values_seeds().items():
        write("fuzz_controller_values", name, data)
    for name, data in process_seeds().items():
        write("fuzz_process", name, data)
    for name, data in PRESET_SEEDS.items():
        write("fuzz_preset_file", name, data)
    for name, data in STEREO_STATE_SEEDS.items():
        write("fuzz_stereo_state", name, data)
    for name, data in AUTOMATION_SEEDS.items():
        write("fuzz_automation", name, data)
