/*
 * Move-only owner of one Win32 handle, which it closes through the same CWin32Calls it was given.
 * A moved-from owner holds null and closes nothing.
 */
#pragma once

#include <utility>

#include "usb/windows/win32_calls.h"

namespace tarvik {

// Owns a Win32 handle and closes it through the calls when let go.
class COwnedHandle {
public:
    COwnedHandle(CWin32Calls& calls, Win32Handle handle) : m_calls(&calls), m_handle(handle) {}
    ~COwnedHandle() {
        if (m_handle != nullptr) {
            m_calls->CloseHandle(m_handle);
        }
    }
    COwnedHandle(COwnedHandle&& other) noexcept
        : m_calls(other.m_calls), m_handle(std::exchange(other.m_handle, nullptr)) {}
    // Swapping hands the old handle to `other`, which closes it when it goes away.
    COwnedHandle& operator=(COwnedHandle&& other) noexcept {
        std::swap(m_calls, other.m_calls);
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    COwnedHandle(const COwnedHandle&) = delete;
    COwnedHandle& operator=(const COwnedHandle&) = delete;

    Win32Handle Get() const { return m_handle; }

private:
    CWin32Calls* m_calls;
    Win32Handle m_handle;
};

}  // namespace tarvik
