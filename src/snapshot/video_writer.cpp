#include "snapshot/video_writer.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <utility>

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

}  // namespace

struct VideoWriter::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    std::string failure;  // the first thing that could not be written

    int picturesPerSecond = defaultPicturesPerSecond;
    double latest = 0;  // the latest time given
    bool timed = false;
    SharedPicture pending;  // the latest picture, written once its beat has passed
    bool pendingAny = false;
    long long pendingBeat = 0;
    SharedPicture written;  // the picture last written
    bool writtenAny = false;
    long long writtenBeat = -1;
    SharedPicture incoming;
    long long samplesWritten = 0;
    long long soundShift = 0;            // samples added to the sound's timestamps (see Start)
    long long beepStart = -beepSamples;  // the sample the last beep heard starts at

    ~State() {
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
    }

    bool Fail(const std::string& what, int code) {
        if (failure.empty()) failure = what + ": " + Reason(code);
        return false;
    }

    // The time given, never before the latest one.
    double Latest(double seconds) {
        latest = timed ? std::max(latest, seconds) : seconds;
        timed = true;
        return latest;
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
            } else if (packet->duration <= 0) {
                packet->duration = 1;  // a picture stays a beat at least: the last one until the end
            }
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            result = av_interleaved_write_frame(format, packet);
            if (result < 0) return Fail("cannot write the video", result);
        }
    }

    // The picture as the video's planes (green, blue, red) on the given beat.
    bool EncodePicture(const SharedPicture& shown, long long beat) {
        const int result = av_frame_make_writable(picture);
        if (result < 0) return Fail("cannot encode the video", result);
        for (int y = 0; y < sharedHeight; ++y) {
            const std::uint8_t* in = shown.pixels.data() + static_cast<std::size_t>(y) * sharedWidth;
            std::uint8_t* green = picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0];
            std::uint8_t* blue = picture->data[1] + static_cast<std::ptrdiff_t>(y) * picture->linesize[1];
            std::uint8_t* red = picture->data[2] + static_cast<std::ptrdiff_t>(y) * picture->linesize[2];
            for (int x = 0; x < sharedWidth; ++x) {
                green[x] = shown.Green(in[x]);
                blue[x] = shown.Blue(in[x]);
                red[x] = shown.Red(in[x]);
            }
        }
        picture->pts = beat;
        writtenBeat = beat;
        return Encode(video, videoStream, picture);
    }

    // The pending picture written, unless it looks as the last one written does.
    bool WritePending() {
        if (!pendingAny) return true;
        pendingAny = false;
        if (writtenAny && SameColours(pending, written)) return true;
        if (!EncodePicture(pending, pendingBeat)) return false;
        std::swap(written, pending);
        writtenAny = true;
        return true;
    }

    // The sound up to sample `end`: whole frames of the encoder, and the last part of one too
    // where `ending`.
    bool SoundUntil(long long end, bool ending) {
        while (samplesWritten < end) {
            const long long count = std::min<long long>(audio->frame_size, end - samplesWritten);
            if (count < audio->frame_size && !ending) return true;
            int result = av_frame_make_writable(sound);
            if (result < 0) return Fail("cannot encode the sound", result);
            // A shorter last frame, where the encoder takes one; else silence to the frame's end.
            const bool shorter = audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
            sound->nb_samples = shorter ? static_cast<int>(count) : audio->frame_size;
            auto* samples = reinterpret_cast<std::int16_t*>(sound->data[0]);
            for (int i = 0; i < sound->nb_samples; ++i) {
                const long long n = samplesWritten + i - beepStart;
                samples[i] = 0;
                if (i < count && n >= 0 && n < beepSamples) samples[i] = BeepSample(n, sampleRate);
            }
            sound->pts = samplesWritten;
            if (!Encode(audio, audioStream, sound)) return false;
            samplesWritten += sound->nb_samples;
        }
        return true;
    }

    long long SampleOf(double seconds) const { return std::llround(seconds * sampleRate); }
    long long BeatOf(double seconds) const { return std::llround(seconds * picturesPerSecond); }

    std::optional<std::string> Start(const std::string& path) {
        // FFmpeg's own notes (the encoder's version, say) are not the game's to show: only errors.
        av_log_set_level(AV_LOG_ERROR);
        int result = avformat_alloc_output_context2(&format, nullptr, "webm", path.c_str());
        if (result < 0 || !format) return "cannot make a WebM file: " + Reason(result);
        const AVCodec* vp9 = avcodec_find_encoder_by_name("libvpx-vp9");
        const AVCodec* opus = avcodec_find_encoder_by_name("libopus");
        if (!vp9 || !opus) return std::string("this FFmpeg has no libvpx-vp9 or no libopus encoder");
        videoStream = avformat_new_stream(format, nullptr);
        audioStream = avformat_new_stream(format, nullptr);
        video = avcodec_alloc_context3(vp9);
        audio = avcodec_alloc_context3(opus);
        picture = av_frame_alloc();
        sound = av_frame_alloc();
        packet = av_packet_alloc();
        if (!videoStream || !audioStream || !video || !audio || !picture || !sound || !packet)
            return std::string("out of memory for the video");
        const bool globalHeader = format->oformat->flags & AVFMT_GLOBALHEADER;

        // Lossless VP9 in planar RGB (profile 1): the decoder gives back the very levels.
        video->width = sharedWidth;
        video->height = sharedHeight;
        video->pix_fmt = AV_PIX_FMT_GBRP;
        video->colorspace = AVCOL_SPC_RGB;
        video->color_range = AVCOL_RANGE_JPEG;
        video->time_base = {1, picturesPerSecond};
        video->framerate = {picturesPerSecond, 1};
        video->gop_size = picturesPerKeyframe;
        if (globalHeader) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "lossless", "1", 0);
        // Lossless leaves nothing to gain from a slower search but a smaller file.
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        result = avcodec_open2(video, vp9, &options);
        av_dict_free(&options);
        if (result < 0) return "cannot start the VP9 encoder: " + Reason(result);

        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        audio->sample_rate = sampleRate;
        av_channel_layout_default(&audio->ch_layout, 1);
        audio->bit_rate = 64000;
        audio->time_base = {1, sampleRate};
        if (globalHeader) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        result = avcodec_open2(audio, opus, nullptr);
        if (result < 0) return "cannot start the Opus encoder: " + Reason(result);
            // The Opus encoder's first packet starts its look-ahead before zero; the track's codec
            // delay tells the player to take it out again. Older WebM muxers do not add that delay to
            // the packets' times themselves, and would instead move every stream later to keep the
            // times from going below zero, putting the pictures behind the sound: the delay is added
            // here for them.
#if LIBAVFORMAT_VERSION_INT <= AV_VERSION_INT(59, 30, 100)
        soundShift = audio->initial_padding;
#endif

        for (auto [codec, stream] : {std::pair{video, videoStream}, std::pair{audio, audioStream}}) {
            result = avcodec_parameters_from_context(stream->codecpar, codec);
            if (result < 0) return "cannot describe the video's streams: " + Reason(result);
            stream->time_base = codec->time_base;
        }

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

        result = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) return "cannot write " + path + ": " + Reason(result);
        result = avformat_write_header(format, nullptr);
        if (result < 0) return "cannot write " + path + ": " + Reason(result);
        headerWritten = true;
        return std::nullopt;
    }
};

VideoWriter::VideoWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoWriter::VideoWriter(VideoWriter&&) noexcept = default;
VideoWriter& VideoWriter::operator=(VideoWriter&&) noexcept = default;
VideoWriter::~VideoWriter() = default;

std::optional<VideoWriter> VideoWriter::Open(const std::string& path, std::string* error, int beat) {
    auto state = std::make_unique<State>();
    state->picturesPerSecond = std::max(1, beat);
    if (const auto failure = state->Start(path)) {
        if (error) *error = *failure;
        return std::nullopt;
    }
    return VideoWriter(std::move(state));
}

bool VideoWriter::AddFrame(const Frame& frame, double seconds) {
    State& s = *state_;
    if (!s.failure.empty() || !s.headerWritten) return false;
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

bool VideoWriter::AddBeep(double seconds) {
    State& s = *state_;
    if (!s.failure.empty() || !s.headerWritten) return false;
    const long long start = std::max(s.SampleOf(s.Latest(seconds)), s.samplesWritten);
    if (start < s.beepStart + beepSamples) return true;
    s.beepStart = start;
    return s.SoundUntil(start, false);
}

bool VideoWriter::Finish(double seconds, std::string* error) {
    State& s = *state_;
    if (!s.headerWritten) {
        if (error) *error = "the video is finished already";
        return false;
    }
    seconds = s.Latest(seconds);
    if (s.failure.empty() && !s.pendingAny && !s.writtenAny) s.failure = "no picture to write";
    if (s.failure.empty() && s.WritePending()) {
        // The last picture again on the last beat, so the video lasts as long as the game.
        const long long lastBeat = s.BeatOf(seconds) - 1;
        if (lastBeat > s.writtenBeat) s.EncodePicture(s.written, lastBeat);
    }
    if (s.failure.empty() && s.Encode(s.video, s.videoStream, nullptr) &&
        s.SoundUntil(s.SampleOf(seconds), true) && s.Encode(s.audio, s.audioStream, nullptr)) {
        const int result = av_write_trailer(s.format);
        if (result < 0) s.Fail("cannot write the video", result);
    }
    const int result = avio_closep(&s.format->pb);
    if (result < 0) s.Fail("cannot write the video", result);
    s.headerWritten = false;
    if (!s.failure.empty() && error) *error = s.failure;
    return s.failure.empty();
}

}  // namespace pelvorin
