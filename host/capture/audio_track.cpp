/*
 * Gathers 16-bit mono samples into frames of the encoder's size, encodes them and writes the
 * packets into a container that the caller owns. open() has to succeed before add(). Full frames
 * go through encode(), which hands each one to the encoder and calls drain() to write whatever
 * packets are ready. Between successful calls waiting_ holds less than one frame; finish() encodes
 * that remainder, then flushes the encoder.
 */
#include "host/capture/audio_track.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>

#include "pc/sound_rate.h"

namespace host {

namespace {
constexpr int kAacBitRate = 128'000;
}

// FFmpeg's free functions accept null pointers, so a track that was never opened, or only partly,
// is destroyed the same way. The stream belongs to the format context and is not freed here.
AudioTrack::~AudioTrack() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&encoder_);
}

bool AudioTrack::open(AVFormatContext* format, bool aac, int& status, std::string& what) {
    status = 0;
    format_ = format;
    const AVCodec* codec =
        aac ? avcodec_find_encoder_by_name("aac") : avcodec_find_encoder(AV_CODEC_ID_FLAC);
    if (!codec) {
        what = aac ? "FFmpeg has no AAC encoder" : "FFmpeg has no FLAC encoder";
        return false;
    }
    encoder_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!encoder_ || !packet_ || !frame_) {
        what = "out of memory";
        return false;
    }
    AVCodecContext* e = encoder_;
    e->sample_rate = static_cast<int>(pc::kSampleHz);
    e->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    e->time_base = {1, static_cast<int>(pc::kSampleHz)};
    av_channel_layout_default(&e->ch_layout, 1);
    if (aac) e->bit_rate = kAacBitRate;
    // Such containers keep the codec's setup data in their header, so the flag must be set before
    // the encoder opens and its parameters are copied to the stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((status = avcodec_open2(e, codec, nullptr)) < 0) {
        what = "the sound's encoder";
        return false;
    }
    // A frame_size of 0 means the encoder sets no fixed size, so one is chosen here.
    frame_samples_ = e->frame_size > 0 ? static_cast<size_t>(e->frame_size) : 4608;
    stream_ = avformat_new_stream(format, nullptr);
    if (!stream_) {
        what = "out of memory";
        return false;
    }
    stream_->time_base = e->time_base;
    if ((status = avcodec_parameters_from_context(stream_->codecpar, e)) < 0) {
        what = "the sound's stream";
        return false;
    }
    // Format, layout and sample count must be set before av_frame_get_buffer, which sizes the
    // buffer from them.
    frame_->format = e->sample_fmt;
    frame_->sample_rate = e->sample_rate;
    frame_->nb_samples = static_cast<int>(frame_samples_);
    if ((status = av_channel_layout_copy(&frame_->ch_layout, &e->ch_layout)) < 0 ||
        (status = av_frame_get_buffer(frame_, 0)) < 0) {
        what = "out of memory";
        return false;
    }
    waiting_.reserve(frame_samples_);
    return true;
}

int AudioTrack::add(const int16_t* samples, size_t count) {
    given_ += count;
    // Whole frames straight from the samples given; the rest waits for more.
    if (!waiting_.empty()) {
        // With frames of 1024, 1000 samples waiting and 100 given, 24 complete the frame and 76
        // carry on below.
        const size_t take = std::min(count, frame_samples_ - waiting_.size());
        waiting_.insert(waiting_.end(), samples, samples + take);
        samples += take;
        count -= take;
        if (waiting_.size() < frame_samples_) return 0;
        const int status = encode(waiting_.data(), waiting_.size());
        waiting_.clear();
        if (status < 0) return status;
    }
    for (; count >= frame_samples_; samples += frame_samples_, count -= frame_samples_) {
        const int status = encode(samples, frame_samples_);
        if (status < 0) return status;
    }
    waiting_.assign(samples, samples + count);
    return 0;
}

int AudioTrack::encode(const int16_t* samples, size_t count) {
    // The encoder may still hold a reference to the last frame's buffer; this gives the frame its
    // own before it is overwritten.
    int status = av_frame_make_writable(frame_);
    if (status < 0) return status;
    frame_->nb_samples = static_cast<int>(count);
    if (encoder_->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        auto* out = reinterpret_cast<float*>(frame_->data[0]);
        // Maps -32768..32767 to -1.0 up to just under 1.0.
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(samples[i]) / 32768.0f;
    } else {
        auto* out = reinterpret_cast<int16_t*>(frame_->data[0]);
        std::copy(samples, samples + count, out);
    }
    frame_->pts = pts_;
    pts_ += static_cast<int64_t>(count);
    if ((status = avcodec_send_frame(encoder_, frame_)) < 0) return status;
    return drain();
}

int AudioTrack::drain() {
    for (;;) {
        const int status = avcodec_receive_packet(encoder_, packet_);
        // EAGAIN means the encoder wants more input, EOF that it is fully flushed; both end the
        // loop normally.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return 0;
        if (status < 0) return status;
        // The muxer may replace the stream's time base when it writes the header, so timestamps
        // are converted from the encoder's.
        av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        const int written = av_interleaved_write_frame(format_, packet_);
        av_packet_unref(packet_);
        if (written < 0) return written;
    }
}

int AudioTrack::finish() {
    if (!encoder_) return 0;
    // A short last frame, padded with silence for an encoder that takes none.
    if (!waiting_.empty()) {
        if (!(encoder_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
            waiting_.resize(frame_samples_, 0);
        const int status = encode(waiting_.data(), waiting_.size());
        waiting_.clear();
        if (status < 0) return status;
    }
    // A null frame starts the flush; on a repeated call the encoder answers EOF, which is
    // accepted.
    const int status = avcodec_send_frame(encoder_, nullptr);
    if (status < 0 && status != AVERROR_EOF) return status;
    return drain();
}

}  // namespace host
