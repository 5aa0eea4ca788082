/*
 * Watches HID device-interface notices on a message-only window served by a thread of its own.
 * Start launches Run and blocks on a promise until Run reports whether the class, the window and
 * the registration all succeeded. On success Run goes on pumping messages, and WindowProc hands
 * each WM_DEVICECHANGE to Deliver, which calls the callback on that thread. The window finds its
 * object through GWLP_USERDATA. Letting go posts WM_CLOSE, which unregisters and destroys the
 * window; WM_DESTROY then quits the loop so the thread can be joined.
 */
#include "usb/windows/notice_window.h"

#include <future>
#include <string>
#include <thread>
#include <utility>

#include "usb/windows/win32_headers.h"

namespace tarvik {

namespace {

constexpr wchar_t kWindowClass[] = L"TarvikDeviceNotices";

class CNoticeWindow : public CNoticeRegistration {
public:
    explicit CNoticeWindow(DeviceChangeCallback callback) : m_callback(std::move(callback)) {}

    ~CNoticeWindow() override {
        if (m_thread.joinable()) {
            PostMessageW(m_window, WM_CLOSE, 0, 0);
            m_thread.join();
        }
    }
    CNoticeWindow(const CNoticeWindow&) = delete;
    CNoticeWindow& operator=(const CNoticeWindow&) = delete;

    // The error that kept the window from watching, or ERROR_SUCCESS once it does.
    DWORD Start() {
        std::promise<DWORD> started;
        std::future<DWORD> result = started.get_future();
        // Run sets `started` on each of its paths before it returns or enters its loop, so this
        // reference to a local is used only while Start waits below.
        m_thread = std::thread([this, &started] { Run(started); });
        const DWORD error = result.get();
        if (error != ERROR_SUCCESS) {
            // Run has already returned here. Joining leaves the thread unjoinable, so the
            // destructor does not post to a window that is gone.
            m_thread.join();
        }
        return error;
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // This is null for messages that arrive before Run stores the pointer, such as those sent
        // during CreateWindowExW.
        auto* self = reinterpret_cast<CNoticeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        switch (message) {
            case WM_DEVICECHANGE:
                if (self != nullptr) {
                    self->Deliver(static_cast<std::uint32_t>(wParam),
                                  reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam));
                }
                return TRUE;
            case WM_CLOSE:
                if (self != nullptr && self->m_registration != nullptr) {
                    UnregisterDeviceNotification(self->m_registration);
                    self->m_registration = nullptr;
                }
                DestroyWindow(window);
                return 0;
            case WM_DESTROY:
                // Makes GetMessageW return 0, which ends Run's loop and so the thread.
                PostQuitMessage(0);
                return 0;
            default:
                return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    void Deliver(std::uint32_t code, const DEV_BROADCAST_HDR* header) {
        // A record of another type, or no record at all, reaches the callback with a null path.
        if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
            m_callback(code, nullptr);
            return;
        }
        const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
        if (!IsEqualGUID(record->dbcc_classguid, m_hidGuid)) {
            m_callback(code, nullptr);
            return;
        }
        // The name is copied up to its terminating null; the copy lives only for the callback
        // call.
        const std::u16string path(reinterpret_cast<const char16_t*>(record->dbcc_name));
        m_callback(code, &path);
    }

    void Run(std::promise<DWORD>& started) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        // The class belongs to the process, so a second window finds it registered already and
        // goes on.
        if (RegisterClassW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            started.set_value(GetLastError());
            return;
        }
        m_window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   instance, nullptr);
        if (m_window == nullptr) {
            started.set_value(GetLastError());
            return;
        }
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        HidD_GetHidGuid(&m_hidGuid);
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = m_hidGuid;
        m_registration =
            RegisterDeviceNotificationW(m_window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        if (m_registration == nullptr) {
            const DWORD error = GetLastError();
            DestroyWindow(m_window);
            started.set_value(error);
            return;
        }
        started.set_value(ERROR_SUCCESS);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
    }

    DeviceChangeCallback m_callback;
    std::thread m_thread;
    // Notice thread only, once started.
    HWND m_window = nullptr;
    HDEVNOTIFY m_registration = nullptr;
    GUID m_hidGuid{};
};

}  // namespace

std::unique_ptr<CNoticeRegistration> StartNoticeWindow(DeviceChangeCallback callback,
                                                       std::uint32_t& error) {
    auto window = std::make_unique<CNoticeWindow>(std::move(callback));
    error = window->Start();
    if (error != ERROR_SUCCESS) {
        return nullptr;
    }
    return window;
}

}  // namespace tarvik
