#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {
class CNewFile;
}

namespace tarvik::capture {

// How a capture names the one device it shows: fixed bus and device numbers,
// and the interrupt endpoints of its single HID interface, as usbmon would
// show them for a device plugged into a port of its own.
constexpr std::uint16_t kBusNumber = 1;
constexpr std::uint8_t kDeviceAddress = 2;
constexpr std::uint8_t kOutEndpoint = 0x01;
constexpr std::uint8_t kInEndpoint = 0x81;
// pcapng's link type for usbmon's memory-mapped records (64-byte header).
constexpr std::uint16_t kLinkTypeUsbLinuxMmapped = 220;

// Microseconds since 1970-01-01 UTC.
using CaptureTime = std::int64_t;

// One thing a capture shows, in the order it happened. Attach stands for the
// made-up descriptor requests that tell a reader which device follows: one
// at the start and one each time the device comes back.
struct CCaptureEvent {
    enum class EKind { Attach, Output, Input };
    EKind kind = EKind::Output;
    CaptureTime time = 0;
    // Output and Input: the report's data bytes, without the report ID.
    std::vector<std::uint8_t> data;
    // Attach: the IDs the device descriptor gives.
    int vendorId = 0;
    int productId = 0;
};

// Writes a pcapng file of link type 220, block by block, each flushed as it is
// written, so that the file is whole whenever the program stops. Output and
// input reports arrive from different threads.
class CCaptureWriter {
public:
    // Creates the file (an existing one is refused: it is not overwritten)
    // and writes its section header and interface description. Null, with a
    // text for the user naming the file and the cause, when it cannot.
    static std::unique_ptr<CCaptureWriter> Create(const std::string& path, std::string& error);
    ~CCaptureWriter();

    // A GET_DESCRIPTOR submit/complete pair for the device descriptor, then
    // one for the configuration descriptor (one HID interface with endpoints
    // 0x01 and 0x81).
    void Attach(int vendorId, int productId, CaptureTime time);
    // A submit/complete pair on endpoint 0x01 (output) or 0x81 (input).
    // `report` starts with the report ID, which is not part of the payload.
    void Output(const std::uint8_t* report, std::size_t length, CaptureTime time);
    void Input(const std::uint8_t* report, std::size_t length, CaptureTime time);

    // False once a write failed; the text says why. Later records are not
    // written then.
    bool Failed(std::string& why) const;

private:
    CCaptureWriter();
    struct CTransfer;
    // An interrupt transfer on the endpoint, of the report without its ID.
    void WriteReport(std::uint8_t endpoint, const std::uint8_t* report, std::size_t length,
                     CaptureTime time);
    // Both records of a transfer, in one write.
    void WritePair(const CTransfer& transfer, const std::uint8_t* data, std::size_t length,
                   CaptureTime time);
    // Writes the bytes whole or, when that fails, not at all: the file is cut
    // back to its last whole block and no more is written.
    void WriteBlocks(const std::vector<std::uint8_t>& blocks);

    mutable std::mutex m_mutex;
    std::unique_ptr<CNewFile> m_file;
    std::uint64_t m_size = 0;
    std::uint64_t m_nextTransferId = 1;
    std::string m_path;
    std::string m_failure;
};

// Reads a capture this program wrote, or one of the same form (link type 220,
// submit/complete pairs of the one device): the events in file order. Blocks
// of other types are skipped. False with a text that names the block and what
// was expected when the bytes are no such capture.
bool ReadCapture(std::string_view bytes, std::vector<CCaptureEvent>& events, std::string& error);

}  // namespace tarvik::capture
