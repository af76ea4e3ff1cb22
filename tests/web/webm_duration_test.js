// web/webm_duration.js on small WebM files laid out as the browser's recorder
// writes them (and otherwise): the Duration written in the file's own time
// units, the sizes made whole, the frames kept; a file it cannot patch is
// refused (null), never thrown at or cut.
//   node webm_duration_test.js <web/webm_duration.js>
"use strict";
const assert = require("assert");
const { webmWithDuration } = require(process.argv[2]);

const UNKNOWN = [0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff];
const bytes = (...parts) => Uint8Array.from(parts.flat(Infinity));
const size = (n) => (n < 127 ? [0x80 | n] : [0x40 | (n >> 8), n & 0xff]);
const el = (id, ...body) => {
  const b = bytes(...body);
  return [id, size(b.length), Array.from(b)];
};
const uint = (n, length) => Array.from({ length }, (_, i) => Math.floor(n / 256 ** (length - 1 - i)) % 256);
const text = (s) => Array.from(Buffer.from(s));
const float32 = (x) => { const b = Buffer.alloc(4); b.writeFloatBE(x); return Array.from(b); };

const HEADER = el([0x1a, 0x45, 0xdf, 0xa3], el([0x42, 0x82], text("webm")));
const SEGMENT = [0x18, 0x53, 0x80, 0x67];
const INFO = [0x15, 0x49, 0xa9, 0x66];
const scale = (n) => el([0x2a, 0xd7, 0xb1], uint(n, 3));
const APP = el([0x4d, 0x80], text("recorder"));
const TRACKS = el([0x16, 0x54, 0xae, 0x6b], el([0xae], el([0x86], text("V_VP9"))));
const CLUSTER = (ms) => [[0x1f, 0x43, 0xb6, 0x75], UNKNOWN, el([0xe7], uint(ms, 2)), el([0xa3], [0x81, 0, 0, 0x80, 1, 2, 3])];
const CLUSTERS = [CLUSTER(0), CLUSTER(1000)];

// The file read back, independently of the patcher: top-level elements of
// known size ending at the file's end, the Segment's Info's children by ID.
function read(file) {
  const number = (at, isId) => {
    let length = 1;
    while (length <= 8 && !(file[at] & (0x80 >> (length - 1)))) length++;
    assert.ok(length <= 8 && at + length <= file.length, "a malformed number at byte " + at);
    let value = isId ? file[at] : file[at] & (0xff >> length);
    for (let i = 1; i < length; i++) value = value * 256 + file[at + i];
    return [value, at + length];
  };
  const children = (from, to, last) => {
    const out = [];
    for (let at = from; at < to;) {
      const [id, sized] = number(at, true);
      const [n, start] = number(sized, false);
      out.push({ id, start, end: start + n });
      if (id === last) break;  // what follows may be cut short
      at = start + n;
    }
    return out;
  };
  const [top, segment] = children(0, file.length, 0x18538067);
  assert.strictEqual(segment.id, 0x18538067);
  assert.strictEqual(segment.end, file.length, "the Segment's size is its body's");
  const info = children(segment.start, segment.end, 0x1549a966).find((e) => e.id === 0x1549a966);
  const fields = children(info.start, info.end);
  const durations = fields.filter((e) => e.id === 0x4489);
  assert.strictEqual(durations.length, 1, "one Duration");
  const d = durations[0];
  assert.strictEqual(d.end - d.start, 8, "a 64-bit float");
  return { top, fields, duration: Buffer.from(file.subarray(d.start, d.end)).readDoubleBE(0),
           tail: Buffer.from(file.subarray(info.end)) };
}

const tail = Buffer.from(bytes(TRACKS, CLUSTERS));
const cases = [
  { what: "the recorder's layout: Segment of unknown size, Info with no Duration",
    file: bytes(HEADER, SEGMENT, UNKNOWN, el(INFO, scale(1000000), APP), TRACKS, CLUSTERS),
    ms: 2345.5, duration: 2345.5 },
  { what: "a Segment of known size, a Duration already there (32-bit) replaced",
    file: bytes(HEADER, el(SEGMENT, el(INFO, el([0x44, 0x89], float32(1)), scale(1000000), APP), TRACKS, CLUSTERS)),
    ms: 1000, duration: 1000 },
  { what: "times in tenths of ms: the Duration in them",
    file: bytes(HEADER, SEGMENT, UNKNOWN, el(INFO, scale(100000), APP), TRACKS, CLUSTERS), ms: 12.5, duration: 125 },
  { what: "no TimecodeScale: ms", file: bytes(HEADER, SEGMENT, UNKNOWN, el(INFO, APP), TRACKS, CLUSTERS),
    ms: 70, duration: 70 },
  { what: "a Void before the Info kept in place",
    file: bytes(HEADER, SEGMENT, UNKNOWN, el([0xec], [0, 0, 0]), el(INFO, APP), TRACKS, CLUSTERS), ms: 5, duration: 5 },
];
for (const c of cases) {
  const out = webmWithDuration(c.file, c.ms);
  assert.ok(out, c.what + ": patched");
  const got = read(out);
  assert.strictEqual(got.duration, c.duration, c.what);
  assert.ok(got.tail.equals(tail), c.what + ": the tracks and frames after the Info as they were");
  assert.ok(Buffer.from(out.subarray(0, HEADER.flat(Infinity).length)).equals(Buffer.from(bytes(HEADER))), c.what);
  assert.ok(got.fields.some((e) => e.id === 0x4d80), c.what + ": the Info's other fields kept");
  const again = webmWithDuration(out, c.ms * 2);
  assert.strictEqual(read(again).duration, c.duration * 2, c.what + ": patched twice, the newer Duration");
}

// Refused, left for the caller to keep as it was.
const good = cases[0].file;
const refused = [
  ["empty", new Uint8Array(0), 1],
  ["not EBML", bytes([0x1a, 0x45, 0xdf, 0xa4], [0x80]), 1],
  ["no Segment", bytes(HEADER, el([0x16, 0x54, 0xae, 0x6b])), 1],
  ["a Cluster before any Info", bytes(HEADER, SEGMENT, UNKNOWN, TRACKS, CLUSTERS, el(INFO, APP)), 1],
  ["a SeekHead, whose offsets would move", bytes(HEADER, SEGMENT, UNKNOWN, el([0x11, 0x4d, 0x9b, 0x74]), el(INFO, APP)), 1],
  ["an Info running past the end", bytes(HEADER, SEGMENT, UNKNOWN, INFO, [0x40, 0xff], APP), 1],
  ["an Info's field running past the Info", bytes(HEADER, SEGMENT, UNKNOWN, INFO, [0x83], [0x4d, 0x80, 0x85, 1, 2]), 1],
  ["an ID longer than 4 bytes", bytes(HEADER, SEGMENT, UNKNOWN, [0x08, 1, 2, 3, 4, 0x80]), 1],
  ["a duration that is not a number", good, NaN],
  ["a negative duration", good, -1],
  ["an endless duration", good, Infinity],
];
for (const [what, file, ms] of refused) assert.strictEqual(webmWithDuration(file, ms), null, what);

// Cut anywhere: patched whole (the cut fell among the frames) or refused, never thrown.
const infoEnd = bytes(HEADER, SEGMENT, UNKNOWN, el(INFO, scale(1000000), APP)).length;
for (let n = 0; n < good.length; n++) {
  const out = webmWithDuration(good.subarray(0, n), 10);
  if (n < infoEnd) assert.strictEqual(out, null, "cut at " + n + ", in the header or the Info");
  else assert.strictEqual(read(out).duration, 10, "cut at " + n + ", among the frames");
}
console.log("webm_duration: " + cases.length + " layouts patched, " + refused.length + " refused, every cut survived");
