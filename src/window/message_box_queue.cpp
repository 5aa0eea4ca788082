/*
 * Shows message boxes one after another: the first call shows its text and then drains the texts
 * queued meanwhile, each noting how often it came.
 */
#include "window/message_box_queue.h"

#include <algorithm>

namespace tarvik {

void CMessageBoxQueue::Show(const std::string& text) {
    // A call made while a box is open, such as one from within m_show, only queues. A repeated
    // text raises its count, so a text that arrives twice shows once, with "It came 2 times".
    if (m_open) {
        const auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
                                       [&text](const Waiting& w) { return w.text == text; });
        if (same != m_waiting.end()) {
            ++same->times;
        } else {
            m_waiting.push_back({text});
        }
        return;
    }
    m_open = true;
    m_show(text);
    while (!m_waiting.empty()) {
        const Waiting next = m_waiting.front();
        m_waiting.pop_front();
        m_show(next.times == 1 ? next.text
                               : next.text + "\nIt came " + std::to_string(next.times) +
                                     " times while an earlier message was shown.");
    }
    m_open = false;
}

}  // namespace tarvik
