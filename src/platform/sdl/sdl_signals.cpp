/*
 * Turns stop signals into a flag that can be polled and, while SDL's queue is open, a quit event
 * that ends a blocked wait. The detached thread shares only the two atomics with its callers.
 */
#include "platform/sdl/sdl_signals.hpp"

#include <SDL.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

namespace pelvorin {
namespace {

std::atomic<bool> stopSignalled{false};
std::atomic<bool> eventsOpen{false};

}  // namespace

void WatchStopSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t signals;
        sigemptyset(&signals);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
        // Blocked before the thread starts: sigwait needs the signals blocked, and new threads
        // inherit this mask.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        std::thread([signals] {
            for (;;) {
                int signal = 0;
                if (sigwait(&signals, &signal) != 0) continue;
                // Set before the push, so the stop is remembered even when no event is sent.
                stopSignalled = true;
                if (eventsOpen) {
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
            }
        }).detach();
    });
}

bool StopSignalled() {
    return stopSignalled;
}

void OpenEventsToSignals(bool open) {
    eventsOpen = open;
}

}  // namespace pelvorin
