#pragma once

#include <QSocketNotifier>
#include <csignal>
#include <functional>
#include <memory>

namespace tarvik::cli {

// Turns Ctrl-C (SIGINT) into a call on the event loop, so that a readout or an
// update can wind down the way its Cancel button does. Made before any other
// thread starts: the signal is blocked for every thread and read from a
// descriptor instead, so no handler runs at an arbitrary point.
class CInterruptWatch {
public:
    explicit CInterruptWatch(std::function<void()> onInterrupt);
    ~CInterruptWatch();
    CInterruptWatch(const CInterruptWatch&) = delete;
    CInterruptWatch& operator=(const CInterruptWatch&) = delete;

private:
    sigset_t m_previousMask{};
    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace tarvik::cli
