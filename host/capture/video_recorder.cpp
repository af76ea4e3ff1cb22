#include "host/capture/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "host/capture/audio_track.h"
#include "host/capture/ffmpeg_log.h"
#include "host/capture/mp4_pace.h"
#include "host/capture/yuv_planes.h"
#include "pc/input_status.h"
#include "pc/sound_rate.h"

namespace host {

namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
constexpr uint64_t kRefreshNs = pc::RetraceTiming::kFrameNs;

// The code's meaning, and what the libraries logged on the way to it.
std::string av_error(int code) {
    std::string said;
    if (code) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        said = text;
    }
    const std::string logged = take_ffmpeg_errors();
    if (!logged.empty()) said += (said.empty() ? "" : " (") + logged + (said.empty() ? "" : ")");
    return said;
}

// A fragment of the MP4 is written out once it holds this much of the video.
constexpr int64_t kFragmentUs = 1'000'000;
// A frame on screen longer than this is written again (about a second).
constexpr uint64_t kRefreshesAPiece = 70;

// Euclid's algorithm. open() passes two positive numbers, so the result is at least 1 and can be
// divided by.
int64_t gcd(int64_t a, int64_t b) {
    while (b) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

}  // namespace

struct VideoRecorder::Codec {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::optional<YuvPlanes> planes;  // the MP4's
    AudioTrack audio;
    std::map<int64_t, int64_t> durations;  // of the frames inside the encoder, by pts
    bool header_written = false;

    ~Codec() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

VideoRecorder::VideoRecorder() = default;

// An end time of 0 lies before any pending picture, so finish() gives that picture its minimum of
// one refresh and still completes the file.
VideoRecorder::~VideoRecorder() {
    std::string why;
    finish(0, why);
}

bool VideoRecorder::is_open() const {
    return codec_ != nullptr;
}

bool VideoRecorder::open(const std::string& path, RecordFormat format, VideoSize size,
                         std::string& why) {
    if (codec_) {
        why = "a recording is already open";
        return false;
    }
    if (format != RecordFormat::Mp4 && format != RecordFormat::Mkv) {
        why = "only an MP4 or an MKV is a video for FFmpeg to write";
        return false;
    }
    const bool mp4 = format == RecordFormat::Mp4;
    route_ffmpeg_log();    // a failure is reported in one line, by the caller
    take_ffmpeg_errors();  // what an earlier recording left is not this one's
    if (mp4 && !size.fits_mp4()) {
        why = "an MP4's size is even on both sides, 2 to " + std::to_string(VideoSize::kMaxSide);
        return false;
    }
    if (mp4 && int64_t{size.width} * size.height > mp4_pixels_keeping_up()) {
        const VideoSize most = largest_mp4_keeping_up();
        why = "cannot record " + path + " at " + std::to_string(size.width) + "x" +
              std::to_string(size.height) + ": this machine encodes at most " +
              std::to_string(most.width) + "x" + std::to_string(most.height) +
              " as fast as the frames come";
        return false;
    }
    if (!mp4) size = {kWidth, kHeight};
    if (!file_.begin(path, why)) return false;
    auto c = std::make_unique<Codec>();
    const std::string& out = file_.writing_path();
    const auto fail = [&](const std::string& what, int code) {
        const std::string said = av_error(code);
        why = "cannot record to " + path + ": " + what + (said.empty() ? "" : ": " + said);
        c.reset();
        file_.discard();
        return false;
    };

    int status =
        avformat_alloc_output_context2(&c->format, nullptr, mp4 ? "mp4" : "matroska", out.c_str());
    if (status < 0 || !c->format) return fail("no container", status);
    const AVCodec* encoder =
        mp4 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (!encoder) return fail(mp4 ? "FFmpeg has no H.264 encoder" : "FFmpeg has no FFV1", 0);
    c->encoder = avcodec_alloc_context3(encoder);
    c->packet = av_packet_alloc();
    c->frame = av_frame_alloc();
    if (!c->encoder || !c->packet || !c->frame) return fail("out of memory", 0);

    AVCodecContext* e = c->encoder;
    e->width = size.width;
    e->height = size.height;
    e->time_base = {1, kVideoTimeBase};
    e->framerate = {kVideoTimeBase, kVideoTicksPerRefresh};
    // Pixels shaped so the picture is 4:3: w × sar / h = 4 / 3.
    const int64_t sar_num = 4 * int64_t{size.height}, sar_den = 3 * int64_t{size.width};
    const int64_t g = gcd(sar_num, sar_den);
    e->sample_aspect_ratio = {static_cast<int>(sar_num / g), static_cast<int>(sar_den / g)};
    if (mp4) {
        e->pix_fmt = AV_PIX_FMT_YUV420P;
        e->color_range = AVCOL_RANGE_MPEG;
        e->colorspace = AVCOL_SPC_BT709;
        e->color_primaries = AVCOL_PRI_BT709;
        e->color_trc = AVCOL_TRC_BT709;
        e->thread_count = mp4_encoding_threads(size);
        av_opt_set(e->priv_data, "preset", "veryfast", 0);
        av_opt_set(e->priv_data, "tune", "animation", 0);
        av_opt_set(e->priv_data, "crf", "12", 0);
        // No B-frames: the frames here are pictures moved and recoloured,
        // which P-frames predict as well (the files came out 5-10 % smaller)
        // at half the encoding time, and no frame waits for a later one. The
        // look-ahead is short and runs on the recorder's thread: each frame
        // held ahead costs 10 bytes a pixel, the thread another.
        av_opt_set(e->priv_data, "x264-params", "bframes=0:rc-lookahead=4:sync-lookahead=0", 0);
    } else {
        e->pix_fmt = AV_PIX_FMT_0RGB32;  // B, G, R, unused: in memory order
        e->level = 3;
        e->gop_size = 1;
        e->thread_count = 1;
        // The range coder with its default states: a third of the Golomb coder's size.
        av_opt_set(e->priv_data, "coder", "range_def", 0);
    }
    if (c->format->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((status = avcodec_open2(e, encoder, nullptr)) < 0) return fail("the encoder", status);

    c->stream = avformat_new_stream(c->format, nullptr);
    if (!c->stream) return fail("out of memory", 0);
    c->stream->time_base = e->time_base;
    c->stream->sample_aspect_ratio = e->sample_aspect_ratio;
    c->stream->avg_frame_rate = e->framerate;
    if ((status = avcodec_parameters_from_context(c->stream->codecpar, e)) < 0)
        return fail("the stream", status);
    std::string what;
    if (!c->audio.open(c->format, mp4, status, what)) return fail(what, status);
    if ((status = avio_open(&c->format->pb, out.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("cannot open it", status);
    AVDictionary* options = nullptr;
    if (mp4) {
        // The frames a fragment at a time, each with its own index: what is
        // on the disk always plays to its last whole fragment, and players and
        // sites can start before the end. The file's index waits for the
        // first fragment, so that it knows the delay B-frames put before the
        // first frame and takes it back (an edit list): frame k stays at k × 1796.
        av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov+delay_moov+default_base_moof",
                    0);
        av_dict_set_int(&options, "frag_duration", kFragmentUs, 0);
    }
    // Each packet (a whole fragment or cluster once the container has closed
    // it) goes to the file at once, not when the write buffer fills.
    c->format->flush_packets = 1;
    status = avformat_write_header(c->format, &options);
    av_dict_free(&options);
    if (status < 0) return fail("the header", status);
    c->header_written = true;

    c->frame->format = e->pix_fmt;
    c->frame->width = e->width;
    c->frame->height = e->height;
    if ((status = av_frame_get_buffer(c->frame, 0)) < 0) return fail("out of memory", status);
    if (mp4) c->planes.emplace(size.width, size.height);

    codec_ = std::move(c);
    path_ = path;
    error_.clear();
    failed_ = false;
    closing_ = false;
    format_ = format;
    size_ = size;
    have_pending_ = started_ = false;
    sound_ = SoundFromFirstFrame{};
    frames_ = 0;
    worker_ = std::thread([this] { work(); });
    return true;
}

void VideoRecorder::add(const pc::Frame& frame, uint64_t machine_ns) {
    if (!codec_ || failed_) return;
    Picture picture;
    picture.take(frame);
    const uint64_t refresh = machine_ns / kRefreshNs;
    if (!started_) {
        started_ = true;
        first_refresh_ = refresh;
        queue_sound(sound_.start(pc::samples_due(first_refresh_ * kRefreshNs)));
    }
    if (have_pending_ && refresh > pending_refresh_) {
        if (picture == pending_) return hold_at_most_a_second(refresh);  // still on screen
        queue_pending(refresh);
    }
    // A later frame in the same refresh replaces the one before it.
    pending_ = picture;
    pending_refresh_ = std::max(refresh, pending_refresh_);
    have_pending_ = true;
}

void VideoRecorder::add_samples(const int16_t* samples, size_t count, uint64_t first) {
    if (!codec_ || failed_) return;
    queue_sound(sound_.add(first, samples, count));
    if (!started_) return;
    const uint64_t end = first + count;
    const uint64_t end_ns =
        end / pc::kSampleHz * 1'000'000'000 + end % pc::kSampleHz * 1'000'000'000 / pc::kSampleHz;
    hold_at_most_a_second(end_ns / kRefreshNs);
}

// A frame still on screen a second after it was written is written again from
// `refresh` on: the player, reading sound and picture from one place in the
// file, finds each within a second of the other.
void VideoRecorder::hold_at_most_a_second(uint64_t refresh) {
    if (!have_pending_ || refresh < pending_refresh_ + kRefreshesAPiece) return;
    queue_pending(refresh);
    pending_refresh_ = refresh;
}

void VideoRecorder::queue(Work work) {
    constexpr size_t kQueued = 16;  // frames and pieces of sound, about 8 frames
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return jobs_.size() < kQueued || !error_.empty(); });
    jobs_.push_back(std::move(work));
    changed_.notify_all();
}

// The frame on screen since its refresh, shown until `end_refresh`, for the encoder.
void VideoRecorder::queue_pending(uint64_t end_refresh) {
    Job job;
    job.picture = pending_;
    job.pts = int64_t(pending_refresh_ - first_refresh_) * kVideoTicksPerRefresh;
    job.duration = int64_t(end_refresh - pending_refresh_) * kVideoTicksPerRefresh;
    queue(job);
    ++frames_;
}

void VideoRecorder::queue_sound(const Samples& samples) {
    if (!samples.empty()) queue(samples);
}

// Silence from the next sample to `until_sample`, a second at a time.
void VideoRecorder::add_silence(uint64_t until_sample) {
    const Samples second(pc::kSampleHz, 0);
    while (sound_.next() < until_sample && !failed_) {
        const size_t count =
            static_cast<size_t>(std::min<uint64_t>(until_sample - sound_.next(), pc::kSampleHz));
        queue_sound(sound_.add(sound_.next(), second.data(), count));
    }
}

void VideoRecorder::work() {
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !jobs_.empty() || closing_; });
        if (jobs_.empty()) return;
        const Work job = std::move(jobs_.front());
        jobs_.pop_front();
        const bool failed = !error_.empty();
        lock.unlock();
        changed_.notify_all();
        if (failed) continue;
        if (const Job* frame = std::get_if<Job>(&job)) {
            encode_job(*frame);
        } else {
            encode_sound(std::get<Samples>(job));
        }
    }
}

void VideoRecorder::stop_worker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex: otherwise the worker could test its condition, miss the change and
        // sleep through the notification.
        closing_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void VideoRecorder::encode_job(const Job& job) {
    Codec& c = *codec_;
    c.durations[job.pts] = job.duration;
    AVFrame* f = c.frame;
    int status = av_frame_make_writable(f);
    if (status < 0) return note_error("a frame", status);
    const Picture& p = job.picture;
    if (format_ == RecordFormat::Mkv) {
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = f->data[0] + ptrdiff_t{y} * f->linesize[0];
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* rgb = p.rgb_at(size_t(y) * kWidth + size_t(x));
                row[4 * x] = rgb[2];
                row[4 * x + 1] = rgb[1];
                row[4 * x + 2] = rgb[0];
                row[4 * x + 3] = 0;
            }
        }
    } else {
        c.planes->write(p, f->data, f->linesize);
    }
    f->pts = job.pts;
    if ((status = avcodec_send_frame(c.encoder, f)) < 0) return note_error("a frame", status);
    encode(false);
}

void VideoRecorder::encode_sound(const Samples& samples) {
    const int status = codec_->audio.add(samples.data(), samples.size());
    if (status < 0) note_error("the sound", status);
}

// Writes every packet the encoder has ready, which may be none, as it can hold frames back to look
// ahead. EAGAIN means it wants another frame. With `flush`, the null frame tells it no more will
// come, and the loop runs until AVERROR_EOF.
bool VideoRecorder::encode(bool flush) {
    Codec& c = *codec_;
    if (flush) avcodec_send_frame(c.encoder, nullptr);
    for (;;) {
        const int status = avcodec_receive_packet(c.encoder, c.packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) {
            note_error("a frame", status);
            return false;
        }
        // Packets can come out in a different order from the frames, so the duration is looked up
        // by timestamp. It is set before the rescale, which converts it along with the timestamps.
        const auto d = c.durations.find(c.packet->pts);
        if (d != c.durations.end()) {
            c.packet->duration = d->second;
            c.durations.erase(d);
        }
        av_packet_rescale_ts(c.packet, c.encoder->time_base, c.stream->time_base);
        c.packet->stream_index = c.stream->index;
        const int written = av_interleaved_write_frame(c.format, c.packet);
        av_packet_unref(c.packet);
        if (written < 0) {
            note_error("the video", written);
            return false;
        }
    }
}

void VideoRecorder::note_error(const std::string& what, int code) {
    {
        std::lock_guard lock(mutex_);
        // Keeps the first error, as later ones may only follow from it. The mutex is needed
        // because queue_pending() reads `error_` from the other thread.
        if (error_.empty())
            error_ = "cannot write " + what + " to " + path_ + ": " + av_error(code);
    }
    failed_ = true;
    changed_.notify_all();
}

bool VideoRecorder::finish(uint64_t machine_ns, std::string& why) {
    if (!codec_) return true;
    Codec& c = *codec_;
    if (have_pending_ && !failed_) {
        const uint64_t end_refresh =
            std::max(pending_refresh_ + 1, (machine_ns + kRefreshNs - 1) / kRefreshNs);
        queue_pending(end_refresh);
        add_silence(pc::samples_due(end_refresh * kRefreshNs));  // the sound as long as the picture
    }
    have_pending_ = false;
    stop_worker();  // every frame encoded; the rest is done here
    if (started_ && error_.empty()) encode(true);
    if (started_ && error_.empty()) {
        const int status = c.audio.finish();
        if (status < 0) note_error("the sound", status);
    }
    if (started_ && error_.empty()) {
        const int status = av_write_trailer(c.format);
        if (status < 0) note_error("the index", status);
    }
    if (c.format->pb) {
        if (c.format->pb->error < 0) note_error("the video", c.format->pb->error);
        const int status = avio_closep(&c.format->pb);
        if (status < 0) note_error("the video", status);
    }
    codec_.reset();
    if (!ready_to_name(started_, error_, why)) {
        file_.discard();
        return false;
    }
    return file_.commit(why);
}

}  // namespace host
