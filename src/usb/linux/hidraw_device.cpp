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
    : m_node(std::move(node)),
      m_wake(std::move(wake)),
      m_lengths(lengths),
      m_nodeReportLength(lengths.input - AddedIdBytes(lengths)),
      m_report(lengths.input, 0) {}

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
    std::uint8_t* const nodeReport = m_report.data() + AddedIdBytes(m_lengths);
    // hidraw hands over one whole report per read; an emulated node is a
    // byte stream, so the report may come in pieces.
    std::size_t have = 0;
    do {
        switch (WaitForInput()) {
            case EWait::Woken:
                // The read had not completed when it was given up.
                m_readError = EAGAIN;
                return EReadResult::Woken;
            case EWait::Gone:
                // The node hung up without an error of its own.
                return Gone(ENODEV);
            case EWait::Readable:
                break;
        }
        const ssize_t count = ::read(m_node.Get(), nodeReport + have, m_nodeReportLength - have);
        if (count > 0) {
            have += static_cast<std::size_t>(count);
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            // hidraw says EIO or ENODEV once the device has left; an emulated
            // node reads as ended.
            return Gone(count == 0 ? ENODEV : errno);
        }
    } while (have < m_nodeReportLength);
    length = std::min(m_report.size(), capacity);
    std::copy_n(m_report.begin(), length, buffer);
    return EReadResult::Report;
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
    // A device without input reports is only watched for leaving.
    const short nodeEvents = m_nodeReportLength > 0 ? POLLIN : 0;
    for (;;) {
        std::array<pollfd, 2> fds{{{m_wake.Get(), POLLIN, 0}, {m_node.Get(), nodeEvents, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return EWait::Gone;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t wakes = 0;
            [[maybe_unused]] const ssize_t taken = ::read(m_wake.Get(), &wakes, sizeof wakes);
            return EWait::Woken;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return EWait::Readable;
        }
        if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return EWait::Gone;
        }
    }
}

}  // namespace tarvik
