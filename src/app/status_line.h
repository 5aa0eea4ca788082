#pragma once

#include "app/session_status.h"

namespace tarvik {

// Where the session says, whenever it changes, what the technician should
// know at a glance: the device, what runs, and what the last command did.
class CStatusLine {
public:
    virtual ~CStatusLine() = default;
    virtual void ShowStatus(const CSessionStatus& status) = 0;
};

}  // namespace tarvik
