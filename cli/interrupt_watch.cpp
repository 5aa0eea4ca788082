/*
 * Blocks SIGINT for the calling thread and reads it from a signalfd instead, with a Qt socket
 * notifier calling the given function when the descriptor becomes readable; the destructor undoes
 * both.
 */
#include "interrupt_watch.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tarvik::cli {

CInterruptWatch::CInterruptWatch(std::function<void()> onInterrupt) {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    // Threads started later inherit this mask, so the signal waits in the descriptor rather than
    // being delivered to any of them.
    pthread_sigmask(SIG_BLOCK, &interrupt, &m_previousMask);
    m_descriptor = signalfd(-1, &interrupt, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_descriptor < 0) {
        // Without the descriptor Ctrl-C keeps its usual meaning.
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                     [this, onInterrupt = std::move(onInterrupt)] {
                         signalfd_siginfo info{};
                         // The descriptor is nonblocking, so the loop ends once every queued
                         // signal is read, with one call for each.
                         while (::read(m_descriptor, &info, sizeof info) == sizeof info) {
                             onInterrupt();
                         }
                     });
}

CInterruptWatch::~CInterruptWatch() {
    if (m_descriptor < 0) {
        return;
    }
    // The notifier goes first so that it never watches a descriptor already closed.
    m_notifier.reset();
    ::close(m_descriptor);
    // A Ctrl-C that came too late for the event loop still ends the program.
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

}  // namespace tarvik::cli
