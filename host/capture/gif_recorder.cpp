#include "host/capture/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
constexpr uint32_t kCsPerSlot = 2;
constexpr uint32_t kMaxDelayCs = 65534;  // the field's largest even value

// What giflib writes is kept until it ends a whole image, then handed on in
// blocks of at least this much: host::files::FileWriter writes such a block to the
// file at once, so the file on the disk always ends after a whole image.
constexpr size_t kWholeWriteBytes = 64 * 1024;

// giflib's output: the bytes not yet handed to the file.
int keep_bytes(GifFileType* gif, const GifByteType* bytes, int size) {
    auto* kept = static_cast<std::vector<uint8_t>*>(gif->UserData);
    if (size > 0) kept->insert(kept->end(), bytes, bytes + size);
    return size;
}

struct ColourMap {
    explicit ColourMap(const std::array<uint8_t, 768>& rgb) {
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        map = GifMakeMapObject(256, colours);
    }
    ~ColourMap() { GifFreeMapObject(map); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;
    ColorMapObject* map;
};

}  // namespace

GifRecorder::~GifRecorder() {
    std::string why;
    finish(last_ns_, why);
}

bool GifRecorder::open(const std::string& path, std::string& why) {
    if (gif_) {
        why = "a recording is already open";
        return false;
    }
    // Streamed to a temporary file that replaces `path` only when finished:
    // until then, and if the process dies, an earlier file of that name stays.
    if (!out_.open(path, why)) return false;
    int error = 0;
    unwritten_.clear();
    unwritten_.reserve(2 * kWholeWriteBytes);
    gif_ = EGifOpen(&unwritten_, keep_bytes, &error);
    if (!gif_) {
        out_.abandon();
        why = "cannot create " + path + ": " + GifErrorString(error);
        return false;
    }
    last_ns_ = 0;
    EGifSetGifVersion(gif_, true);
    path_ = path;
    error_.clear();
    started_ = have_open_ = screen_written_ = false;
    next_slot_ = frames_ = 0;
    return true;
}

void GifRecorder::add(const pc::Frame& frame, uint64_t machine_ns) {
    if (!gif_) return;
    if (!started_) {
        started_ = true;
        start_ns_ = machine_ns;
    } else {
        take_slots_before(machine_ns);
    }
    last_ns_ = std::max(last_ns_, machine_ns);
    latest_.take(frame);
}

// Slot k covers [start + k × 20 ms, start + (k + 1) × 20 ms) and shows the frame
// current at its middle. All slots whose middle lies before `machine_ns` show
// the latest frame; after the first of them they only lengthen it.
void GifRecorder::take_slots_before(uint64_t machine_ns) {
    const uint64_t since = machine_ns > start_ns_ ? machine_ns - start_ns_ : 0;
    constexpr uint64_t half = kSlotNs / 2;
    const uint64_t end = since <= half ? 0 : (since - half + kSlotNs - 1) / kSlotNs;
    if (next_slot_ >= end) return;
    sample(next_slot_);
    next_slot_ = end;
}

void GifRecorder::sample(uint64_t slot) {
    if (have_open_ && latest_ == open_) return;
    if (have_open_) write_open_picture(slot);
    open_ = latest_;
    open_slot_ = slot;
    have_open_ = true;
}

void GifRecorder::write_open_picture(uint64_t end_slot) {
    uint64_t delay = (end_slot - open_slot_) * kCsPerSlot;
    do {
        const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(delay, kMaxDelayCs));
        write_image(open_, chunk);
        delay -= chunk;
    } while (delay > 0);
}

void GifRecorder::write_image(const Picture& picture, uint32_t delay_cs) {
    if (!gif_ || !error_.empty()) return;
    const bool first = !screen_written_;
    if (first) {
        global_colours_ = picture.colours;
        const ColourMap global(global_colours_);
        if (EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, global.map) == GIF_ERROR)
            return note_error("screen");
        // Loop for ever, as viewers expect of a short animation.
        static const GifByteType kNetscape[] = "NETSCAPE2.0";
        static const GifByteType kLoop[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 11, kNetscape) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
            return note_error("loop extension");
        }
        screen_written_ = true;
    }

    // The rectangle to write: all of it when the colours change (the canvas
    // keeps the earlier image's pixels, drawn with the earlier table), else the
    // bounds of what changed, at least one pixel.
    int left = 0, top = 0, right = kWidth - 1, bottom = kHeight - 1;
    if (!first && picture.colours == written_.colours) {
        left = kWidth;
        top = kHeight;
        right = bottom = -1;
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* a = picture.pixels.data() + y * kWidth;
            const uint8_t* b = written_.pixels.data() + y * kWidth;
            if (std::memcmp(a, b, kWidth) == 0) continue;
            top = std::min(top, y);
            bottom = y;
            int x0 = 0, x1 = kWidth - 1;
            while (a[x0] == b[x0]) ++x0;
            while (a[x1] == b[x1]) --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
        }
        if (bottom < 0) left = top = right = bottom = 0;
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(delay_cs);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
        GIF_ERROR) {
        return note_error("frame delay");
    }
    const bool own_table = picture.colours != global_colours_;
    const ColourMap local(picture.colours);
    if (!own_table && gif_->Image.ColorMap) {
        // giflib keeps a copy of the previous image's table and would drop it
        // without freeing it when the next image has none.
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }
    const int w = right - left + 1, h = bottom - top + 1;
    if (EGifPutImageDesc(gif_, left, top, w, h, false, own_table ? local.map : nullptr) ==
        GIF_ERROR) {
        return note_error("image");
    }
    for (int y = top; y <= bottom; ++y) {
        auto* row = const_cast<GifPixelType*>(picture.pixels.data() + y * kWidth + left);
        if (EGifPutLine(gif_, row, w) == GIF_ERROR) return note_error("pixels");
    }
    written_ = picture;
    ++frames_;
    hand_on(kWholeWriteBytes);
}

void GifRecorder::hand_on(size_t at_least) {
    if (unwritten_.empty() || unwritten_.size() < at_least) return;
    if (!out_.write(unwritten_.data(), unwritten_.size()) && error_.empty()) error_ = out_.error();
    unwritten_.clear();
}

void GifRecorder::note_error(const char* what) {
    // The file's own failure (a full disk) says more than giflib's.
    if (out_.failed()) {
        error_ = out_.error();
    } else {
        error_ = std::string("cannot write the ") + what + " to " + path_ + ": " +
                 GifErrorString(gif_->Error);
    }
}

bool GifRecorder::finish(uint64_t machine_ns, std::string& why) {
    if (!gif_) return true;
    if (started_) {
        take_slots_before(machine_ns);
        if (!have_open_)
            sample(next_slot_++);  // a run shorter than half a slot still shows its frame
        write_open_picture(next_slot_);
        have_open_ = false;
    }
    int error = 0;
    const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    if (started_) hand_on(1);  // the rest, and the trailer
    // A failure of the file itself (a full disk) is named by the commit.
    if (!closed && error_.empty() && !out_.failed())
        error_ = "cannot finish " + path_ + ": " + GifErrorString(error);
    if (!ready_to_name(started_, error_, why)) {
        out_.abandon();
        return false;
    }
    return out_.commit(why);
}

}  // namespace host
