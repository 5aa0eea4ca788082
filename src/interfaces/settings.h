#pragma once

#include <string>

namespace tarvik {

// The program's two settings; the front ends take them from the command line
// or the environment (TARVIK_SERVICE_PASSWORD, TARVIK_VENDOR_ID).
struct CSettings {
    // Accepted by the password dialog whatever the device's own password is.
    std::string servicePassword = "#k7p=w";
    // USB vendor ID the device is looked up by (pid.codes, for open hardware).
    int usbVendorId = 0x1209;
    int usbProductId = 2;
};

}  // namespace tarvik
