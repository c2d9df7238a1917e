// The video of a game, read back in each kind: what ffprobe makes of the file, a picture on every
// beat, decoded to the screen's exact colours (the lossless kind) or close to them (the 4:2:0
// kinds, whose conversion is exact for blocks of one colour), and the beep where it sounded with
// silence around it. And what is refused: anything but a regular file, any other extension.
#include "snapshot/video_writer.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/share_screens.hpp"

namespace pelvorin {
namespace {

struct DecodedVideo {
    struct Picture {
        double seconds = 0;
        int format = -1;
        std::vector<std::uint8_t> rgb;        // planar RGB: red, green, blue for each pixel
        std::vector<std::uint8_t> planes[3];  // 4:2:0: luma, blue and red difference
    };
    std::vector<Picture> pictures;
    // Each sample's time and value, -1 to 1.
    std::vector<std::pair<double, float>> samples;
};

void Take(AVCodecContext* codec, const AVStream* stream, AVFrame* frame, DecodedVideo& decoded) {
    while (avcodec_receive_frame(codec, frame) == 0) {
        const double seconds = frame->best_effort_timestamp * av_q2d(stream->time_base);
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            DecodedVideo::Picture picture{seconds, frame->format, {}, {}};
            if (frame->format == AV_PIX_FMT_GBRP) {
                for (int y = 0; y < frame->height; ++y)
                    for (int x = 0; x < frame->width; ++x)
                        for (const int plane : {2, 0, 1})  // red, green, blue
                            picture.rgb.push_back(
                                frame->data[plane]
                                           [static_cast<std::ptrdiff_t>(y) * frame->linesize[plane] + x]);
            } else if (frame->format == AV_PIX_FMT_YUV420P) {
                for (int plane = 0; plane < 3; ++plane) {
                    const int width = plane ? frame->width / 2 : frame->width;
                    const int height = plane ? frame->height / 2 : frame->height;
                    for (int y = 0; y < height; ++y) {
                        const std::uint8_t* row =
                            frame->data[plane] + static_cast<std::ptrdiff_t>(y) * frame->linesize[plane];
                        picture.planes[plane].insert(picture.planes[plane].end(), row, row + width);
                    }
                }
            } else {
                ADD_FAILURE() << "pixel format " << frame->format;
            }
            decoded.pictures.push_back(std::move(picture));
        } else {
            for (int i = 0; i < frame->nb_samples; ++i) {
                float value = 0;
                switch (frame->format) {
                    case AV_SAMPLE_FMT_FLTP:
                    case AV_SAMPLE_FMT_FLT:
                        value = reinterpret_cast<const float*>(frame->data[0])[i];
                        break;
                    case AV_SAMPLE_FMT_S16:
                    case AV_SAMPLE_FMT_S16P:
                        value = reinterpret_cast<const std::int16_t*>(frame->data[0])[i] / 32768.0f;
                        break;
                    default:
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
    std::multiset<std::string> lines;
    const std::string command =
        std::string(PELVORIN_FFPROBE) +
        " -v error -show_entries stream=codec_name,profile,pix_fmt,width,height,r_frame_rate,avg_frame_rate,"
        "sample_rate,channels:format=format_name,duration"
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
    EXPECT_EQ(0, pclose(output)) << command;
    return lines;
}

// The picture at the clip's scale: the screen as shown, each pixel a block of scale x scale.
std::vector<std::uint8_t> ScaledRgb(const Frame& frame, int scale) {
    const std::vector<std::uint8_t> shown = ShownRgb(frame);
    std::vector<std::uint8_t> scaled;
    for (int y = 0; y < sharedHeight * scale; ++y)
        for (int x = 0; x < sharedWidth * scale; ++x) {
            const std::uint8_t* pixel =
                &shown[(static_cast<std::size_t>(y / scale) * sharedWidth + x / scale) * 3];
            scaled.insert(scaled.end(), pixel, pixel + 3);
        }
    return scaled;
}

// The frame as our conversion gives it, in the three planes of a 4:2:0 picture at `scale`.
std::vector<std::uint8_t> Planes(const Frame& frame, int scale, std::vector<std::uint8_t> (&planes)[3]) {
    SharedPicture picture;
    EXPECT_TRUE(StretchFrame(frame, picture));
    const int width = sharedWidth * scale, height = sharedHeight * scale;
    planes[0].assign(static_cast<std::size_t>(width) * height, 0);
    planes[1].assign(static_cast<std::size_t>(width / 2) * (height / 2), 0);
    planes[2].assign(planes[1].size(), 0);
    std::uint8_t* const data[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    const int strides[3] = {width, width / 2, width / 2};
    ToYuv420(picture, scale, data, strides);
    return planes[0];
}

// The peak signal-to-noise ratio of one plane against another, in decibels.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    double squares = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
    if (squares == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

struct Kind {
    ClipFormat format;
    int scale;
    const char* extension;
    const char* videoCodec;
    const char* profile;
    const char* pixels;
    const char* audioCodec;
    const char* container;
};

const Kind kinds[] = {
    {ClipFormat::Matroska, 1, ".mkv", "vp9", "Profile 1", "gbrp", "opus", "matroska,webm"},
    {ClipFormat::WebM, 2, ".webm", "vp9", "Profile 0", "yuv420p", "opus", "matroska,webm"},
    {ClipFormat::Mp4, 2, ".mp4", "h264", "High", "yuv420p", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
    {ClipFormat::Mp4, 1, ".mp4", "h264", "High", "yuv420p", "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
};

struct VideoWriterTest : RecordingTest, ::testing::WithParamInterface<Kind> {
    VideoWriterTest() : RecordingTest(GetParam().extension) {}
    VideoWriter::Settings Settings() const { return {GetParam().format, GetParam().scale}; }
};

TEST_P(VideoWriterTest, AGameComesBackAsShownOnEveryBeatWithItsBeepAtItsTime) {
    const Kind& kind = GetParam();
    const Screen scene = SceneScreen(), title = TitleScreen();
    Screen touched = title;
    touched.At(100, 100) = static_cast<std::uint8_t>(touched.At(100, 100) + 1);
    {
        std::string error;
        std::optional<VideoWriter> writer = VideoWriter::Open(file.string(), Settings(), &error);
        ASSERT_TRUE(writer) << error;
        writer->Describe("a comment for the file");
        ASSERT_TRUE(writer->AddFrame(scene.View(), 0));
        ASSERT_TRUE(writer->AddFrame(title.View(), 0.2));
        ASSERT_TRUE(writer->AddFrame(touched.View(), 0.201));  // on the same beat: this one is shown
        ASSERT_TRUE(writer->AddFrame(scene.View(), 0.4));
        ASSERT_TRUE(writer->AddFrame(scene.View(), 0.45));  // nothing new
        ASSERT_TRUE(writer->AddBeep(0.5));
        ASSERT_TRUE(writer->AddBeep(0.6));  // while the first sounds: not heard
        ASSERT_TRUE(writer->Finish(1.0, &error)) << error;
        EXPECT_EQ(std::filesystem::file_size(file), writer->Bytes());
    }

    const std::multiset<std::string> probed = Probe(file);
    const std::string width = std::to_string(640 * kind.scale), height = std::to_string(480 * kind.scale);
    for (const std::string& line : std::vector<std::string>{
             "codec_name=" + std::string(kind.videoCodec), "profile=" + std::string(kind.profile),
             "pix_fmt=" + std::string(kind.pixels), "codec_name=" + std::string(kind.audioCodec),
             "width=" + width, "height=" + height, "sample_rate=48000", "channels=1",
             "format_name=" + std::string(kind.container)})
        EXPECT_EQ(1u, probed.count(line)) << line << " in " << ::testing::PrintToString(probed);
    // A constant frame rate: the same 35 a second on average as at every frame.
    EXPECT_EQ(1u, probed.count("r_frame_rate=35/1")) << ::testing::PrintToString(probed);
    EXPECT_EQ(1u, probed.count("avg_frame_rate=35/1")) << ::testing::PrintToString(probed);
    double duration = 0;
    for (const std::string& line : probed)
        if (line.starts_with("duration=")) duration = std::stod(line.substr(9));
    EXPECT_NEAR(1.0, duration, 0.03);

    const DecodedVideo decoded = Decode(file);
    // Each from its beat of 35 a second, and on every beat after it until the next: 35 in all.
    const double beat = 1.0 / 35;
    ASSERT_EQ(35u, decoded.pictures.size());
    for (std::size_t i = 0; i < decoded.pictures.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const DecodedVideo::Picture& picture = decoded.pictures[i];
        EXPECT_NEAR(static_cast<double>(i) * beat, picture.seconds, 0.001);
        const Screen& expected = i < 7 ? scene : i < 14 ? touched : scene;
        if (kind.format == ClipFormat::Matroska) {
            EXPECT_TRUE(ScaledRgb(expected.View(), kind.scale) == picture.rgb);
            continue;
        }
        std::vector<std::uint8_t> planes[3];
        Planes(expected.View(), kind.scale, planes);
        // The last picture at 40 dB at least, the scene before it settling there; the test's
        // title, a pattern of 256 colours changing at every pixel (nothing the game shows), needs
        // far more bits than a screen.
        const double least = i + 1 == decoded.pictures.size() ? 40 : &expected == &scene ? 35 : 25;
        for (int plane = 0; plane < 3; ++plane)
            EXPECT_GT(Psnr(planes[plane], picture.planes[plane]), least) << "plane " << plane;
    }

    // The beep from 0.5 to 0.75 seconds, a square wave of 6000 in 32768; nothing around it.
    double loud = 0, quiet = 0;
    int loudCount = 0;
    for (const auto& [seconds, value] : decoded.samples) {
        if (seconds >= 0.51 && seconds < 0.74) {
            loud += value * value;
            ++loudCount;
        } else if (seconds < 0.49 || seconds >= 0.76) {
            quiet = std::max<double>(quiet, std::abs(value));
        }
    }
    ASSERT_GT(loudCount, 0);
    EXPECT_NEAR(6000.0 / 32768, std::sqrt(loud / loudCount), 0.03);
    EXPECT_LT(quiet, 0.01);
    ASSERT_FALSE(decoded.samples.empty());
    EXPECT_NEAR(1.0, decoded.samples.back().first, 0.03);
}

// The same clip kept in memory is a whole file too: an MP4's index (moov) comes before its
// pictures (mdat), moved there by the muxer's second pass over the very bytes written.
TEST_P(VideoWriterTest, AClipInMemoryIsAWholeFile) {
    std::vector<std::uint8_t> memory;
    std::string error;
    std::optional<VideoWriter> writer = VideoWriter::Open(memory, Settings(), &error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(writer->AddFrame(SceneScreen().View(), 0));
    ASSERT_TRUE(writer->Finish(0.5, &error)) << error;
    EXPECT_EQ(memory.size(), writer->Bytes());
    const std::string bytes(memory.begin(), memory.end());
    if (GetParam().format == ClipFormat::Mp4) {
        EXPECT_EQ("ftyp", bytes.substr(4, 4));
        ASSERT_NE(std::string::npos, bytes.find("moov"));
        ASSERT_NE(std::string::npos, bytes.find("mdat"));
        EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
    } else {
        EXPECT_EQ("\x1a\x45\xdf\xa3", bytes.substr(0, 4));
    }
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(18u, Decode(file).pictures.size());
}

INSTANTIATE_TEST_SUITE_P(Kinds, VideoWriterTest, ::testing::ValuesIn(kinds), [](const auto& tested) {
    return std::string(tested.param.extension + 1) + "_scale" + std::to_string(tested.param.scale);
});

TEST(ClipFormat, TheExtensionPicksTheKind) {
    const std::pair<const char*, std::optional<ClipFormat>> cases[] = {
        {"game.mp4", ClipFormat::Mp4},   {"GAME.MP4", ClipFormat::Mp4},  {"a/b.webm", ClipFormat::WebM},
        {"x.mkv", ClipFormat::Matroska}, {"x.avi", std::nullopt},        {"x.mov", std::nullopt},
        {"mp4", std::nullopt},           {"folder.mp4/x", std::nullopt}, {"x.mp4.", std::nullopt},
        {"pipe:1", std::nullopt},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(format, ClipFormatOf(path)) << path;
}

// Our 4:2:0: BT.709's levels in the limited range; a block of one colour keeps it exactly, and a
// block of several colours gets their mean.
TEST(ToYuv420, BlocksOfOneColourKeepIt) {
    Screen scene = SceneScreen();
    for (int colour = 0; colour < 16; ++colour) scene.palette[colour] = {0, 0, 0};
    scene.palette[1] = {63, 63, 63};  // white
    scene.palette[2] = {63, 0, 0};    // red
    scene.palette[3] = {0, 0, 63};    // blue
    scene.palette[4] = {32, 32, 32};  // a grey
    for (auto& pixel : scene.pixels) pixel = 0;
    const auto paint = [&](int x, int y, int colour) { scene.At(x, y) = static_cast<std::uint8_t>(colour); };
    paint(0, 0, 1), paint(1, 0, 1), paint(0, 1, 1), paint(1, 1, 1);  // a white block
    paint(2, 0, 2), paint(3, 0, 2), paint(2, 1, 2), paint(3, 1, 2);  // a red one
    paint(4, 0, 4), paint(5, 0, 4), paint(4, 1, 4), paint(5, 1, 4);  // a grey one
    paint(6, 0, 2), paint(7, 0, 3), paint(6, 1, 2), paint(7, 1, 3);  // half red, half blue

    std::vector<std::uint8_t> planes[3];
    Planes(scene.View(), 1, planes);
    const auto at = [&](int plane, int x, int y) {
        return static_cast<int>(planes[plane][static_cast<std::size_t>(y) * (plane ? 320 : 640) + x]);
    };
    // Black, white, a grey: no colour at all; red's levels; the mean of red and blue.
    EXPECT_EQ((std::vector<int>{16, 128, 128}), (std::vector<int>{at(0, 8, 8), at(1, 4, 4), at(2, 4, 4)}));
    EXPECT_EQ((std::vector<int>{235, 128, 128}), (std::vector<int>{at(0, 0, 0), at(1, 0, 0), at(2, 0, 0)}));
    EXPECT_EQ((std::vector<int>{128, 128}), (std::vector<int>{at(1, 2, 0), at(2, 2, 0)}));
    EXPECT_EQ((std::vector<int>{63, 102, 240}), (std::vector<int>{at(0, 2, 0), at(1, 1, 0), at(2, 1, 0)}));
    EXPECT_EQ((std::vector<int>{63, 32}), (std::vector<int>{at(0, 6, 0), at(0, 7, 0)}));
    EXPECT_EQ((std::vector<int>{(102 + 240 + 1) / 2, (240 + 118 + 1) / 2}),
              (std::vector<int>{at(1, 3, 0), at(2, 3, 0)}));

    // Doubled, every pixel is a block of its own: its colour stands alone in the colour planes.
    std::vector<std::uint8_t> doubled[3];
    Planes(scene.View(), 2, doubled);
    EXPECT_EQ(1280u * 960, doubled[0].size());
    for (const int x : {0, 2, 6, 7})
        for (int plane = 1; plane < 3; ++plane) {
            SCOPED_TRACE("pixel " + std::to_string(x) + ", plane " + std::to_string(plane));
            const int colour = scene.At(x, 0);
            const int single = colour == 1   ? 128
                               : colour == 2 ? (plane == 1 ? 102 : 240)
                                             : (plane == 1 ? 240 : 118);
            EXPECT_EQ(single, doubled[plane][static_cast<std::size_t>(x)]);
        }
}

struct VideoRefusalTest : RecordingTest {
    VideoRefusalTest() : RecordingTest(".webm") {}
};

TEST_F(VideoRefusalTest, WhatCannotBeWrittenSaysWhy) {
    const VideoWriter::Settings settings;
    std::string error;
    EXPECT_FALSE(VideoWriter::Open((file / "no-such-folder" / "x.webm").string(), settings, &error));
    EXPECT_NE(std::string::npos, error.find("no-such-folder")) << error;
    // A name is a local file's, never a protocol's: there is no folder "http:" here.
    EXPECT_FALSE(VideoWriter::Open("http://127.0.0.1:9/x.webm", settings, &error));
    EXPECT_EQ("cannot write http://127.0.0.1:9/x.webm: No such file or directory", error);
    // Nothing but a regular file, refused at once: a FIFO with no reader, a device, a folder.
    ASSERT_EQ(0, mkfifo(file.c_str(), 0600));
    EXPECT_FALSE(VideoWriter::Open(file.string(), settings, &error));
    EXPECT_NE(std::string::npos, error.find("No such device or address")) << error;
    std::filesystem::remove(file);
    EXPECT_FALSE(VideoWriter::Open("/dev/null", settings, &error));
    EXPECT_EQ("cannot write /dev/null: a device, not a regular file", error);
    EXPECT_FALSE(VideoWriter::Open("/tmp", settings, &error));
    EXPECT_NE(std::string::npos, error.find("/tmp")) << error;
    VideoWriter::Settings badScale;
    badScale.scale = 3;
    EXPECT_FALSE(VideoWriter::Open(file.string(), badScale, &error));
    EXPECT_EQ("a video's scale is 1 or 2", error);

    std::optional<VideoWriter> writer = VideoWriter::Open(file.string(), settings, &error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(writer->AddFrame(Frame{}, 0));
    EXPECT_FALSE(writer->Finish(1, &error));
    EXPECT_EQ("no picture to write", error);
    EXPECT_FALSE(writer->Finish(1, &error));
    EXPECT_EQ("the video is finished already", error);

    {
        // Given up before it is finished: its file is closed as it stands.
        std::optional<VideoWriter> givenUp = VideoWriter::Open(file.string(), settings, &error);
        ASSERT_TRUE(givenUp) << error;
        ASSERT_TRUE(givenUp->AddFrame(SceneScreen().View(), 0));
    }
}

// A file that cannot grow: the writer fails with the system's reason, and what FFmpeg said on
// the way is told with it in our words, its bytes escaped.
TEST_F(VideoRefusalTest, AFailureTellsWhatFfmpegSaidEscaped) {
    std::string error;
    std::optional<VideoWriter> writer = VideoWriter::Open(file.string(), VideoWriter::Settings{}, &error);
    ASSERT_TRUE(writer) << error;
    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
    rlimit small = before;
    small.rlim_cur = 4096;
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    av_log(nullptr, AV_LOG_ERROR, "a word \x1b]0;title\x07 on the way\n");
    av_log(nullptr, AV_LOG_INFO, "a note nobody needs\n");
    const Screen title = TitleScreen(), scene = SceneScreen();
    for (int i = 0; i < 20; ++i) writer->AddFrame((i % 2 ? title : scene).View(), i * 0.1);
    const bool finished = writer->Finish(2.0, &error);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(finished);
    EXPECT_NE(std::string::npos, error.find("File too large")) << error;
    EXPECT_NE(std::string::npos, error.find("(FFmpeg: a word \\x1b]0;title\\x07 on the way")) << error;
    EXPECT_EQ(std::string::npos, error.find("a note")) << error;
    for (const char c : error) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << error;
}

}  // namespace
}  // namespace pelvorin
