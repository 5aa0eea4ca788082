/*
 * Writes a pcapng capture: the file opens with a section header and one interface description.
 * Each transfer then goes in as a submit record and a complete record, both built from one shared
 * usbmon header. Attach writes two made-up GET_DESCRIPTOR control transfers, and Output and Input
 * each write one interrupt transfer. Pairs are written through WriteBlocks under m_mutex. The
 * first failed write stores a text, cuts the file back to the end of its last whole write and
 * turns every later write into a no-op; Failed reports this.
 */
#include "capture/usb_capture.h"

#include "capture/pcapng_blocks.h"
#include "capture/usb_descriptors.h"
#include "capture/usbmon_record.h"
#include "device/new_file.h"

namespace tarvik::capture {

// What a transfer's two records show besides their data, as usbmon shows it:
// an OUT transfer's data is captured with its submit and an IN transfer's with
// its complete, the other record holding none.
struct CCaptureWriter::CTransfer {
    std::uint8_t transferType;
    std::uint8_t endpoint;
    std::int32_t interval;
    // Control: the setup packet of the submit; the complete has none.
    const std::array<std::uint8_t, 8>* setup = nullptr;
};

namespace {

// Interrupt transfers give a polling interval of 1; control transfers give 0.
constexpr std::int32_t kInterruptInterval = 1;
constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

bool IsIn(std::uint8_t endpoint) {
    return (endpoint & kEndpointIn) != 0;
}

}  // namespace

CCaptureWriter::CCaptureWriter() : m_file(std::make_unique<CNewFile>()) {}

CCaptureWriter::~CCaptureWriter() = default;

std::unique_ptr<CCaptureWriter> CCaptureWriter::Create(const std::string& path,
                                                       std::string& error) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<CCaptureWriter> writer(new CCaptureWriter());
    // Whatever went over the wire is in the file, the device's password that
    // a login reads among it: the file is for its owner's eyes only.
    switch (writer->m_file->Create(path, PrivateFileCalls())) {
        case ENewFile::Created:
            break;
        case ENewFile::NameTaken:
            error = "Capture file " + path + " exists already; it is not overwritten.";
            return nullptr;
        case ENewFile::Failed:
            error = "Cannot create capture file " + path + ": " + writer->m_file->Error().message();
            return nullptr;
    }
    writer->m_path = path;
    // Both opening blocks go out in one write, so a failure leaves neither of them, and the writer
    // is not returned.
    std::vector<std::uint8_t> blocks = SectionHeaderBlock();
    const std::vector<std::uint8_t> interface = InterfaceDescriptionBlock();
    blocks.insert(blocks.end(), interface.begin(), interface.end());
    writer->WriteBlocks(blocks);
    if (writer->Failed(error)) {
        return nullptr;
    }
    return writer;
}

void CCaptureWriter::Attach(int vendorId, int productId, CaptureTime time) {
    const std::vector<std::uint8_t> device = DeviceDescriptor(vendorId, productId);
    const std::vector<std::uint8_t> configuration = ConfigurationDescriptor();
    const auto deviceSetup =
        GetDescriptorSetup(kDescriptorDevice, static_cast<std::uint16_t>(device.size()));
    const auto configurationSetup = GetDescriptorSetup(
        kDescriptorConfiguration, static_cast<std::uint16_t>(configuration.size()));
    // Endpoint 0, the direction of the data stage.
    const std::uint8_t controlIn = kEndpointIn;
    // The descriptors and setup packets are built before the lock. Both pairs are written under
    // one lock, so no report from another thread can land between them.
    std::lock_guard<std::mutex> lock(m_mutex);
    WritePair({kTransferControl, controlIn, 0, &deviceSetup}, device.data(), device.size(), time);
    WritePair({kTransferControl, controlIn, 0, &configurationSetup}, configuration.data(),
              configuration.size(), time);
}

void CCaptureWriter::Output(const std::uint8_t* report, std::size_t length, CaptureTime time) {
    WriteReport(kOutEndpoint, report, length, time);
}

void CCaptureWriter::Input(const std::uint8_t* report, std::size_t length, CaptureTime time) {
    WriteReport(kInEndpoint, report, length, time);
}

bool CCaptureWriter::Failed(std::string& why) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    why = m_failure;
    return !m_failure.empty();
}

void CCaptureWriter::WriteReport(std::uint8_t endpoint, const std::uint8_t* report,
                                 std::size_t length, CaptureTime time) {
    // The report ID is no part of what goes over the wire.
    const std::size_t dataLength = length > 0 ? length - 1 : 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    WritePair({kTransferInterrupt, endpoint, kInterruptInterval},
              dataLength > 0 ? report + 1 : nullptr, dataLength, time);
}

void CCaptureWriter::WritePair(const CTransfer& transfer, const std::uint8_t* data,
                               std::size_t length, CaptureTime time) {
    if (!m_failure.empty()) {
        return;
    }
    const bool in = IsIn(transfer.endpoint);
    const auto dataLength = static_cast<std::uint32_t>(length);
    CUsbmonHeader header;
    // Both records of the pair share this ID, and ReadCapture matches a control complete to its
    // submit by it.
    header.id = m_nextTransferId++;
    header.transferType = transfer.transferType;
    header.endpoint = transfer.endpoint;
    header.device = kDeviceAddress;
    header.bus = kBusNumber;
    // Floor division, so that a time before 1970 keeps its microseconds in 0..999999.
    header.seconds = time / kMicrosecondsPerSecond - (time % kMicrosecondsPerSecond < 0 ? 1 : 0);
    header.microseconds = static_cast<std::int32_t>(time - header.seconds * kMicrosecondsPerSecond);
    header.interval = transfer.interval;
    header.transferFlags = in ? kUrbDirIn : 0;

    CUsbmonHeader submit = header;
    submit.type = kSubmit;
    submit.status = kInProgress;
    submit.length = dataLength;
    submit.flagSetup = transfer.setup ? 0 : kNoSetup;
    if (transfer.setup) {
        submit.setup = *transfer.setup;
    }
    // An OUT transfer's data goes in its submit and an IN transfer's in its complete. The other
    // record states the length but carries no data.
    submit.capturedLength = in ? 0 : dataLength;
    submit.flagData = in ? kNoDataIn : 0;

    CUsbmonHeader complete = header;
    complete.type = kComplete;
    complete.length = dataLength;
    complete.flagSetup = kNoSetup;
    complete.capturedLength = in ? dataLength : 0;
    complete.flagData = in ? 0 : kNoDataOut;

    std::vector<std::uint8_t> blocks;
    // Both blocks are joined so that the pair goes out in one write.
    for (const CUsbmonHeader* record : {&submit, &complete}) {
        std::vector<std::uint8_t> bytes;
        AppendUsbmonHeader(*record, bytes);
        if (record->capturedLength > 0) {
            bytes.insert(bytes.end(), data, data + record->capturedLength);
        }
        const std::vector<std::uint8_t> block = EnhancedPacketBlock(time, bytes);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    WriteBlocks(blocks);
}

void CCaptureWriter::WriteBlocks(const std::vector<std::uint8_t>& blocks) {
    if (!m_failure.empty()) {
        return;
    }
    const std::string bytes(blocks.begin(), blocks.end());
    // The descriptor is unbuffered: what Write took is with the system.
    if (m_file->Write(bytes) == bytes.size()) {
        m_size += bytes.size();
        return;
    }
    // A short write with no error code set is taken as a full disk.
    const std::string cause =
        m_file->Error() ? m_file->Error().message() : std::string("the disk took no more");
    m_failure = "Cannot write capture file " + m_path + ": " + cause +
                "; the capture ends with what was written before.";
    // Cuts off any part of this write that reached the file, so the file ends at a block boundary.
    // m_failure, set above, stops all later writes.
    m_file->Truncate(m_size);
    m_file->SyncAndClose();
}

}  // namespace tarvik::capture
