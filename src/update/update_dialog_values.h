#pragma once

#include <cstdint>
#include <string>

namespace tarvik {

// What the update dialog shows and, after OK, holds; it keeps the values of
// its last use.
struct CUpdateDialogValues {
    std::string m_updateFileName;
    std::int32_t m_bootLoaderPassword = 0;  // 0 to 2147483647
    std::int32_t m_magicNumber = 0;         // 0 to 2147483647
};

}  // namespace tarvik
