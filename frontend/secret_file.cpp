/*
 * Reads a secret from the first line of a size-limited file. A file that others may read still
 * gives its secret, but a warning is added to the list.
 */
#include "frontend/secret_file.h"

#include "files/named_file.h"

namespace tarvik::frontend {

bool ReadSecretFile(const std::string& path, const std::string& what, std::string& secret,
                    std::string& error, std::vector<std::string>& warnings) {
    std::string contents;
    if (!ReadNamedFile(path, what, kMaxSecretFileBytes, contents, error)) {
        return false;
    }
    if (contents.empty()) {
        error = "The " + what + " " + path + " is empty";
        return false;
    }
    if (OthersMayRead(path)) {
        warnings.push_back("Warning: other users of this machine may read the " + what + " " +
                           path + "; make it private with chmod 600 " + path);
    }
    // Without a newline, find gives npos and substr takes the whole contents. For example,
    // "pw\r\nrest" gives "pw". A first line that is empty gives an empty secret, and the call
    // still returns true.
    const std::size_t end = contents.find('\n');
    secret = contents.substr(0, end);
    if (!secret.empty() && secret.back() == '\r') {
        secret.pop_back();
    }
    return true;
}

}  // namespace tarvik::frontend
