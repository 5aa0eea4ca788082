#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace tarvik {

// Message boxes one at a time. Timers and device notices run on while a box
// is open, so a message can come while one is shown: it waits for that box's
// OK instead of opening a box on top of it. A text that comes again while it
// waits is counted rather than queued again, so a device that keeps sending
// cannot pile up boxes without end.
class CMessageBoxQueue {
public:
    // Shows one modal box and returns when it has been closed.
    using ShowBox = std::function<void(const std::string& text)>;

    explicit CMessageBoxQueue(ShowBox show) : m_show(std::move(show)) {}

    // Shows the text now or, while a box is open, after it.
    void Show(const std::string& text);

private:
    struct Waiting {
        std::string text;
        std::uint32_t times = 1;
    };

    ShowBox m_show;
    std::deque<Waiting> m_waiting;
    bool m_open = false;
};

}  // namespace tarvik
