#include "loop/asio_session_loop.h"

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/timer_ids.h"
#include "loop/session_events.h"

namespace tarvik {
namespace {

#ifdef _WIN32
// The watch closes what it waits on: it waits on a copy of the platform's
// event, which the platform keeps.
HANDLE CopyOfEvent(void* event) {
    HANDLE copy = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, event, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}
#endif

}  // namespace

CAsioSessionLoop::CAsioSessionLoop(CHidPlatform& platform, CUSBHIDDriver& driver,
                                   CTarvikSession& session)
    : m_platform(platform), m_driver(driver), m_session(session) {
#ifdef _WIN32
    if (void* event = m_platform.NoticeEvent()) {
        WatchNotices<asio::windows::object_handle>(CopyOfEvent(event), HANDLE{}, CloseHandle);
    }
#else
    // The watch closes what it waits on: it waits on a copy of the
    // platform's descriptor, which the platform keeps.
    const int descriptor = m_platform.NoticeDescriptor();
    if (descriptor >= 0) {
        WatchNotices<asio::posix::stream_descriptor>(fcntl(descriptor, F_DUPFD_CLOEXEC, 0), -1,
                                                     close);
    }
#endif
    // Called on the receive thread: poll at once on the loop's thread,
    // without waiting for the next tick.
    m_driver.SetDataReadyNotifier(
        [this] { asio::post(m_context, [this] { m_session.PollResponses(); }); });
    // Called on the receive thread when a read found the device gone: close
    // it on the loop's thread and report the detach, should the removal
    // notice never come.
    m_driver.SetDeviceGoneNotifier([this](std::uint32_t connection) {
        asio::post(m_context,
                   [this, connection] { HandleDeviceGone(m_driver, m_session, connection); });
    });
}

CAsioSessionLoop::~CAsioSessionLoop() {
    // Once these return the receive thread calls this loop no more; calls it
    // posted before are dropped with the loop's context, unrun.
    m_driver.SetDeviceGoneNotifier(nullptr);
    m_driver.SetDataReadyNotifier(nullptr);
}

void CAsioSessionLoop::StartTimer(int id, std::uint32_t periodMs) {
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<CTimer>(m_context);
    }
    ++timer->generation;
    timer->period = std::chrono::milliseconds(periodMs);
    timer->timer.expires_after(timer->period);
    WaitForTick(id, *timer);
}

void CAsioSessionLoop::StopTimer(int id) {
    const auto timer = m_timers.find(id);
    if (timer != m_timers.end()) {
        ++timer->second->generation;
        timer->second->timer.cancel();
    }
}

void CAsioSessionLoop::WaitForTick(int id, CTimer& timer) {
    timer.timer.async_wait([this, id, generation = timer.generation](const asio::error_code&) {
        if (m_timers.at(id)->generation == generation) {
            OnTick(id);
        }
    });
}

void CAsioSessionLoop::OnTick(int id) {
    // The next tick is due one period after this one was; a loop that fell
    // behind skips the ticks it missed instead of catching up in a burst.
    CTimer& timer = *m_timers.at(id);
    const auto now = asio::steady_timer::clock_type::now();
    auto next = timer.timer.expiry() + timer.period;
    if (next < now) {
        next = now + timer.period;
    }
    timer.timer.expires_at(next);
    WaitForTick(id, timer);

    if (id == kPollTimer && !NoticesWatched()) {
        // With nothing to wait on, notices are looked for on every tick.
        HandleNotices();
    }
    m_session.OnTimer(id);
}

template <class TWatch, class TNative, class TClose>
void CAsioSessionLoop::WatchNotices(TNative copy, TNative none, TClose close) {
    if (copy == none) {
        return;
    }
    auto watch = std::make_unique<TWatch>(m_context);
    asio::error_code error;
    watch->assign(copy, error);
    if (error) {
        // Not one that can be waited on: notices are looked for on every tick.
        close(copy);
        return;
    }
    m_noticeWatch = std::move(watch);
    WaitForNotices();
}

void CAsioSessionLoop::WaitForNotices() {
    // Waits again before the notices are taken: one that comes while they
    // are taken wakes the next wait instead of being missed.
    const auto handler = [this](const asio::error_code& error) {
        if (error) {
            return;
        }
        WaitForNotices();
        HandleNotices();
    };
#ifdef _WIN32
    m_noticeWatch->async_wait(handler);
#else
    m_noticeWatch->async_wait(asio::posix::stream_descriptor::wait_read, handler);
#endif
}

bool CAsioSessionLoop::NoticesWatched() const {
    return m_noticeWatch != nullptr;
}

void CAsioSessionLoop::HandleNotices() {
    HandleDeviceNotices(m_platform, m_driver, m_session);
}

bool CAsioSessionLoop::RunUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit) {
    if (done()) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Waits for the receive thread's posts even while no timer runs, as
    // the Qt loop does, until the deadline.
    const auto work = asio::make_work_guard(m_context);
    m_context.restart();
    while (m_context.run_one_until(deadline) > 0) {
        if (done()) {
            return true;
        }
    }
    return done();
}

void CAsioSessionLoop::HandleDueEvents() {
    m_context.restart();
    m_context.poll();
}

}  // namespace tarvik
