/*
 * Guards reading the files a technician names. CheckNamedFile asks the file system for the file's
 * kind and size. ReadNamedFile runs that check first, then reads in 4 KiB pieces up to one byte
 * past the limit. OthersMayRead reports the group and other read bits, and SizeText writes the
 * limits in the texts.
 */
#include "files/named_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tarvik {

namespace fs = std::filesystem;

namespace {

std::string Named(const std::string& path, const std::string& what) {
    return "the " + what + " " + path;
}

std::string TooLarge(const std::string& path, const std::string& what, std::uintmax_t maxBytes) {
    return "Can not read " + Named(path, what) + ": it is larger than " + SizeText(maxBytes);
}

}  // namespace

bool CheckNamedFile(const std::string& path, const std::string& what, std::uintmax_t maxBytes,
                    std::string& error) {
    std::error_code failure;
    const fs::file_status status = fs::status(path, failure);
    if (failure) {
        error = "Can not open " + Named(path, what) + ": " + failure.message();
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "Can not read " + Named(path, what) + ": it is not a regular file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, failure);
    // If the size cannot be taken, the file is let through here; ReadNamedFile still stops at the
    // limit while reading.
    if (!failure && size > maxBytes) {
        error = TooLarge(path, what, maxBytes);
        return false;
    }
    return true;
}

bool ReadNamedFile(const std::string& path, const std::string& what, std::uintmax_t maxBytes,
                   std::string& contents, std::string& error) {
    contents.clear();
    if (!CheckNamedFile(path, what, maxBytes, error)) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "Can not open " + Named(path, what);
        return false;
    }
    // The file may have grown since it was measured: one byte more than
    // allowed is enough to refuse it.
    const std::uintmax_t readLimit = maxBytes + 1;
    char buffer[4096];
    // Each pass asks for at most what is left below readLimit, so no more than maxBytes + 1 bytes
    // are ever held; a short read at end of file fails the stream and ends the loop.
    while (contents.size() < readLimit) {
        const std::uintmax_t wanted =
            std::min<std::uintmax_t>(sizeof buffer, readLimit - contents.size());
        file.read(buffer, static_cast<std::streamsize>(wanted));
        contents.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (!file) {
            break;
        }
    }
    // End of file sets fail but not bad, so only bad marks a real read error.
    if (file.bad()) {
        contents.clear();
        error = "Can not read " + Named(path, what);
        return false;
    }
    // With maxBytes 4096, a file that has reached 4097 bytes by the time it is read is refused
    // here and its contents dropped.
    if (contents.size() > maxBytes) {
        contents.clear();
        error = TooLarge(path, what, maxBytes);
        return false;
    }
    return true;
}

bool OthersMayRead(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    std::error_code failure;
    const fs::perms permissions = fs::status(path, failure).permissions();
    // A failed status or unknown permissions count as not readable by others.
    return !failure && permissions != fs::perms::unknown &&
           (permissions & (fs::perms::group_read | fs::perms::others_read)) != fs::perms::none;
#endif
}

std::string SizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kKiB = 1024;
    // Whole MiB are tried first: 16777216 gives "16 MiB", 4096 gives "4 KiB", 1500 gives "1500
    // bytes".
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0) {
        return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
    }
    if (bytes >= kKiB && bytes % kKiB == 0) {
        return std::to_string(bytes / kKiB) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

}  // namespace tarvik
