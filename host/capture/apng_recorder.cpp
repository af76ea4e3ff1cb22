#include "host/capture/apng_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/input_status.h"

namespace host {

namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
constexpr uint64_t kRefreshNs = pc::RetraceTiming::kFrameNs;
constexpr uint32_t kCountToCome = 0x7FFFFFFF;  // acTL's frame count until the end
// Where acTL's data starts: after the signature (8) and IHDR (8 + 13 + 4), its length and type.
constexpr off_t kFrameCountAt = 8 + 25 + 8;
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Refresh `k` of the recording in 1/65535 s, rounded to the nearest.
uint64_t units_at(uint64_t k) {
    const uint64_t twice = k * 1796 * 2 * kApngDelayDen;
    return (twice + 125875) / (2 * 125875);
}

// PNG's row filters: each row as it is (0), less the pixel to its left (1),
// less the row above (2) or less Paeth's predictor (4); the one whose bytes
// sum smallest as signed values, the usual heuristic.
void filter_row(const uint8_t* row, const uint8_t* above, size_t bytes, std::vector<uint8_t>& out) {
    static thread_local std::vector<uint8_t> trial[4];
    const uint8_t types[4] = {0, 1, 2, 4};
    size_t best = 0;
    uint64_t best_cost = UINT64_MAX;
    for (size_t t = 0; t < 4; ++t) {
        std::vector<uint8_t>& f = trial[t];
        f.resize(bytes);
        uint64_t cost = 0;
        for (size_t i = 0; i < bytes; ++i) {
            const int a = i >= 3 ? row[i - 3] : 0, b = above ? above[i] : 0;
            const int c = i >= 3 && above ? above[i - 3] : 0;
            int predicted = 0;
            if (types[t] == 1) predicted = a;
            if (types[t] == 2) predicted = b;
            if (types[t] == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            f[i] = uint8_t(row[i] - predicted);
            cost += uint64_t(std::abs(int(int8_t(f[i]))));
        }
        if (cost < best_cost) {
            best_cost = cost;
            best = t;
        }
    }
    out.push_back(types[best]);
    out.insert(out.end(), trial[best].begin(), trial[best].end());
}

struct Rectangle {
    int x, y, w, h;
};

// Where `shown` differs from `before`, rows of RGB across the screen; one
// pixel that stays when nothing changed.
Rectangle changed_rectangle(const uint8_t* shown, const uint8_t* before) {
    int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
    for (int y = 0; y < kHeight; ++y) {
        const size_t row = size_t(y) * kWidth * 3;
        if (std::memcmp(&shown[row], &before[row], kWidth * 3) == 0) continue;
        y0 = std::min(y0, y);
        y1 = y + 1;
        int left = 0, right = kWidth;
        while (std::memcmp(&shown[row + size_t(left) * 3], &before[row + size_t(left) * 3], 3) == 0)
            ++left;
        while (std::memcmp(&shown[row + size_t(right - 1) * 3],
                           &before[row + size_t(right - 1) * 3], 3) == 0)
            --right;
        x0 = std::min(x0, left);
        x1 = std::max(x1, right);
    }
    if (x1 <= x0) return {0, 0, 1, 1};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The rectangle's rows of `rgb`, each after its filter type.
std::vector<uint8_t> filtered_rows(const uint8_t* rgb, const Rectangle& r) {
    std::vector<uint8_t> filtered;
    filtered.reserve(size_t(r.h) * (size_t(r.w) * 3 + 1));
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint8_t* row = &rgb[(size_t(y) * kWidth + size_t(r.x)) * 3];
        filter_row(row, y > r.y ? row - kWidth * 3 : nullptr, size_t(r.w) * 3, filtered);
    }
    return filtered;
}

// `bytes` deflated, after four bytes left for a sequence number; empty when
// zlib fails.
std::vector<uint8_t> deflated(const uint8_t* bytes, size_t size) {
    uLongf packed_size = compressBound(uLong(size));
    std::vector<uint8_t> data(4 + packed_size);
    if (compress2(data.data() + 4, &packed_size, bytes, uLong(size), 6) != Z_OK) return {};
    data.resize(4 + packed_size);
    return data;
}

}  // namespace

ApngRecorder::~ApngRecorder() {
    std::string why;
    finish(0, why);
}

bool ApngRecorder::open(const std::string& path, std::string& why) {
    if (fd_ >= 0) {
        why = "a recording is already open";
        return false;
    }
    if (!file_.begin(path, why)) return false;
    fd_ = ::open(file_.writing_path().c_str(), O_WRONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        why = "cannot create " + file_.named() + ": " + std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        file_.discard();
        return false;
    }
    in_place_ = !S_ISREG(st.st_mode);
    path_ = path;
    error_.clear();
    chunks_.clear();
    sequence_ = frame_chunks_ = 0;
    started_ = have_pending_ = have_written_ = false;
    written_units_ = frames_ = 0;
    return true;
}

void ApngRecorder::add(const pc::Frame& frame, uint64_t machine_ns) {
    if (fd_ < 0 || !error_.empty()) return;
    RecordedPicture picture;
    picture.take(frame);
    const uint64_t refresh = machine_ns / kRefreshNs;
    if (!started_) {
        started_ = true;
        first_refresh_ = refresh;
    }
    if (have_pending_ && refresh > pending_refresh_) {
        if (picture == pending_) return;  // still on screen
        write_pending(refresh);
    }
    // A later frame in the same refresh replaces the one before it.
    pending_ = picture;
    pending_refresh_ = std::max(refresh, pending_refresh_);
    have_pending_ = true;
}

// The frame on screen since its refresh, shown until `end_refresh`.
void ApngRecorder::write_pending(uint64_t end_refresh) {
    have_pending_ = false;
    Rgb rgb;
    for (size_t i = 0; i < pc::kScreenBytes; ++i) std::memcpy(&rgb[3 * i], pending_.rgb_at(i), 3);
    const uint64_t end_units = units_at(end_refresh - first_refresh_);
    // Other indexes in the same colours are no new frame: the frame before
    // lasts on (its delay is in the file already, so a pixel that stays takes the time).
    const bool new_picture = !have_written_ || rgb != written_;
    write_frame(rgb, end_units);
    if (new_picture) ++frames_;
}

void ApngRecorder::write_frame(const Rgb& rgb, uint64_t end_units) {
    // The rectangle that differs from what the canvas shows (all of it at first).
    const Rectangle changed = have_written_ ? changed_rectangle(rgb.data(), written_.data())
                                            : Rectangle{0, 0, kWidth, kHeight};
    const uint64_t delay = end_units - written_units_;
    // Pieces of at most 65535/65535 s, as equal as whole units make them.
    const uint64_t pieces = std::max<uint64_t>(1, (delay + kApngDelayDen - 1) / kApngDelayDen);
    if (!have_written_) add_file_header();
    add_frame_control(changed.x, changed.y, changed.w, changed.h, delay / pieces);
    const std::vector<uint8_t> filtered = filtered_rows(rgb.data(), changed);
    std::vector<uint8_t> data = deflated(filtered.data(), filtered.size());
    if (data.empty()) return note_error("cannot compress a frame for", 0);
    add_image_data(std::move(data));
    written_ = rgb;
    have_written_ = true;
    written_units_ += delay / pieces;
    // The rest of the time: the top-left pixel again, unchanged.
    for (uint64_t piece = 1; piece < pieces; ++piece) {
        const uint64_t piece_delay = delay * (piece + 1) / pieces - delay * piece / pieces;
        add_frame_control(0, 0, 1, 1, piece_delay);
        const uint8_t pixel[4] = {0, rgb[0], rgb[1], rgb[2]};  // filter none
        std::vector<uint8_t> one = deflated(pixel, sizeof pixel);
        if (one.empty()) return note_error("cannot compress a frame for", 0);
        add_image_data(std::move(one));
        written_units_ += piece_delay;
    }
    flush_chunks();
}

// What comes before the first frame: the signature, the image's shape, the
// animation and the pixels' aspect.
void ApngRecorder::add_file_header() {
    chunks_.insert(chunks_.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    put32(header, kWidth);
    put32(header, kHeight);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
    add_chunk("IHDR", header);
    std::vector<uint8_t> animation;
    put32(animation, kCountToCome);
    put32(animation, 0);  // loops for ever
    add_chunk("acTL", animation);
    // Pixels per unit, no unit: 6 across for every 5 down makes each pixel 5:6.
    std::vector<uint8_t> shape;
    put32(shape, 6);
    put32(shape, 5);
    shape.push_back(0);
    add_chunk("pHYs", shape);
}

// Deflated pixels (after four bytes kept for it, see deflated()): the first
// frame's IDAT, which has no sequence number, or a later one's fdAT.
void ApngRecorder::add_image_data(std::vector<uint8_t> data) {
    if (!have_written_) {
        data.erase(data.begin(), data.begin() + 4);
        add_chunk("IDAT", data);
        return;
    }
    const uint32_t s = sequence_++;
    for (int i = 0; i < 4; ++i) data[size_t(i)] = uint8_t(s >> (24 - 8 * i));
    add_chunk("fdAT", data);
}

void ApngRecorder::add_frame_control(int x, int y, int w, int h, uint64_t delay_units) {
    std::vector<uint8_t> control;
    put32(control, sequence_++);
    put32(control, uint32_t(w));
    put32(control, uint32_t(h));
    put32(control, uint32_t(x));
    put32(control, uint32_t(y));
    put16(control, uint16_t(delay_units));
    put16(control, kApngDelayDen);
    control.push_back(0);  // dispose: none, the canvas stays
    control.push_back(0);  // blend: source, the rectangle replaces what was there
    add_chunk("fcTL", control);
    ++frame_chunks_;
}

void ApngRecorder::add_chunk(const char* type, const std::vector<uint8_t>& data) {
    put32(chunks_, uint32_t(data.size()));
    const size_t typed = chunks_.size();
    chunks_.insert(chunks_.end(), type, type + 4);
    chunks_.insert(chunks_.end(), data.begin(), data.end());
    put32(chunks_, uint32_t(crc32(0, chunks_.data() + typed, uInt(chunks_.size() - typed))));
}

// The chunks to the file in one write: it ends after a whole frame.
void ApngRecorder::flush_chunks() {
    size_t done = 0;
    while (error_.empty() && done < chunks_.size()) {
        const ssize_t n = ::write(fd_, chunks_.data() + done, chunks_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            note_error("cannot write", n < 0 ? errno : ENOSPC);
        else
            done += size_t(n);
    }
    chunks_.clear();
}

void ApngRecorder::note_error(const std::string& what, int error_number) {
    if (!error_.empty()) return;
    error_ = what + " " + file_.named();
    if (error_number) error_ += std::string(": ") + std::strerror(error_number);
}

bool ApngRecorder::finish(uint64_t machine_ns, std::string& why) {
    if (fd_ < 0) return true;
    if (have_pending_ && error_.empty())
        write_pending(std::max(pending_refresh_ + 1, (machine_ns + kRefreshNs - 1) / kRefreshNs));
    if (have_written_ && error_.empty()) {
        add_chunk("IEND", {});
        flush_chunks();
    }
    if (have_written_ && error_.empty() && !in_place_) {
        // The frame count, now known, over the stand-in.
        std::vector<uint8_t> count;
        put32(count, frame_chunks_);
        put32(count, 0);
        std::vector<uint8_t> typed = {'a', 'c', 'T', 'L'};
        typed.insert(typed.end(), count.begin(), count.end());
        put32(count, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
        if (::pwrite(fd_, count.data(), count.size(), kFrameCountAt) != ssize_t(count.size()) ||
            ::fsync(fd_) != 0)
            note_error("cannot write", errno);
    }
    if (::close(fd_) != 0 && error_.empty()) note_error("cannot write", errno);
    fd_ = -1;
    if (!ready_to_name(have_written_, error_, why)) {
        file_.discard();
        return false;
    }
    return file_.commit(why);
}

}  // namespace host
