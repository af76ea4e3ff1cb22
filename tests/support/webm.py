"""WebM files read as the page's tests need them: EBML elements walked in
order, the parents entered, the rest skipped by their sizes."""

import struct

EBML_HEADER, DOC_TYPE, CODEC_ID, PIXEL_WIDTH, PIXEL_HEIGHT = 0x1A45DFA3, 0x4282, 0x86, 0xB0, 0xBA
TRACK_NUMBER, TRACK_TYPE, VIDEO_TRACK, AUDIO_TRACK = 0xD7, 0x83, 1, 2
CLUSTER_TIME, SIMPLE_BLOCK, BLOCK, TIME_SCALE = 0xE7, 0xA3, 0xA1, 0x2AD7B1
SEGMENT, DURATION = 0x18538067, 0x4489
WEBM_PARENTS = {0x18538067, 0x1549A966, 0x1654AE6B, 0xAE, 0xE0, 0x1F43B675, 0xA0}


def ebml_number(data, at, is_id):
    """An element's ID (its marker kept) or size (None: unknown) at `at`, and where it ends."""
    if at >= len(data):
        raise ValueError("cut short at byte %d" % at)
    length = 1
    while length <= 8 and not data[at] & (0x80 >> (length - 1)):
        length += 1
    if length > 8 or at + length > len(data):
        raise ValueError("a malformed number at byte %d" % at)
    value = data[at] if is_id else data[at] & (0xFF >> length)
    for byte in data[at + 1:at + length]:
        value = value << 8 | byte
    if not is_id and value == (1 << (7 * length)) - 1:
        value = None
    return value, at + length


def webm_summary(data):
    """A WebM file's doc type, its video's codec, picture size and frames' times
    in ms, its Duration (in TimecodeScale units, None when it has none),
    whether its Segment's size is written (and right: it ends at the file's
    end), and its tracks: {number: {"type", "codec", "blocks"}}."""
    if data[:4] != b"\x1a\x45\xdf\xa3":
        raise ValueError("no EBML header")
    out = {"frames_ms": [], "scale": 1000000, "duration": None, "segment_sized": False, "tracks": {}}
    at, cluster_ms, track = 0, None, None
    times = {}  # by track
    while at < len(data):
        ident, at = ebml_number(data, at, True)
        size, at = ebml_number(data, at, False)
        if ident == SEGMENT:
            out["segment_sized"] = size is not None and at + size == len(data)
        if ident in WEBM_PARENTS:
            continue
        if size is None or at + size > len(data):
            raise ValueError("element %X runs past the end" % ident)
        body, at = data[at:at + size], at + size
        if ident == EBML_HEADER:
            inner = 0
            while inner < len(body):
                child, inner = ebml_number(body, inner, True)
                child_size, inner = ebml_number(body, inner, False)
                if child == DOC_TYPE:
                    out["doc_type"] = body[inner:inner + child_size].decode()
                inner += child_size
        elif ident == DURATION:
            out["duration"] = struct.unpack(">d" if size == 8 else ">f", body)[0]
        elif ident == TRACK_NUMBER:
            track = out["tracks"].setdefault(int.from_bytes(body, "big"), {"blocks": 0})
        elif ident == CODEC_ID and track is not None:
            track["codec"] = body.decode()
        elif ident == TRACK_TYPE and track is not None:
            track["type"] = int.from_bytes(body, "big")
        elif ident in (PIXEL_WIDTH, PIXEL_HEIGHT, CLUSTER_TIME, TIME_SCALE):
            value = int.from_bytes(body, "big")
            if ident == CLUSTER_TIME:
                cluster_ms = value
            else:
                out[{PIXEL_WIDTH: "width", PIXEL_HEIGHT: "height", TIME_SCALE: "scale"}[ident]] = value
        elif ident in (SIMPLE_BLOCK, BLOCK):
            number, inner = ebml_number(body, 0, False)
            out["tracks"].setdefault(number, {"blocks": 0})["blocks"] += 1
            times.setdefault(number, []).append(cluster_ms + struct.unpack(">h", body[inner:inner + 2])[0])
    for number, about in out["tracks"].items():
        if about.get("type") == VIDEO_TRACK:
            out["codec"] = about.get("codec")
            out["frames_ms"] = times.get(number, [])
    return out
