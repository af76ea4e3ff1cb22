// A live WebM, as the browser's MediaRecorder writes it, has no duration: its
// Segment is of unknown size and its Info has no Duration, so players cannot
// seek in it. webmWithDuration(bytes, ms) gives the same file with the
// Segment's Info holding Duration (in the file's TimecodeScale units) and the
// Segment's size written out; the Clusters stay as they are (of unknown size,
// each ends where the next begins). Anything laid out otherwise (an element
// running past the end, a SeekHead whose offsets would move, no Info before the
// first Cluster) is left alone: the answer is null and the caller keeps the
// file it had.
"use strict";

(function (global) {
  const EBML = 0x1a45dfa3, SEGMENT = 0x18538067, INFO = 0x1549a966, CLUSTER = 0x1f43b675;
  const SEEK_HEAD = 0x114d9b74, TIMECODE_SCALE = 0x2ad7b1, DURATION = 0x4489;
  const DEFAULT_SCALE = 1000000;  // ns per tick: ms
  const MAX_HEAD_ELEMENTS = 64;   // looked through before the first Cluster, at most

  // An element's ID (marker kept) or size (null: unknown) at `at`, and its end;
  // null when it is malformed or cut short.
  function number(bytes, at, isId) {
    if (at >= bytes.length) return null;
    const first = bytes[at];
    let length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1)))) length++;
    if (length > 8 || (isId && length > 4) || at + length > bytes.length) return null;
    let value = isId ? first : first & (0xff >> length);
    let allOnes = value === 0xff >> length;
    for (let i = 1; i < length; i++) {
      value = value * 256 + bytes[at + i];  // past 2^53 only for sizes no file here reaches
      allOnes = allOnes && bytes[at + i] === 0xff;
    }
    return { value: !isId && allOnes ? null : value, end: at + length };
  }

  // The element at `at`: { id, at, idEnd, start (of its body), end (null: of unknown size) }.
  function element(bytes, at) {
    const id = number(bytes, at, true);
    if (!id) return null;
    const size = number(bytes, id.end, false);
    if (!size) return null;
    const end = size.value === null ? null : size.end + size.value;
    if (end !== null && end > bytes.length) return null;
    return { id: id.value, at, idEnd: id.end, start: size.end, end };
  }

  // A size in `length` bytes (8 when not given: room for any).
  function sizeBytes(value, length = 8) {
    const out = new Uint8Array(length);
    let rest = value;
    for (let i = length - 1; i >= 0; i--) {
      out[i] = rest % 256;
      rest = Math.floor(rest / 256);
    }
    out[0] |= 0x80 >> (length - 1);
    return out;
  }

  function unsigned(bytes, from, to) {
    let value = 0;
    for (let i = from; i < to; i++) value = value * 256 + bytes[i];
    return value;
  }

  function concat(parts) {
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  function webmWithDuration(bytes, durationMs) {
    if (!(durationMs >= 0) || !isFinite(durationMs)) return null;
    const header = element(bytes, 0);
    if (!header || header.id !== EBML || header.end === null) return null;
    const segment = element(bytes, header.end);
    if (!segment || segment.id !== SEGMENT) return null;
    const segmentEnd = segment.end === null ? bytes.length : segment.end;

    // The Segment's Info, before its first Cluster.
    let info = null;
    for (let at = segment.start, seen = 0; at < segmentEnd && seen < MAX_HEAD_ELEMENTS; seen++) {
      const child = element(bytes, at);
      if (!child || child.end === null || child.id === CLUSTER || child.id === SEEK_HEAD) return null;
      if (child.id === INFO) {
        info = child;
        break;
      }
      at = child.end;
    }
    if (!info) return null;

    // Its children, Duration left out, and the scale its times are in.
    const kept = [];
    let scale = DEFAULT_SCALE;
    for (let at = info.start; at < info.end;) {
      const child = element(bytes, at);
      if (!child || child.end === null || child.end > info.end) return null;
      if (child.id === TIMECODE_SCALE) scale = unsigned(bytes, child.start, child.end) || DEFAULT_SCALE;
      if (child.id !== DURATION) kept.push(bytes.subarray(at, child.end));
      at = child.end;
    }
    const duration = new Uint8Array(11);
    duration.set([0x44, 0x89, 0x88]);
    new DataView(duration.buffer).setFloat64(3, durationMs * 1e6 / scale);
    kept.push(duration);
    const infoBody = concat(kept);
    const newInfo = concat([bytes.subarray(info.at, info.idEnd), sizeBytes(infoBody.length), infoBody]);
    const segmentSize = segmentEnd - segment.start + newInfo.length - (info.end - info.at);
    return concat([bytes.subarray(0, segment.idEnd), sizeBytes(segmentSize),
                   bytes.subarray(segment.start, info.at), newInfo, bytes.subarray(info.end)]);
  }

  global.webmWithDuration = webmWithDuration;
  if (typeof module !== "undefined") module.exports = { webmWithDuration };
})(typeof window !== "undefined" ? window : globalThis);
