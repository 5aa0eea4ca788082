#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "interfaces/transport.h"
#include "interfaces/transport_notifier.h"
#include "usb/hid_platform.h"
#include "usb/notifier_slot.h"
#include "usb/receive_ring.h"

namespace tarvik {

// The USB HID link to the device: finds and opens it, follows its arrival and
// removal, sends one frame per output report, and runs the receive thread that
// copies the data bytes of input reports into the receive ring.
//
// Everything but the receive thread's own work runs on the window thread.
class CUSBHIDDriver : public CTransport {
public:
    enum class EDeviceChange { Detached = 0, Attached = 1, Other = -1 };

    // Neither report of the device may be longer than this (report ID included).
    static constexpr std::size_t kReportBufferBytes = 260;
    // The longest frame WriteInterruptReport puts into one report.
    static constexpr std::uint32_t kMaxReportData = 256;

    // Both must outlive the driver.
    CUSBHIDDriver(CHidPlatform& platform, CTransportNotifier& notifier);
    // Stops and joins the receive thread and closes the device.
    ~CUSBHIDDriver() override;
    CUSBHIDDriver(const CUSBHIDDriver&) = delete;
    CUSBHIDDriver& operator=(const CUSBHIDDriver&) = delete;

    // Called by the receive thread each time it has put bytes into the ring,
    // so that the front end can poll at once. May be replaced (or cleared
    // with an empty function) at any time: once this returns, the old one is
    // neither running nor called again. It must not call back into this.
    void SetDataReadyNotifier(std::function<void()> dataReady);
    // Called by the receive thread when a read finds the device gone, with
    // the device's connection number, so that the front end closes it on the
    // window thread (HandleDeviceGone) even when no removal notice comes.
    // Replaced and cleared as the data ready notifier is.
    void SetDeviceGoneNotifier(std::function<void(std::uint32_t connection)> deviceGone);

    // Starts the receive thread; returns once it runs. Called once.
    void Initialize();
    // Opens the first interface in enumeration order with the vendor ID and
    // the product ID (0: any product of the vendor) that can be opened. True
    // when a device is open afterwards; true at once while one is open.
    bool OpenDevice(std::int32_t vendorId, std::int32_t productId);
    // One arrival, removal, change or other device notice from the platform.
    EDeviceChange HandleDeviceChange(const DeviceNotice& notice);
    // The receive thread found the device of this connection gone. Closes it
    // if it is still the open one and answers Detached, to be reported like a
    // removal; Other when it was closed already or another one opened since.
    EDeviceChange HandleDeviceGone(std::uint32_t connection);
    // Forgets the open device; the receive thread lets go of it at once.
    void CloseDevice();
    // Why the last interface that matched could not be opened by the latest
    // OpenDevice (for example missing access rights); empty when none failed.
    const std::string& LastOpenError() const { return m_lastOpenError; }

    bool IsConnected() const override { return m_connected.load(std::memory_order_acquire); }
    // The connection number of the device opened last: 0 until one is opened,
    // a new one for every successful open, kept after the device is closed.
    // Window thread only: the open device's number is written there alone.
    std::uint32_t ConnectionNumber() const override { return m_open.number; }
    std::size_t ReadBytes(std::uint8_t* buffer, std::size_t capacity) override;
    bool SendBytes(CFrameBuffer& frame, std::uint32_t& error) override;
    void ShowPortError(std::uint32_t error) override;
    // Writes `length` bytes as one output report after report ID 0, padded
    // with zero bytes. Returns the number of bytes written, 0 on failure.
    std::uint32_t WriteInterruptReport(const std::uint8_t* bytes, std::uint32_t length);

private:
    // The open device as both threads see it; guarded by m_mutex. Each
    // successful open gets a new number, so the receive thread can tell a
    // device opened again from the one it was reading.
    struct COpenDevice {
        std::shared_ptr<CHidDevice> device;
        HidCapabilities caps;
        std::uint32_t number = 0;
    };
    enum class EServeEnd { Closed, Gone };

    bool TakeDevice(const std::string& path);
    void Trace(const char* format, std::uint32_t value);

    // --- receive thread ---
    void ReadLoop();
    COpenDevice OpenDeviceToRead();
    EServeEnd ServeDevice(const COpenDevice& open);
    // False when the device was closed while the bytes waited for room.
    bool PutIntoRing(const std::uint8_t* bytes, std::size_t count, std::uint32_t number);
    void PauseWhileIdle(std::uint32_t lastNumber);

    CHidPlatform& m_platform;
    CTransportNotifier& m_notifier;
    CNotifierSlot<> m_dataReady;
    CNotifierSlot<std::uint32_t> m_deviceGone;

    // Window thread only.
    std::int32_t m_vendorId = 0;
    std::int32_t m_productId = 0;
    std::string m_devicePath;
    std::string m_lastOpenError;

    std::mutex m_mutex;
    // Wakes the receive thread from its pause or from waiting for room in the
    // ring, and Initialize when the thread runs.
    std::condition_variable m_wake;
    COpenDevice m_open;
    bool m_threadStarted = false;

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stopThread{false};
    CReceiveRing m_ring;
    // The device number whose bytes the ring holds; the window thread reads
    // the ring only when it is the open device's number.
    std::atomic<std::uint32_t> m_ringConnection{0};
    std::thread m_thread;
};

}  // namespace tarvik
