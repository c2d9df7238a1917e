#include "snapshot/video_writer.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <utility>

#include "screen/codepage.hpp"
#include "snapshot/share_picture.hpp"

namespace pelvorin {

namespace {

std::string Reason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A keyframe at least this often, counted in pictures written, so a player can seek.
constexpr int picturesPerKeyframe = 350;
constexpr int beepSamples = static_cast<int>(VideoWriter::sampleRate * beepLength.count() / 1000);
// Threads for each encoder: enough to keep a clip's time down, few enough that the frames they
// hold in flight stay small on a machine of many cores.
constexpr int encoderThreads = 2;
// The name the muxer knows its output by. The file's own name never reaches FFmpeg; the MP4
// muxer asks for this one again for its second pass, and gets the same file back (OpenAgain).
constexpr const char* outputName = "pelvorin-clip";
constexpr int ioBufferBytes = 1 << 16;

// FFmpeg's messages, caught from every library and thread: errors only (its notes, the
// encoder's version say, are not the game's to show), kept for the writer to tell with the
// failure they come with.
std::mutex caughtMutex;
std::vector<std::string> caught;
constexpr std::size_t mostCaught = 4;

void CatchMessage(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR) return;
    char line[1024];
    int prefix = 0;  // without "[name @ 0x...]": the name is put in below, the address is no one's
    if (av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix) < 0) return;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty()) return;
    if (context) {
        const AVClass* type = *static_cast<AVClass* const*>(context);
        if (type && type->item_name) text = std::string(type->item_name(context)) + ": " + text;
    }
    const std::lock_guard lock(caughtMutex);
    if (caught.size() < mostCaught) caught.push_back(std::move(text));
}

// What FFmpeg said since the last time, as the end of a reason; empty where it said nothing.
std::string TakeCaught() {
    const std::lock_guard lock(caughtMutex);
    std::string said;
    for (const std::string& line : caught)
        said += (said.empty() ? " (FFmpeg: " : "; ") + Printable(line, 200);
    caught.clear();
    return said.empty() ? said : said + ")";
}

void CatchMessages() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(CatchMessage); });
    const std::lock_guard lock(caughtMutex);
    caught.clear();
}

// Where the clip's bytes go: a file descriptor of a regular file, or memory.
struct Output {
    int fd = -1;
    std::vector<std::uint8_t>* memory = nullptr;
    std::int64_t position = 0;
    std::int64_t size = 0;
    int error = 0;  // errno of the first write that failed

    ~Output() {
        if (fd >= 0) close(fd);
    }

    int Write(const std::uint8_t* data, int count) {
        if (memory) {
            const std::size_t end = static_cast<std::size_t>(position) + static_cast<std::size_t>(count);
            if (memory->size() < end) memory->resize(end);
            std::memcpy(memory->data() + position, data, static_cast<std::size_t>(count));
        } else {
            for (int done = 0; done < count;) {
                const ssize_t written =
                    pwrite(fd, data + done, static_cast<std::size_t>(count - done), position + done);
                if (written < 0 && errno == EINTR) continue;
                if (written <= 0) {
                    if (!error) error = written < 0 ? errno : ENOSPC;
                    return AVERROR(error);
                }
                done += static_cast<int>(written);
            }
        }
        position += count;
        size = std::max(size, position);
        return count;
    }

    int Read(std::int64_t at, std::uint8_t* data, int count) const {
        if (at >= size) return AVERROR_EOF;
        count = static_cast<int>(std::min<std::int64_t>(count, size - at));
        if (memory) {
            std::memcpy(data, memory->data() + at, static_cast<std::size_t>(count));
            return count;
        }
        for (;;) {
            const ssize_t read = pread(fd, data, static_cast<std::size_t>(count), at);
            if (read < 0 && errno == EINTR) continue;
            if (read < 0) return AVERROR(errno);
            return read == 0 ? AVERROR_EOF : static_cast<int>(read);
        }
    }

    // A seek as AVIO asks for it: the new position, or the size for AVSEEK_SIZE.
    std::int64_t Seek(std::int64_t& at, std::int64_t offset, int whence) const {
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET:
                break;
            case SEEK_CUR:
                offset += at;
                break;
            case SEEK_END:
                offset += size;
                break;
            case AVSEEK_SIZE:
                return size;
            default:
                return AVERROR(EINVAL);
        }
        if (offset < 0) return AVERROR(EINVAL);
        at = offset;
        return at;
    }
};

// The AVIO callbacks' buffer type for writing lost its const in later FFmpeg versions.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const std::uint8_t*;
#else
using WrittenBytes = std::uint8_t*;
#endif

int WriteOutput(void* opaque, WrittenBytes data, int count) {
    return static_cast<Output*>(opaque)->Write(data, count);
}
std::int64_t SeekOutput(void* opaque, std::int64_t offset, int whence) {
    auto* output = static_cast<Output*>(opaque);
    return output->Seek(output->position, offset, whence);
}

// The same file read again from the start, for the MP4 muxer's second pass.
struct Reading {
    const Output* output = nullptr;
    std::int64_t position = 0;
};
int ReadAgain(void* opaque, std::uint8_t* data, int count) {
    auto* reading = static_cast<Reading*>(opaque);
    const int read = reading->output->Read(reading->position, data, count);
    if (read > 0) reading->position += read;
    return read;
}
std::int64_t SeekAgain(void* opaque, std::int64_t offset, int whence) {
    auto* reading = static_cast<Reading*>(opaque);
    return reading->output->Seek(reading->position, offset, whence);
}

AVIOContext* NewContext(void* opaque, bool writing) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferBytes));
    if (!buffer) return nullptr;
    AVIOContext* context =
        writing ? avio_alloc_context(buffer, ioBufferBytes, 1, opaque, nullptr, WriteOutput, SeekOutput)
                : avio_alloc_context(buffer, ioBufferBytes, 0, opaque, ReadAgain, nullptr, SeekAgain);
    if (!context) av_free(buffer);
    return context;
}

void FreeContext(AVIOContext*& context) {
    if (!context) return;
    av_freep(&context->buffer);
    avio_context_free(&context);
}

// A muxer that opens anything itself gets only our own output, for reading, by its own name.
int OpenAgain(AVFormatContext* format, AVIOContext** context, const char* url, int flags, AVDictionary**) {
    auto* output = static_cast<const Output*>(format->opaque);
    if (!output || !url || std::strcmp(url, outputName) != 0 || (flags & AVIO_FLAG_WRITE)) {
        av_log(format, AV_LOG_ERROR, "asked to open another file\n");
        return AVERROR(EPERM);
    }
    auto* reading = new (std::nothrow) Reading{output, 0};
    if (!reading) return AVERROR(ENOMEM);
    *context = NewContext(reading, false);
    if (!*context) {
        delete reading;
        return AVERROR(ENOMEM);
    }
    return 0;
}

void CloseAgainContext(AVIOContext* context) {
    if (!context) return;
    delete static_cast<Reading*>(context->opaque);
    FreeContext(context);
}
#if LIBAVFORMAT_VERSION_MAJOR >= 60
int CloseAgain(AVFormatContext*, AVIOContext* context) {
    CloseAgainContext(context);
    return 0;
}
#else
void CloseAgain(AVFormatContext*, AVIOContext* context) {
    CloseAgainContext(context);
}
#endif

// What a local file's name is opened as: a regular file made or emptied, never a FIFO, a
// socket or a device (opened without blocking, so that a FIFO with no reader is refused at
// once rather than waited on).
int OpenLocalFile(const std::string& path, bool reading, std::string& why) {
    const int fd =
        open(path.c_str(), (reading ? O_RDWR : O_WRONLY) | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        why = S_ISFIFO(status.st_mode)   ? "a FIFO, not a regular file"
              : S_ISSOCK(status.st_mode) ? "a socket, not a regular file"
              : S_ISDIR(status.st_mode)  ? "a folder, not a regular file"
                                         : "a device, not a regular file";
    } else if (ftruncate(fd, 0) != 0) {
        why = std::strerror(errno);
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

// BT.709 in the limited range, in 16-bit fixed point; the rows of the colour planes add up to
// zero so that a grey has no colour at all.
constexpr int lumaRed = 11966, lumaGreen = 40254, lumaBlue = 4064;
constexpr int blueRed = -6596, blueGreen = -22189, blueBlue = 28785;
constexpr int redRed = 28785, redGreen = -26145, redBlue = -2640;

struct Levels {
    std::uint8_t y[256], u[256], v[256];
};

void LevelsOf(const SharedPicture& picture, Levels& levels) {
    for (int i = 0; i <= picture.highestIndex; ++i) {
        const int r = picture.Red(i), g = picture.Green(i), b = picture.Blue(i);
        levels.y[i] = static_cast<std::uint8_t>(
            ((16 << 16) + lumaRed * r + lumaGreen * g + lumaBlue * b + (1 << 15)) >> 16);
        levels.u[i] = static_cast<std::uint8_t>(
            ((128 << 16) + blueRed * r + blueGreen * g + blueBlue * b + (1 << 15)) >> 16);
        levels.v[i] = static_cast<std::uint8_t>(
            ((128 << 16) + redRed * r + redGreen * g + redBlue * b + (1 << 15)) >> 16);
    }
}

}  // namespace

std::optional<ClipFormat> ClipFormatOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    std::string extension(path.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == "mp4") return ClipFormat::Mp4;
    if (extension == "webm") return ClipFormat::WebM;
    if (extension == "mkv") return ClipFormat::Matroska;
    return std::nullopt;
}

void ToYuv420(const SharedPicture& picture, int scale, std::uint8_t* const planes[3], const int strides[3]) {
    Levels levels;
    LevelsOf(picture, levels);
    const std::uint8_t* pixels = picture.pixels.data();
    if (scale == 2) {
        // Every pixel a 2 x 2 block: its luma four times, its colour once.
        for (int y = 0; y < sharedHeight; ++y) {
            const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * sharedWidth;
            std::uint8_t* luma = planes[0] + static_cast<std::ptrdiff_t>(2 * y) * strides[0];
            std::uint8_t* blue = planes[1] + static_cast<std::ptrdiff_t>(y) * strides[1];
            std::uint8_t* red = planes[2] + static_cast<std::ptrdiff_t>(y) * strides[2];
            for (int x = 0; x < sharedWidth; ++x) {
                luma[2 * x] = luma[2 * x + 1] = levels.y[in[x]];
                blue[x] = levels.u[in[x]];
                red[x] = levels.v[in[x]];
            }
            std::memcpy(luma + strides[0], luma, 2 * sharedWidth);
        }
        return;
    }
    for (int y = 0; y < sharedHeight; ++y) {
        const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * sharedWidth;
        std::uint8_t* luma = planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0];
        for (int x = 0; x < sharedWidth; ++x) luma[x] = levels.y[in[x]];
    }
    for (int y = 0; y < sharedHeight / 2; ++y) {
        const std::uint8_t* top = pixels + static_cast<std::size_t>(2 * y) * sharedWidth;
        const std::uint8_t* bottom = top + sharedWidth;
        std::uint8_t* blue = planes[1] + static_cast<std::ptrdiff_t>(y) * strides[1];
        std::uint8_t* red = planes[2] + static_cast<std::ptrdiff_t>(y) * strides[2];
        for (int x = 0; x < sharedWidth / 2; ++x) {
            const int a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            if (a == b && a == c && a == d) {
                blue[x] = levels.u[a];
                red[x] = levels.v[a];
                continue;
            }
            int r = 0, g = 0, bl = 0;
            for (const int index : {a, b, c, d}) {
                r += picture.Red(index);
                g += picture.Green(index);
                bl += picture.Blue(index);
            }
            blue[x] = static_cast<std::uint8_t>(
                ((128 << 18) + blueRed * r + blueGreen * g + blueBlue * bl + (1 << 17)) >> 18);
            red[x] = static_cast<std::uint8_t>(
                ((128 << 18) + redRed * r + redGreen * g + redBlue * bl + (1 << 17)) >> 18);
        }
    }
}

struct VideoWriter::State {
    Output output;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    Settings settings;
    bool open = false;           // not finished yet
    bool headerWritten = false;  // written with the first picture, after Describe
    std::string comment;
    std::string failure;  // the first thing that could not be written

    double latest = 0;  // the latest time given
    bool timed = false;
    SharedPicture pending;  // the latest picture, written once its beat has passed
    bool pendingAny = false;
    long long pendingBeat = 0;
    SharedPicture written;  // the picture last written, which `picture` holds
    bool writtenAny = false;
    long long writtenBeat = -1;
    SharedPicture incoming;
    long long samplesWritten = 0;
    long long soundShift = 0;            // samples added to the sound's timestamps (see Start)
    long long beepStart = -beepSamples;  // the sample the last beep heard starts at

    ~State() {
        if (format) FreeContext(format->pb);
        avformat_free_context(format);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
    }

    int Width() const { return sharedWidth * settings.scale; }
    int Height() const { return sharedHeight * settings.scale; }

    bool Fail(const std::string& what, int code) {
        if (failure.empty()) failure = what + ": " + Reason(code) + TakeCaught();
        return false;
    }

    // The time given, never before the latest one.
    double Latest(double seconds) {
        latest = timed ? std::max(latest, seconds) : seconds;
        timed = true;
        return latest;
    }

    bool WriteHeader() {
        if (headerWritten) return true;
        if (!failure.empty()) return false;
        if (!comment.empty()) av_dict_set(&format->metadata, "comment", comment.c_str(), 0);
        AVDictionary* options = nullptr;
        // The index before the pictures, so that a player starts at once, even over a network:
        // the muxer's second pass reads the file back through OpenAgain.
        if (settings.format == ClipFormat::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
        const int result = avformat_write_header(format, &options);
        av_dict_free(&options);
        if (result < 0) return Fail("cannot write the video", result);
        headerWritten = true;
        return true;
    }

    // The frame (none to drain the encoder) through the codec into the file.
    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        int result = avcodec_send_frame(codec, frame);
        if (result < 0) return Fail(std::string("cannot encode with ") + codec->codec->name, result);
        for (;;) {
            result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
            if (result < 0) return Fail(std::string("cannot encode with ") + codec->codec->name, result);
            if (codec == audio) {
                packet->pts += soundShift;
                packet->dts += soundShift;
            } else {
                packet->duration = 1;  // every picture stands one beat: the frame rate is constant
            }
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            result = av_interleaved_write_frame(format, packet);
            if (result < 0) return Fail("cannot write the video", result);
        }
    }

    // The picture into `picture`: planar RGB (green, blue, red) for the lossless kind, 4:2:0
    // for the others; at the clip's scale, each pixel a whole block.
    bool Convert(const SharedPicture& shown) {
        const int result = av_frame_make_writable(picture);
        if (result < 0) return Fail("cannot encode the video", result);
        if (settings.format != ClipFormat::Matroska) {
            ToYuv420(shown, settings.scale, picture->data, picture->linesize);
            return true;
        }
        const int scale = settings.scale;
        for (int y = 0; y < Height(); ++y) {
            const std::uint8_t* in = shown.pixels.data() + static_cast<std::size_t>(y / scale) * sharedWidth;
            std::uint8_t* green = picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0];
            std::uint8_t* blue = picture->data[1] + static_cast<std::ptrdiff_t>(y) * picture->linesize[1];
            std::uint8_t* red = picture->data[2] + static_cast<std::ptrdiff_t>(y) * picture->linesize[2];
            for (int x = 0; x < Width(); ++x) {
                const int index = in[x / scale];
                green[x] = shown.Green(index);
                blue[x] = shown.Blue(index);
                red[x] = shown.Red(index);
            }
        }
        return true;
    }

    // The picture last written again on every beat up to `beat`, not counting it.
    bool HoldUntil(long long beat) {
        while (writtenBeat + 1 < beat) {
            picture->pts = ++writtenBeat;
            if (!Encode(video, videoStream, picture)) return false;
        }
        return true;
    }

    // The pending picture written, unless it looks as the last one written does; the first from
    // the clip's start.
    bool WritePending() {
        if (!pendingAny) return true;
        pendingAny = false;
        if (writtenAny && SameColours(pending, written)) return true;
        const long long beat = writtenAny ? pendingBeat : 0;
        if (!HoldUntil(beat) || !Convert(pending)) return false;
        picture->pts = writtenBeat = beat;
        if (!Encode(video, videoStream, picture)) return false;
        std::swap(written, pending);
        writtenAny = true;
        return true;
    }

    void PutSample(int i, int value) {
        if (sound->format == AV_SAMPLE_FMT_S16 || sound->format == AV_SAMPLE_FMT_S16P)
            reinterpret_cast<std::int16_t*>(sound->data[0])[i] = static_cast<std::int16_t>(value);
        else
            reinterpret_cast<float*>(sound->data[0])[i] = static_cast<float>(value) / 32768.0f;
    }

    // The sound up to sample `end`: whole frames of the encoder, and the last part of one too
    // where `ending`.
    bool SoundUntil(long long end, bool ending) {
        while (samplesWritten < end) {
            const long long count = std::min<long long>(audio->frame_size, end - samplesWritten);
            if (count < audio->frame_size && !ending) return true;
            const int result = av_frame_make_writable(sound);
            if (result < 0) return Fail("cannot encode the sound", result);
            // A shorter last frame, where the encoder takes one; else silence to the frame's end.
            const bool shorter = audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
            sound->nb_samples = shorter ? static_cast<int>(count) : audio->frame_size;
            for (int i = 0; i < sound->nb_samples; ++i) {
                const long long n = samplesWritten + i - beepStart;
                int value = 0;
                if (i < count && n >= 0 && n < beepSamples) value = BeepSample(n, sampleRate);
                PutSample(i, value);
            }
            sound->pts = samplesWritten;
            if (!Encode(audio, audioStream, sound)) return false;
            samplesWritten += sound->nb_samples;
        }
        return true;
    }

    long long SampleOf(double seconds) const { return std::llround(seconds * sampleRate); }
    long long BeatOf(double seconds) const { return std::llround(seconds * settings.picturesPerSecond); }

    // The encoder's options for the kind of clip. The lossy ones are set so that a still screen
    // comes back at more than 40 dB of its colours (the game's flat colours and sharp edges),
    // and a minute of play stays well under 3 MB, made in a few seconds.
    AVDictionary* VideoOptions() const {
        AVDictionary* options = nullptr;
        switch (settings.format) {
            case ClipFormat::Mp4:
                // Tuned for the signal-to-noise ratio: the eye-pleasing tricks of the default
                // (psychovisual rate distortion, adaptive quantisation) blur the text's edges.
                av_dict_set(&options, "preset", "veryfast", 0);
                av_dict_set(&options, "tune", "psnr", 0);
                av_dict_set(&options, "crf", "20", 0);
                // Half the preset's look-ahead: each frame it holds is some megabytes.
                av_dict_set(&options, "rc-lookahead", "5", 0);
                break;
            case ClipFormat::WebM:
                // The real-time modes are many times faster than "good" here, and the screen
                // tuning keeps the flat colours and the text sharp. No frames held to look
                // ahead: each is megabytes, for little gain on a screen's pictures.
                av_dict_set(&options, "deadline", "realtime", 0);
                av_dict_set(&options, "cpu-used", "8", 0);
                av_dict_set(&options, "lag-in-frames", "0", 0);
                av_dict_set(&options, "crf", "32", 0);
                av_dict_set(&options, "b", "0", 0);
                av_dict_set(&options, "tune-content", "screen", 0);
                av_dict_set(&options, "row-mt", "1", 0);
                break;
            case ClipFormat::Matroska:
                av_dict_set(&options, "lossless", "1", 0);
                // Lossless leaves nothing to gain from a slower search but a smaller file.
                av_dict_set(&options, "deadline", "realtime", 0);
                av_dict_set(&options, "cpu-used", "8", 0);
                av_dict_set(&options, "lag-in-frames", "0", 0);
                av_dict_set(&options, "row-mt", "1", 0);
                break;
        }
        return options;
    }

    std::optional<std::string> Start() {
        CatchMessages();
        const bool mp4 = settings.format == ClipFormat::Mp4;
        const char* muxer = mp4 ? "mp4" : settings.format == ClipFormat::WebM ? "webm" : "matroska";
        int result = avformat_alloc_output_context2(&format, nullptr, muxer, outputName);
        if (result < 0 || !format) return "cannot make the video's file: " + Reason(result) + TakeCaught();
        format->opaque = &output;
        format->io_open = OpenAgain;
        format->io_close = CloseAgain;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->pb = NewContext(&output, true);
        if (!format->pb) return std::string("out of memory for the video");

        const char* videoName = mp4 ? "libx264" : "libvpx-vp9";
        const char* audioName = mp4 ? "aac" : "libopus";
        const AVCodec* videoCodec = avcodec_find_encoder_by_name(videoName);
        const AVCodec* audioCodec = avcodec_find_encoder_by_name(audioName);
        if (!videoCodec || !audioCodec)
            return std::string("this FFmpeg has no ") + videoName + " or no " + audioName + " encoder";
        videoStream = avformat_new_stream(format, nullptr);
        audioStream = avformat_new_stream(format, nullptr);
        video = avcodec_alloc_context3(videoCodec);
        audio = avcodec_alloc_context3(audioCodec);
        picture = av_frame_alloc();
        sound = av_frame_alloc();
        packet = av_packet_alloc();
        if (!videoStream || !audioStream || !video || !audio || !picture || !sound || !packet)
            return std::string("out of memory for the video");
        const bool globalHeader = format->oformat->flags & AVFMT_GLOBALHEADER;

        video->width = Width();
        video->height = Height();
        if (settings.format == ClipFormat::Matroska) {
            // Planar RGB (VP9 profile 1): the decoder gives back the very levels.
            video->pix_fmt = AV_PIX_FMT_GBRP;
            video->colorspace = AVCOL_SPC_RGB;
            video->color_range = AVCOL_RANGE_JPEG;
        } else {
            video->pix_fmt = AV_PIX_FMT_YUV420P;
            video->colorspace = AVCOL_SPC_BT709;
            video->color_primaries = AVCOL_PRI_BT709;
            video->color_trc = AVCOL_TRC_BT709;
            video->color_range = AVCOL_RANGE_MPEG;
            if (mp4) video->profile = FF_PROFILE_H264_HIGH;
        }
        video->time_base = {1, settings.picturesPerSecond};
        video->framerate = {settings.picturesPerSecond, 1};
        video->gop_size = picturesPerKeyframe;
        video->thread_count = encoderThreads;
        if (globalHeader) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = VideoOptions();
        result = avcodec_open2(video, videoCodec, &options);
        av_dict_free(&options);
        if (result < 0)
            return std::string("cannot start the ") + videoName + " encoder: " + Reason(result) +
                   TakeCaught();

        audio->sample_fmt = audioCodec->sample_fmts ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        for (const AVSampleFormat* offered = audioCodec->sample_fmts;
             offered && *offered != AV_SAMPLE_FMT_NONE; ++offered)
            if (*offered == AV_SAMPLE_FMT_S16) audio->sample_fmt = *offered;
        audio->sample_rate = sampleRate;
        av_channel_layout_default(&audio->ch_layout, 1);
        audio->bit_rate = mp4 ? 48000 : 32000;  // a square wave of one pitch needs little
        audio->time_base = {1, sampleRate};
        if (globalHeader) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        result = avcodec_open2(audio, audioCodec, nullptr);
        if (result < 0)
            return std::string("cannot start the ") + audioName + " encoder: " + Reason(result) +
                   TakeCaught();
            // The Opus encoder's first packet starts its look-ahead before zero; the track's codec
            // delay tells the player to take it out again. Older WebM muxers do not add that delay to
            // the packets' times themselves, and would instead move every stream later to keep the
            // times from going below zero, putting the pictures behind the sound: the delay is added
            // here for them.
#if LIBAVFORMAT_VERSION_INT <= AV_VERSION_INT(59, 30, 100)
        if (!mp4) soundShift = audio->initial_padding;
#endif

        for (auto [codec, stream] : {std::pair{video, videoStream}, std::pair{audio, audioStream}}) {
            result = avcodec_parameters_from_context(stream->codecpar, codec);
            if (result < 0) return "cannot describe the video's streams: " + Reason(result);
            stream->time_base = codec->time_base;
        }
        videoStream->avg_frame_rate = videoStream->r_frame_rate = video->framerate;

        picture->format = video->pix_fmt;
        picture->width = video->width;
        picture->height = video->height;
        sound->format = audio->sample_fmt;
        sound->sample_rate = audio->sample_rate;
        sound->nb_samples = audio->frame_size;
        result = av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
        if (result >= 0) result = av_frame_get_buffer(picture, 0);
        if (result >= 0) result = av_frame_get_buffer(sound, 0);
        if (result < 0) return "out of memory for the video: " + Reason(result);
        open = true;
        return std::nullopt;
    }
};

VideoWriter::VideoWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoWriter::VideoWriter(VideoWriter&&) noexcept = default;
VideoWriter& VideoWriter::operator=(VideoWriter&&) noexcept = default;
VideoWriter::~VideoWriter() = default;

namespace {

std::optional<VideoWriter::Settings> Checked(const VideoWriter::Settings& settings, std::string* error) {
    if (settings.scale != 1 && settings.scale != 2) {
        if (error) *error = "a video's scale is 1 or 2";
        return std::nullopt;
    }
    VideoWriter::Settings checked = settings;
    checked.picturesPerSecond = std::max(1, settings.picturesPerSecond);
    return checked;
}

}  // namespace

std::optional<VideoWriter> VideoWriter::Open(const std::string& path, const Settings& settings,
                                             std::string* error) {
    const std::optional<Settings> checked = Checked(settings, error);
    if (!checked) return std::nullopt;
    auto state = std::make_unique<State>();
    state->settings = *checked;
    std::string why;
    state->output.fd = OpenLocalFile(path, checked->format == ClipFormat::Mp4, why);
    if (state->output.fd < 0) {
        if (error) *error = "cannot write " + Printable(path, longestShownName) + ": " + why;
        return std::nullopt;
    }
    if (const auto failure = state->Start()) {
        if (error) *error = *failure;
        return std::nullopt;
    }
    return VideoWriter(std::move(state));
}

std::optional<VideoWriter> VideoWriter::Open(std::vector<std::uint8_t>& memory, const Settings& settings,
                                             std::string* error) {
    const std::optional<Settings> checked = Checked(settings, error);
    if (!checked) return std::nullopt;
    auto state = std::make_unique<State>();
    state->settings = *checked;
    memory.clear();
    state->output.memory = &memory;
    if (const auto failure = state->Start()) {
        if (error) *error = *failure;
        return std::nullopt;
    }
    return VideoWriter(std::move(state));
}

void VideoWriter::Describe(const std::string& comment) {
    state_->comment = comment;
}

std::uint64_t VideoWriter::Bytes() const {
    const State& s = *state_;
    // What the muxer holds in its buffer is counted too: it is on its way.
    std::int64_t held = 0;
    if (s.format && s.format->pb) held = s.format->pb->buf_ptr - s.format->pb->buffer;
    return static_cast<std::uint64_t>(std::max(s.output.size, s.output.position + held));
}

bool VideoWriter::AddFrame(const Frame& frame, double seconds) {
    State& s = *state_;
    if (!s.failure.empty() || !s.open || !s.WriteHeader()) return false;
    seconds = s.Latest(seconds);
    if (!s.SoundUntil(s.SampleOf(seconds), false)) return false;
    if (!StretchFrame(frame, s.incoming)) return true;
    if (s.pendingAny && SameColours(s.incoming, s.pending)) return true;
    // A beat already written is not written again: the picture waits for the next one.
    const long long beat = std::max(s.BeatOf(seconds), s.writtenBeat + 1);
    if (s.pendingAny && beat != s.pendingBeat && !s.WritePending()) return false;
    std::swap(s.pending, s.incoming);
    s.pendingAny = true;
    s.pendingBeat = beat;
    return true;
}

bool VideoWriter::Advance(double seconds) {
    State& s = *state_;
    if (!s.failure.empty() || !s.open || !s.WriteHeader()) return false;
    seconds = s.Latest(seconds);
    if (!s.SoundUntil(s.SampleOf(seconds), false)) return false;
    const long long beat = s.BeatOf(seconds);
    if (s.pendingAny && s.pendingBeat < beat && !s.WritePending()) return false;
    return !s.writtenAny || s.HoldUntil(beat);
}

bool VideoWriter::AddBeep(double seconds) {
    State& s = *state_;
    if (!s.failure.empty() || !s.open || !s.WriteHeader()) return false;
    const long long start = std::max(s.SampleOf(s.Latest(seconds)), s.samplesWritten);
    if (start < s.beepStart + beepSamples) return true;
    s.beepStart = start;
    return s.SoundUntil(start, false);
}

bool VideoWriter::Finish(double seconds, std::string* error) {
    State& s = *state_;
    if (!s.open) {
        if (error) *error = "the video is finished already";
        return false;
    }
    s.open = false;
    seconds = s.Latest(seconds);
    if (s.failure.empty() && !s.pendingAny && !s.writtenAny) s.failure = "no picture to write";
    // The last picture on every beat to the end, so the video lasts as long as the game.
    if (s.WriteHeader() && s.WritePending() && s.HoldUntil(std::max(s.BeatOf(seconds), s.writtenBeat + 1)) &&
        s.Encode(s.video, s.videoStream, nullptr) && s.SoundUntil(s.SampleOf(seconds), true) &&
        s.Encode(s.audio, s.audioStream, nullptr)) {
        const int result = av_write_trailer(s.format);
        if (result < 0) s.Fail("cannot write the video", result);
    }
    if (s.format->pb) avio_flush(s.format->pb);
    if (s.failure.empty() && s.output.error) s.Fail("cannot write the video", AVERROR(s.output.error));
    if (s.output.fd >= 0 && close(std::exchange(s.output.fd, -1)) != 0 && s.failure.empty())
        s.failure = std::string("cannot write the video: ") + std::strerror(errno);
    if (!s.failure.empty() && error) *error = s.failure;
    return s.failure.empty();
}

}  // namespace pelvorin
