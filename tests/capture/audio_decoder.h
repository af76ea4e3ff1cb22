// Reads a recording's sound back with FFmpeg's libraries, for the tests: the
// track's codec, rate and where its first sample plays, and every sample as
// the player hears it (the encoder's priming samples trimmed as the container
// says), as 16-bit values.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct DecodedSound {
    std::string codec;
    int sample_rate = 0, channels = 0;
    double start_seconds = 0;      // the first sample heard, on the file's timeline
    std::vector<int16_t> samples;  // from it on (decode_sound)
};

inline int16_t sample_of(float v) {
    const float scaled = std::nearbyint(v * 32768.0f);
    return static_cast<int16_t>(scaled > 32767.0f    ? 32767.0f
                                : scaled < -32768.0f ? -32768.0f
                                                     : scaled);
}

// Calls `each` with the samples in order, a decoded frame at a time (an
// hour's take no memory); `out` has the rest. False with the reason when the
// file has no sound track that decodes.
inline bool decode_sound_each(const std::string& path, DecodedSound& out,
                              const std::function<void(const int16_t*, size_t)>& each,
                              std::string& why) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        why = "cannot open " + path;
        return false;
    }
    struct Closer {
        AVFormatContext** format;
        AVCodecContext* decoder = nullptr;
        AVFrame* frame = av_frame_alloc();
        AVPacket* packet = av_packet_alloc();
        ~Closer() {
            av_packet_free(&packet);
            av_frame_free(&frame);
            avcodec_free_context(&decoder);
            avformat_close_input(format);
        }
    } c{&format};
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        why = "no sound track";
        return false;
    }
    AVStream* s = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec) {
        why = "no decoder";
        return false;
    }
    c.decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c.decoder, s->codecpar);
    c.decoder->pkt_timebase = s->time_base;
    if (avcodec_open2(c.decoder, codec, nullptr) < 0) {
        why = "cannot open the decoder";
        return false;
    }
    out = {};
    out.codec = codec->name;
    out.sample_rate = c.decoder->sample_rate;
    out.channels = c.decoder->ch_layout.nb_channels;
    bool first = true;
    std::vector<int16_t> samples;
    const auto take = [&]() {
        while (avcodec_receive_frame(c.decoder, c.frame) == 0) {
            if (first && c.frame->pts != AV_NOPTS_VALUE) {
                out.start_seconds = double(c.frame->pts) * s->time_base.num / s->time_base.den;
                first = false;
            }
            const int n = c.frame->nb_samples;
            const auto fmt = static_cast<AVSampleFormat>(c.frame->format);
            samples.clear();
            for (int i = 0; i < n; ++i) {
                if (fmt == AV_SAMPLE_FMT_S16 || fmt == AV_SAMPLE_FMT_S16P) {
                    samples.push_back(reinterpret_cast<const int16_t*>(c.frame->data[0])[i]);
                } else if (fmt == AV_SAMPLE_FMT_FLTP || fmt == AV_SAMPLE_FMT_FLT) {
                    samples.push_back(
                        sample_of(reinterpret_cast<const float*>(c.frame->data[0])[i]));
                } else if (fmt == AV_SAMPLE_FMT_S32 || fmt == AV_SAMPLE_FMT_S32P) {
                    samples.push_back(static_cast<int16_t>(
                        reinterpret_cast<const int32_t*>(c.frame->data[0])[i] >> 16));
                }
            }
            each(samples.data(), samples.size());
        }
    };
    while (av_read_frame(format, c.packet) >= 0) {
        if (c.packet->stream_index == index && avcodec_send_packet(c.decoder, c.packet) < 0) {
            why = "a packet does not decode";
            return false;
        }
        av_packet_unref(c.packet);
        take();
    }
    avcodec_send_packet(c.decoder, nullptr);
    take();
    return true;
}

inline bool decode_sound(const std::string& path, DecodedSound& out, std::string& why) {
    std::vector<int16_t> samples;
    const bool ok = decode_sound_each(
        path, out, [&](const int16_t* s, size_t n) { samples.insert(samples.end(), s, s + n); },
        why);
    out.samples = std::move(samples);
    return ok;
}

}  // namespace testing_support
