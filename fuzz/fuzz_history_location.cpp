// Any text as --history or TARVIK_HISTORY: a server URI must never keep a
// password, and what is shown of a location must read back as the same place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "history/history_location.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string Parts(const tarvik::history::CHistoryLocation& location) {
    const tarvik::history::CServerLocation& s = location.server;
    std::string parts = s.host + '\n' + s.port + '\n' + s.database + '\n' + s.user + '\n';
    for (const auto& [name, value] : s.options) {
        Require(name != "password");
        parts += name + '=' + value + '\n';
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto location = tarvik::history::ParseHistoryLocation(text, error);
    if (!location) {
        Require(!error.empty());
        return 0;
    }
    if (!location->onServer) {
        Require(location->sqlitePath == text);
        return 0;
    }
    const std::string shown = location->Display();
    const auto again = tarvik::history::ParseHistoryLocation(shown, error);
    Require(again && again->onServer);
    Require(Parts(*again) == Parts(*location));
    return 0;
}
