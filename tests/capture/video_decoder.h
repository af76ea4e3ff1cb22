// Reads a video file back with FFmpeg's libraries, for the tests: the stream's
// shape and time base, and each frame of its video stream in order as 8-bit RGB with its timestamp.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The stream's properties as its headers give them, filled in before the first frame is delivered.
// A timestamp times time_base is in seconds.
struct VideoStream {
    std::string codec;
    int width = 0, height = 0;
    AVRational time_base{0, 1};
    AVRational sample_aspect{0, 1};
    std::string pixel_format;
};

struct DecodedFrame {
    int64_t pts = 0;           // in the stream's time base
    std::vector<uint8_t> rgb;  // width × height × 3
};

// Calls `each` with every frame, in presentation order; false with the reason
// when the file cannot be read.
inline bool decode_video(const std::string& path, VideoStream& stream,
                         const std::function<void(const DecodedFrame&)>& each, std::string& why) {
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
        SwsContext* sws = nullptr;
        ~Closer() {
            sws_freeContext(sws);
            av_packet_free(&packet);
            av_frame_free(&frame);
            avcodec_free_context(&decoder);
            avformat_close_input(format);
        }
    } c{&format};
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        why = "no video stream";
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
    if (avcodec_open2(c.decoder, codec, nullptr) < 0) {
        why = "cannot open the decoder";
        return false;
    }
    stream.codec = codec->name;
    stream.width = s->codecpar->width;
    stream.height = s->codecpar->height;
    stream.time_base = s->time_base;
    stream.sample_aspect = s->codecpar->sample_aspect_ratio;
    if (stream.sample_aspect.num == 0) stream.sample_aspect = s->sample_aspect_ratio;
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(s->codecpar->format));
    stream.pixel_format = name ? name : "?";

    DecodedFrame out;
    const auto take = [&]() {
        while (avcodec_receive_frame(c.decoder, c.frame) == 0) {
            const auto fmt = static_cast<AVPixelFormat>(c.frame->format);
            if (!c.sws) {
                c.sws = sws_getContext(c.frame->width, c.frame->height, fmt, c.frame->width,
                                       c.frame->height, AV_PIX_FMT_RGB24,
                                       SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                       nullptr, nullptr, nullptr);
                if (fmt == AV_PIX_FMT_YUV420P) {
                    sws_setColorspaceDetails(c.sws, sws_getCoefficients(SWS_CS_ITU709), 0,
                                             sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16,
                                             1 << 16);
                }
            }
            out.pts = c.frame->best_effort_timestamp;
            out.rgb.assign(size_t(c.frame->width) * size_t(c.frame->height) * 3, 0);
            uint8_t* planes[1] = {out.rgb.data()};
            const int strides[1] = {3 * c.frame->width};
            sws_scale(c.sws, c.frame->data, c.frame->linesize, 0, c.frame->height, planes, strides);
            each(out);
        }
    };
    while (av_read_frame(format, c.packet) >= 0) {
        if (c.packet->stream_index != index) {
            av_packet_unref(c.packet);
            continue;
        }
        // A packet the file's end cut short (a recording killed as it wrote)
        // ends the frames there, as a player stops; anywhere else it is a fault.
        if ((c.packet->flags & AV_PKT_FLAG_CORRUPT) != 0) {
            av_packet_unref(c.packet);
            while (av_read_frame(format, c.packet) >= 0) {  // the rest is cut short too
                const bool whole = (c.packet->flags & AV_PKT_FLAG_CORRUPT) == 0;
                av_packet_unref(c.packet);
                if (whole) {
                    why = "a corrupt packet before the file's end";
                    return false;
                }
            }
            break;
        }
        if (avcodec_send_packet(c.decoder, c.packet) < 0) {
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

}  // namespace testing_support
