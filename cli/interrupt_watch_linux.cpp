#include "interrupt_watch.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <asio/posix/stream_descriptor.hpp>
#include <csignal>
#include <utility>

namespace tarvik::cli {

struct CInterruptWatch::Watch {
    Watch(asio::io_context& context, const sigset_t& mask, std::function<void()> call)
        : previousMask(mask), descriptor(context), onInterrupt(std::move(call)) {}

    ~Watch() {
        asio::error_code ignored;
        descriptor.close(ignored);
        // A Ctrl-C that came too late for the event loop still ends the program.
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    }

    // A wait holds on to the watch only weakly: one that was done already
    // when the watch went finds nothing to call.
    static void WaitForSignal(const std::shared_ptr<Watch>& watch) {
        watch->descriptor.async_wait(
            asio::posix::stream_descriptor::wait_read,
            [weak = std::weak_ptr<Watch>(watch)](const asio::error_code& error) {
                const std::shared_ptr<Watch> alive = weak.lock();
                if (error || !alive) {
                    return;
                }
                WaitForSignal(alive);
                signalfd_siginfo info{};
                while (::read(alive->descriptor.native_handle(), &info, sizeof info) ==
                       sizeof info) {
                    alive->onInterrupt();
                }
            });
    }

    sigset_t previousMask;
    asio::posix::stream_descriptor descriptor;
    std::function<void()> onInterrupt;
};

CInterruptWatch::CInterruptWatch(asio::io_context& context, std::function<void()> onInterrupt) {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &interrupt, &previousMask);
    const int descriptor = signalfd(-1, &interrupt, SFD_CLOEXEC | SFD_NONBLOCK);
    if (descriptor < 0) {
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        return;
    }
    auto watch = std::make_shared<Watch>(context, previousMask, std::move(onInterrupt));
    asio::error_code error;
    watch->descriptor.assign(descriptor, error);
    if (error) {
        ::close(descriptor);
        return;  // the watch puts the mask back as it goes
    }
    Watch::WaitForSignal(watch);
    m_watch = std::move(watch);
}

CInterruptWatch::~CInterruptWatch() = default;

}  // namespace tarvik::cli
