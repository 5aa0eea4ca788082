#include "usb/linux/hidraw_device.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "usb/errno_text.h"

namespace tarvik {

namespace {

// Bytes ahead of what the node delivers: the report ID 0 of a device
// without report IDs.
std::size_t AddedIdBytes(const ReportLengths& lengths) {
    return lengths.numbered || lengths.input == 0 ? 0 : 1;
}

}  // namespace

CHidrawDevice::CHidrawDevice(CUniqueFd node, CUniqueFd wake, const ReportLengths& lengths)
    : m_node(std::move(node)), m_wake(std::move(wake)), m_lengths(lengths) {}

HidCapabilities CHidrawDevice::Capabilities() const {
    return HidCapabilities{m_lengths.input, m_lengths.output};
}

std::size_t CHidrawDevice::WriteReport(const std::uint8_t* report, std::size_t length) {
    ssize_t written = 0;
    do {
        written = ::write(m_node.Get(), report, length);
    } while (written < 0 && errno == EINTR);
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

CHidDevice::EReadResult CHidrawDevice::ReadReport(std::uint8_t* buffer, std::size_t capacity,
                                                  std::size_t& length) {
    if (m_gone) {
        return EReadResult::Gone;
    }
    const std::size_t added = std::min(AddedIdBytes(m_lengths), capacity);
    for (;;) {
        switch (WaitForInput()) {
            case EWait::Woken:
                // The read had not completed when it was given up.
                m_readError = EAGAIN;
                return EReadResult::Woken;
            case EWait::Failed:
                return Gone(errno);
            case EWait::Readable:
                break;
        }
        // One read() hands over one whole report, however short; what does
        // not fit the buffer is dropped.
        const ssize_t count = ::read(m_node.Get(), buffer + added, capacity - added);
        if (count > 0) {
            std::fill_n(buffer, added, std::uint8_t{0});
            length = added + static_cast<std::size_t>(count);
            return EReadResult::Report;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // hidraw says EIO once the device has left; a node whose other end
        // is gone reads as ended.
        return Gone(count == 0 ? ENODEV : errno);
    }
}

void CHidrawDevice::WakeRead() {
    // Adds to the eventfd's count; it can only fail when the count is already
    // enormous, and then the reader is woken anyway.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake.Get(), &one, sizeof one);
}

std::string CHidrawDevice::LastReadError() const {
    return ErrnoText(m_readError);
}

CHidDevice::EReadResult CHidrawDevice::Gone(int errorNumber) {
    m_gone = true;
    m_readError = errorNumber;
    return EReadResult::Gone;
}

CHidrawDevice::EWait CHidrawDevice::WaitForInput() {
    // A device without input reports is only watched for leaving. Once the
    // node hangs up, the read tells why; hidraw still hands over the reports
    // it holds before it says the device has gone.
    const short nodeEvents = m_lengths.input > 0 ? POLLIN : 0;
    for (;;) {
        std::array<pollfd, 2> fds{{{m_wake.Get(), POLLIN, 0}, {m_node.Get(), nodeEvents, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return EWait::Failed;
        }
        // A report already queued is taken before a wake: a device that
        // answers and then leaves the bus is heard out.
        if (fds[1].revents != 0) {
            return EWait::Readable;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t wakes = 0;
            [[maybe_unused]] const ssize_t taken = ::read(m_wake.Get(), &wakes, sizeof wakes);
            return EWait::Woken;
        }
    }
}

}  // namespace tarvik
