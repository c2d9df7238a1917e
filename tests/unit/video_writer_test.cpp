// The video of a game, read back: what ffprobe makes of the file, every picture decoded to the
// screen's exact colours at its time, and the beep where it sounded with silence around it.
#include "snapshot/video_writer.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/share_screens.hpp"

namespace pelvorin {
namespace {

// Records short games with VideoWriter, closes the writer, then reads the file back in two
// separate ways. Probe runs the ffprobe program and keeps its output lines, while Decode opens one
// FFmpeg decoder per stream and lets Take move what each decoder has ready into one shared
// DecodedVideo. Take runs after every packet and once more after the decoders are flushed, so
// pictures and samples gather in the order they come out. The first test compares both results
// with the frames and beeps it put in; the second checks the messages given when opening or
// finishing fails.
struct DecodedVideo {
    struct Picture {
        double seconds = 0;
        // Three bytes a pixel in red, green, blue order, rows from the top without padding, so it
        // compares directly with ShownRgb.
        std::vector<std::uint8_t> rgb;
    };
    std::vector<Picture> pictures;
    // Each sample's time and value, -1 to 1.
    std::vector<std::pair<double, float>> samples;
};

// A packet may yield no frame or several, so this loops until the decoder wants more input or has
// reached its end; both come back as nonzero.
void Take(AVCodecContext* codec, const AVStream* stream, AVFrame* frame, DecodedVideo& decoded) {
    while (avcodec_receive_frame(codec, frame) == 0) {
        // Timestamps count units of the stream's time base: at 1/1000, a timestamp of 200 is 0.2
        // seconds.
        const double seconds = frame->best_effort_timestamp * av_q2d(stream->time_base);
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            // GBRP keeps green, blue and red in planes 0, 1 and 2, which is why the loop below
            // reads planes 2, 0, 1.
            EXPECT_EQ(AV_PIX_FMT_GBRP, frame->format);
            DecodedVideo::Picture picture{seconds, {}};
            // A row in memory may be longer than the picture is wide, so each row starts at y
            // times linesize, not y times width.
            for (int y = 0; y < frame->height; ++y)
                for (int x = 0; x < frame->width; ++x)
                    for (const int plane : {2, 0, 1})  // red, green, blue
                        picture.rgb.push_back(
                            frame->data[plane][static_cast<std::ptrdiff_t>(y) * frame->linesize[plane] + x]);
            decoded.pictures.push_back(std::move(picture));
        } else {
            // Only data[0] is read. With one channel, which the test checks through ffprobe,
            // planar and interleaved samples lie the same way there.
            for (int i = 0; i < frame->nb_samples; ++i) {
                float value = 0;
                switch (frame->format) {
                    case AV_SAMPLE_FMT_FLTP:
                    case AV_SAMPLE_FMT_FLT:
                        value = reinterpret_cast<const float*>(frame->data[0])[i];
                        break;
                    case AV_SAMPLE_FMT_S16:
                    case AV_SAMPLE_FMT_S16P:
                        // Brings 16-bit samples to the float formats' scale: -32768 becomes -1,
                        // and 6000 becomes about 0.183.
                        value = reinterpret_cast<const std::int16_t*>(frame->data[0])[i] / 32768.0f;
                        break;
                    default:
                        // An unexpected format fails the test and leaves the value at 0 instead of
                        // reading the bytes as the wrong type.
                        ADD_FAILURE() << "sample format " << frame->format;
                }
                decoded.samples.emplace_back(seconds + static_cast<double>(i) / frame->sample_rate, value);
            }
        }
    }
}

// Every picture and sample of the file, through FFmpeg's own decoders.
DecodedVideo Decode(const std::filesystem::path& path) {
    DecodedVideo decoded;
    AVFormatContext* input = nullptr;
    // On failure FFmpeg frees the context itself, so there is nothing to close before returning
    // the empty result.
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return decoded;
    }
    EXPECT_GE(avformat_find_stream_info(input, nullptr), 0);
    std::vector<AVCodecContext*> codecs(input->nb_streams);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodec* decoder = avcodec_find_decoder(input->streams[i]->codecpar->codec_id);
        codecs[i] = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codecs[i], input->streams[i]->codecpar);
        // The decoder needs the unit of the packets' times to correct them, for instance when it
        // drops the samples that lead in an Opus stream.
        codecs[i]->pkt_timebase = input->streams[i]->time_base;
        EXPECT_EQ(0, avcodec_open2(codecs[i], decoder, nullptr)) << "stream " << i;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(input, packet) >= 0) {
        const int stream = packet->stream_index;
        EXPECT_EQ(0, avcodec_send_packet(codecs[stream], packet));
        av_packet_unref(packet);
        Take(codecs[stream], input->streams[stream], frame, decoded);
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        // A null packet starts the flush. Without it, frames the decoder still holds back would be
        // missing from the end.
        avcodec_send_packet(codecs[i], nullptr);
        Take(codecs[i], input->streams[i], frame, decoded);
        avcodec_free_context(&codecs[i]);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&input);
    return decoded;
}

// What ffprobe says of the file: its "name=value" lines.
std::multiset<std::string> Probe(const std::filesystem::path& path) {
    // A multiset keeps repeated lines, so a count of 1 shows there is exactly one such stream, not
    // just at least one.
    std::multiset<std::string> lines;
    const std::string command =
        std::string(PELVORIN_FFPROBE) +
        " -v error -show_entries stream=codec_name,sample_rate,channels:format=duration"
        " -of default=noprint_wrappers=1 '" +
        path.string() + "'";
    FILE* output = popen(command.c_str(), "r");
    if (!output) return lines;
    char line[256];
    while (std::fgets(line, sizeof line, output)) {
        std::string text = line;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        lines.insert(text);
    }
    // pclose waits for ffprobe and gives its exit status, so a file it rejects fails here even if
    // it printed something.
    EXPECT_EQ(0, pclose(output)) << command;
    return lines;
}

struct VideoWriterTest : RecordingTest {
    VideoWriterTest() : RecordingTest(".webm") {}
};

TEST_F(VideoWriterTest, AGameComesBackAsShownWithItsBeepAtItsTime) {
    const Screen scene = SceneScreen(), title = TitleScreen();
    Screen touched = title;
    // One pixel differs by one palette step, the smallest change that can tell this picture from
    // the title.
    touched.At(100, 100) = static_cast<std::uint8_t>(touched.At(100, 100) + 1);
    {
        // The writer lives only in this block, so it is gone before Probe and Decode open the
        // file.
        std::string error;
        std::optional<VideoWriter> writer = VideoWriter::Open(file.string(), &error);
        ASSERT_TRUE(writer) << error;
        ASSERT_TRUE(writer->AddFrame(scene.View(), 0));
        ASSERT_TRUE(writer->AddFrame(title.View(), 0.2));
        // 0.2 × 35 is 7 and 0.201 × 35 is 7.035, so both frames fall on beat 7 and the later
        // replaces the earlier.
        ASSERT_TRUE(writer->AddFrame(touched.View(), 0.201));  // on the same beat: this one is shown
        ASSERT_TRUE(writer->AddFrame(scene.View(), 0.4));
        ASSERT_TRUE(writer->AddFrame(scene.View(), 0.45));  // nothing new
        ASSERT_TRUE(writer->AddBeep(0.5));
        // The first beep lasts until 0.75. Were this one queued or mixed in, sound after 0.76
        // would break the silence check below.
        ASSERT_TRUE(writer->AddBeep(0.6));  // while the first sounds: not heard
        ASSERT_TRUE(writer->Finish(1.0, &error)) << error;
    }

    const std::multiset<std::string> probed = Probe(file);
    EXPECT_EQ(1u, probed.count("codec_name=vp9")) << ::testing::PrintToString(probed);
    EXPECT_EQ(1u, probed.count("codec_name=opus")) << ::testing::PrintToString(probed);
    EXPECT_EQ(1u, probed.count("sample_rate=48000")) << ::testing::PrintToString(probed);
    EXPECT_EQ(1u, probed.count("channels=1")) << ::testing::PrintToString(probed);
    double duration = 0;
    for (const std::string& line : probed)
        if (line.starts_with("duration=")) duration = std::stod(line.substr(9));
    EXPECT_NEAR(1.0, duration, 0.03);

    const DecodedVideo decoded = Decode(file);
    // Each on its beat of 35 a second; the scene again on the last one, so the video lasts.
    const double beat = 1.0 / 35;
    // The repeated frame at 0.45 has no entry. Finishing at 1.0 makes 35 beats, 0 to 34, hence the
    // closing picture at 34/35, about 0.971.
    const std::pair<double, const Screen*> expected[] = {
        {0, &scene}, {7 * beat, &touched}, {14 * beat, &scene}, {34 * beat, &scene}};
    ASSERT_EQ(std::size(expected), decoded.pictures.size());
    for (std::size_t i = 0; i < decoded.pictures.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        EXPECT_NEAR(expected[i].first, decoded.pictures[i].seconds, 0.001);
        EXPECT_TRUE(ShownRgb(expected[i].second->View()) == decoded.pictures[i].rgb);
    }

    // The beep from 0.5 to 0.75 seconds, a square wave of 6000 in 32768; nothing around it.
    double loud = 0, quiet = 0;
    int loudCount = 0;
    for (const auto& [seconds, value] : decoded.samples) {
        // Lossy sound coding blurs the edges of the beep, so 10 milliseconds on either side of its
        // start and end count neither as loud nor as quiet.
        if (seconds >= 0.51 && seconds < 0.74) {
            loud += value * value;
            ++loudCount;
        } else if (seconds < 0.49 || seconds >= 0.76) {
            quiet = std::max<double>(quiet, std::abs(value));
        }
    }
    ASSERT_GT(loudCount, 0);
    // The root mean square of a square wave equals its height, about 0.183 here, whatever its sign
    // or phase at each sample.
    EXPECT_NEAR(6000.0 / 32768, std::sqrt(loud / loudCount), 0.03);
    EXPECT_LT(quiet, 0.005);
    ASSERT_FALSE(decoded.samples.empty());
    EXPECT_NEAR(1.0, decoded.samples.back().first, 0.021);
}

TEST_F(VideoWriterTest, WhatCannotBeWrittenSaysWhy) {
    std::string error;
    EXPECT_FALSE(VideoWriter::Open((file / "no-such-folder" / "x.webm").string(), &error));
    EXPECT_NE(std::string::npos, error.find("no-such-folder")) << error;

    std::optional<VideoWriter> writer = VideoWriter::Open(file.string(), &error);
    ASSERT_TRUE(writer) << error;
    // An empty frame is accepted without error but gives no picture; the failure only shows at
    // Finish.
    ASSERT_TRUE(writer->AddFrame(Frame{}, 0));
    EXPECT_FALSE(writer->Finish(1, &error));
    EXPECT_EQ("no picture to write", error);
    // A Finish that failed still uses up the writer, so the second call gives a different message.
    EXPECT_FALSE(writer->Finish(1, &error));
    EXPECT_EQ("the video is finished already", error);

    {
        // Given up before it is finished: its file is closed as it stands.
        std::optional<VideoWriter> givenUp = VideoWriter::Open(file.string(), &error);
        ASSERT_TRUE(givenUp) << error;
        ASSERT_TRUE(givenUp->AddFrame(SceneScreen().View(), 0));
    }
}

}  // namespace
}  // namespace pelvorin
