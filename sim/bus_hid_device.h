#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "usb/errno_text.h"
#include "usb/hid_platform.h"

namespace tarvik::sim {

// One open handle of a device that a made-up bus holds (the virtual device's,
// a replayed recording's): every call goes to the bus with the stay the
// handle was opened in, so that a handle from an earlier stay finds the device
// gone. The bus gives WriteReport(stay number, ...), ReadReport(stay, woken,
// ...) and WakeRead(woken).
template <typename Bus, typename Stay>
class CBusHidDevice : public CHidDevice {
public:
    CBusHidDevice(std::shared_ptr<Bus> bus, Stay stay, std::size_t reportLength, CReadWords words)
        : m_bus(std::move(bus)),
          m_stay(std::move(stay)),
          m_reportLength(reportLength),
          m_words(words) {}

    HidCapabilities Capabilities() const override { return {m_reportLength, m_reportLength}; }
    std::size_t WriteReport(const std::uint8_t* report, std::size_t length) override {
        return m_bus->WriteReport(m_stay.number, report, length);
    }
    EReadResult ReadReport(std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& length) override {
        m_lastRead = m_bus->ReadReport(m_stay, m_woken, buffer, capacity, length);
        return m_lastRead;
    }
    void WakeRead() override { m_bus->WakeRead(m_woken); }
    CReadWords ReadWords() const override { return m_words; }
    // Worded as the host's C library words a read that was given up before a
    // report came, and one from a device that has left.
    std::string LastReadError() const override {
        return ErrnoText(m_lastRead == EReadResult::Woken ? EAGAIN : ENODEV);
    }

private:
    std::shared_ptr<Bus> m_bus;
    const Stay m_stay;
    const std::size_t m_reportLength;
    const CReadWords m_words;
    bool m_woken = false;
    EReadResult m_lastRead = EReadResult::Report;  // reader's thread only
};

}  // namespace tarvik::sim
