#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "usb/hid_platform.h"
#include "usb/linux/report_descriptor.h"
#include "usb/linux/unique_fd.h"

namespace tarvik {

// An open hidraw node. Reads wait in poll() on the node and on an eventfd
// that WakeRead signals; each read() of the node takes one whole report, a
// short one included. Reports always start with their report ID: for a
// device without report IDs the ID byte 0 is put in front of what the node
// delivers, and the node takes written reports with that 0 in front.
class CHidrawDevice : public CHidDevice {
public:
    // `node` is open for reading and writing, `wake` is an eventfd.
    CHidrawDevice(CUniqueFd node, CUniqueFd wake, const ReportLengths& lengths);

    HidCapabilities Capabilities() const override;
    std::size_t WriteReport(const std::uint8_t* report, std::size_t length) override;
    EReadResult ReadReport(std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& length) override;
    void WakeRead() override;
    std::string LastReadError() const override;
    CReadWords ReadWords() const override {
        return {"poll() on the hidraw node and its wake eventfd", "read()"};
    }

private:
    enum class EWait { Readable, Woken, Failed };
    EWait WaitForInput();
    EReadResult Gone(int errorNumber);

    CUniqueFd m_node;
    CUniqueFd m_wake;
    ReportLengths m_lengths;
    // Receive thread only.
    bool m_gone = false;
    int m_readError = 0;
};

}  // namespace tarvik
