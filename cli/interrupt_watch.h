#pragma once

#include <asio/io_context.hpp>
#include <functional>
#include <memory>

namespace tarvik::cli {

// Turns Ctrl-C into a call on the Asio loop of `context`, so that a readout or
// an update can wind down the way its Cancel button does. Made before any
// other thread starts: on Linux the signal is blocked for every thread and
// read from a descriptor instead, so no handler runs at an arbitrary point.
// Without a watch (the system refused one) Ctrl-C keeps its usual meaning, as
// it does again once the watch has gone. It must go before the loop does.
class CInterruptWatch {
public:
    CInterruptWatch(asio::io_context& context, std::function<void()> onInterrupt);
    ~CInterruptWatch();
    CInterruptWatch(const CInterruptWatch&) = delete;
    CInterruptWatch& operator=(const CInterruptWatch&) = delete;

private:
    // How the system tells of Ctrl-C.
    struct Watch;
    std::shared_ptr<Watch> m_watch;
};

}  // namespace tarvik::cli
