#include "platform/sdl/sdl_speaker.hpp"

#include "platform/sdl/sdl_drivers.hpp"
#include "platform/window/beep.hpp"

namespace pelvorin {
namespace {

constexpr int sampleRate = 48000;

}  // namespace

SdlSpeaker::~SdlSpeaker() {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::Open() {
    if (!ChooseAudioDrivers()) return;
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pelvorin");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    mayBeep_ = true;
    const int count = static_cast<int>(sampleRate * beepLength.count() / 1000);
    samples_.resize(count);
    for (int i = 0; i < count; ++i) samples_[i] = BeepSample(i, sampleRate);
}

// An open audio device keeps a thread of SDL's waking every few milliseconds, even paused:
// the device is open only while a beep sounds. One that will not open is not asked again.
bool SdlSpeaker::OpenDevice() {
    if (device_ || !mayBeep_) return device_ != 0;
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    mayBeep_ = device_ != 0;
    return mayBeep_;
}

void SdlSpeaker::Beep() {
    if (!OpenDevice()) return;
    SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof(Sint16)));
    SDL_PauseAudioDevice(device_, 0);
    beepEnds_ = SteadyClock() + beepOver;
    sounding_ = true;
}

std::optional<Pacer::Time> SdlSpeaker::QuietAt() const {
    if (!sounding_) return std::nullopt;
    return beepEnds_;
}

void SdlSpeaker::Quieten() {
    if (sounding_ && SteadyClock() >= beepEnds_ && SDL_GetQueuedAudioSize(device_) == 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        sounding_ = false;
    }
}

}  // namespace pelvorin
