#include "loop/session_loop.h"

#include <QEventLoop>

#include "engine/timer_ids.h"
#include "loop/session_events.h"

namespace tarvik {

CSessionLoop::CSessionLoop(CHidPlatform& platform, CUSBHIDDriver& driver, CTarvikSession& session)
    : m_platform(platform), m_driver(driver), m_session(session) {
    const int descriptor = m_platform.NoticeDescriptor();
    if (descriptor >= 0) {
        m_noticeNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        connect(m_noticeNotifier.get(), &QSocketNotifier::activated, this, [this] {
            HandleNotices();
            AfterEvent();
        });
    }
#ifdef Q_OS_WIN
    if (void* event = m_platform.NoticeEvent()) {
        m_noticeEvent = std::make_unique<QWinEventNotifier>(event);
        connect(m_noticeEvent.get(), &QWinEventNotifier::activated, this, [this] {
            HandleNotices();
            AfterEvent();
        });
    }
#endif
    // Called on the receive thread: poll at once on this one, without waiting
    // for the next tick.
    m_driver.SetDataReadyNotifier([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_session.PollResponses();
                AfterEvent();
            },
            Qt::QueuedConnection);
    });
    // Called on the receive thread when a read found the device gone: close
    // it on this one and report the detach, should the removal notice never
    // come.
    m_driver.SetDeviceGoneNotifier([this](std::uint32_t connection) {
        QMetaObject::invokeMethod(
            this,
            [this, connection] {
                HandleDeviceGone(m_driver, m_session, connection);
                AfterEvent();
            },
            Qt::QueuedConnection);
    });
}

CSessionLoop::~CSessionLoop() {
    // Once these return the receive thread calls this loop no more; calls it
    // posted before are dropped with this object, unrun.
    m_driver.SetDeviceGoneNotifier(nullptr);
    m_driver.SetDataReadyNotifier(nullptr);
}

void CSessionLoop::StartTimer(int id, std::uint32_t periodMs) {
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, id] {
            if (id == kPollTimer && !NoticesWatched()) {
                // With nothing to wait on, notices are looked for on every tick.
                HandleNotices();
            }
            m_session.OnTimer(id);
            AfterEvent();
        });
    }
    timer->start(static_cast<int>(periodMs));
}

void CSessionLoop::StopTimer(int id) {
    const auto timer = m_timers.find(id);
    if (timer != m_timers.end()) {
        timer->second->stop();
    }
}

bool CSessionLoop::NoticesWatched() const {
#ifdef Q_OS_WIN
    if (m_noticeEvent) {
        return true;
    }
#endif
    return m_noticeNotifier != nullptr;
}

void CSessionLoop::HandleNotices() {
    HandleDeviceNotices(m_platform, m_driver, m_session);
}

void CSessionLoop::AfterEvent() {
    if (m_done && m_quit && m_done()) {
        m_quit();
    }
}

bool CSessionLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(limit);
    m_done = done;
    m_quit = [&loop] { loop.quit(); };
    loop.exec();
    m_done = nullptr;
    m_quit = nullptr;
    return done();
}

}  // namespace tarvik
