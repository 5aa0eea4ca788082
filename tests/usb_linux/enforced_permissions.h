#pragma once

#include <linux/capability.h>

namespace tarvik::test {

// Holds the calling thread to file permissions even when it runs as root:
// drops the capabilities that override them, for as long as this lives.
// Capabilities belong to threads, so the rest of the process keeps them.
class CEnforcedPermissions {
public:
    CEnforcedPermissions();
    ~CEnforcedPermissions();
    CEnforcedPermissions(const CEnforcedPermissions&) = delete;
    CEnforcedPermissions& operator=(const CEnforcedPermissions&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

}  // namespace tarvik::test
