#include "interrupt_watch.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace tarvik::cli {

struct CInterruptWatch::Watch {
    sigset_t previousMask{};
    int descriptor = -1;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Watch() {
        notifier.reset();
        ::close(descriptor);
        // A Ctrl-C that came too late for the event loop still ends the program.
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    }
};

CInterruptWatch::CInterruptWatch(std::function<void()> onInterrupt) {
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
    m_watch = std::make_unique<Watch>();
    m_watch->previousMask = previousMask;
    m_watch->descriptor = descriptor;
    m_watch->notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    QObject::connect(m_watch->notifier.get(), &QSocketNotifier::activated,
                     [descriptor, onInterrupt = std::move(onInterrupt)] {
                         signalfd_siginfo info{};
                         while (::read(descriptor, &info, sizeof info) == sizeof info) {
                             onInterrupt();
                         }
                     });
}

CInterruptWatch::~CInterruptWatch() = default;

}  // namespace tarvik::cli
