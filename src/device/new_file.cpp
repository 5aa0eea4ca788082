#include "device/new_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <cstdio>
#endif

namespace tarvik {

bool CreateNewFile(const std::string& path) {
#ifdef _WIN32
    // The Windows C library ignores fopen's "x" and would truncate a file of
    // that name; _O_EXCL makes the same check where it takes effect.
    const int file =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file < 0) {
        return false;
    }
    _close(file);
    return true;
#else
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
#endif
}

}  // namespace tarvik
