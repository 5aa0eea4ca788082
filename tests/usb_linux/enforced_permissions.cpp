/*
 * Takes the two capabilities that override file permission checks out of the calling thread's
 * effective set while an instance lives, and puts back the saved sets when it is destroyed. Both
 * calls go through raw capget and capset with a version 3 header and pid 0, which names the
 * calling thread.
 */
#include "enforced_permissions.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace tarvik::test {

namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

CEnforcedPermissions::CEnforcedPermissions() {
    if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
        throw std::runtime_error("cannot read the thread's capabilities");
    }
    // Only the effective set loses the two bits; they stay in the permitted set, and that is what
    // lets the destructor raise them again.
    __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
    dropped[0].effective &= ~kOverrides;
    if (::syscall(SYS_capset, &m_header, dropped) != 0) {
        throw std::runtime_error("cannot drop the thread's capabilities");
    }
}

CEnforcedPermissions::~CEnforcedPermissions() {
    ::syscall(SYS_capset, &m_header, m_saved);
}

}  // namespace tarvik::test
