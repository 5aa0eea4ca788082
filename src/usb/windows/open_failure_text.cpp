/*
 * Builds the user's message for a failed open. Errors in the table get a fixed explanation; any
 * other error gets the system's text and its numeric code.
 */
#include "usb/windows/open_failure_text.h"

#include <array>

#include "usb/windows/win32_calls.h"

namespace tarvik {

namespace {

struct KnownFailure {
    std::uint32_t error;
    const char* explanation;
};

// Three not-found codes share one explanation; the first matching entry wins.
constexpr std::array<KnownFailure, 5> kKnownFailures = {{
    {win32_error::kFileNotFound, "the device is no longer plugged in"},
    {win32_error::kPathNotFound, "the device is no longer plugged in"},
    {win32_error::kDeviceNotConnected, "the device is no longer plugged in"},
    {win32_error::kAccessDenied,
     "access denied: another program holds the device; close it and plug the device in again"},
    {win32_error::kSharingViolation,
     "another program has the device open without sharing it; close that program"},
}};

}  // namespace

std::string OpenFailureText(const std::string& path, std::uint32_t error,
                            const std::string& systemText) {
    for (const KnownFailure& known : kKnownFailures) {
        if (known.error == error) {
            return "Cannot open " + path + ": " + known.explanation;
        }
    }
    // For example, error 87 with systemText S on path P gives "Cannot open P: S (error 87)".
    return "Cannot open " + path + ": " + systemText + " (error " + std::to_string(error) + ")";
}

}  // namespace tarvik
