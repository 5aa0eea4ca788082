#include "cli_options.h"

#include <cerrno>
#include <cstdlib>

namespace tarvik::cli {
namespace {

// "--name=value" or "--name value".
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::string& value, bool& matched) {
    const std::string& arg = args[i];
    const std::string withEquals = name + "=";
    matched = false;
    if (arg.rfind(withEquals, 0) == 0) {
        matched = true;
        value = arg.substr(withEquals.size());
        return true;
    }
    if (arg != name) {
        return true;
    }
    matched = true;
    if (i + 1 >= args.size()) {
        return false;
    }
    value = args[++i];
    return true;
}

}  // namespace

std::optional<int> ParseVendorId(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                              std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno != 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
    GlobalOptions& options = line.options;
    if (const char* vendor = std::getenv("TARVIK_VENDOR_ID")) {
        options.vendorId = ParseVendorId(vendor);
        if (!options.vendorId) {
            error = "TARVIK_VENDOR_ID is not a USB vendor ID (0 to 0xFFFF)";
            return false;
        }
    }
    if (const char* service = std::getenv("TARVIK_SERVICE_PASSWORD")) {
        options.servicePassword = service;
    }
    const auto refuseEmptyServicePassword = [&](const char* source) {
        // An empty service password would open every guarded command with an
        // empty entry.
        error = std::string(source) + " must not be empty";
        return false;
    };
    if (options.servicePassword && options.servicePassword->empty()) {
        return refuseEmptyServicePassword("TARVIK_SERVICE_PASSWORD");
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        bool matched = false;
        if (arg == "--simulate") {
            options.simulate = true;
            continue;
        }
        if (arg.rfind("--simulate=", 0) == 0) {
            options.simulate = true;
            options.profilePath = arg.substr(11);
            continue;
        }
        if (arg == "--yes") {
            options.yes = true;
            continue;
        }
        if (arg == "--json") {
            options.json = true;
            continue;
        }
        if (arg == "-v" || arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (!TakeValue(args, i, "--device", value, matched)) {
            error = "--device needs a hidraw device node";
            return false;
        }
        if (matched) {
            options.devicePath = value;
            continue;
        }
        if (!TakeValue(args, i, "--vendor-id", value, matched)) {
            error = "--vendor-id needs a USB vendor ID";
            return false;
        }
        if (matched) {
            options.vendorId = ParseVendorId(value);
            if (!options.vendorId) {
                error = "--vendor-id takes a USB vendor ID from 0 to 0xFFFF, not \"" + value + "\"";
                return false;
            }
            continue;
        }
        if (!TakeValue(args, i, "--service-password", value, matched)) {
            error = "--service-password needs a password";
            return false;
        }
        if (matched) {
            if (value.empty()) {
                return refuseEmptyServicePassword("--service-password");
            }
            options.servicePassword = value;
            continue;
        }
        if (!TakeValue(args, i, "--password", value, matched)) {
            error = "--password needs a password";
            return false;
        }
        if (matched) {
            options.password = value;
            continue;
        }
        if (line.command.empty() && (arg.empty() || arg[0] != '-')) {
            line.command = arg;
        } else {
            line.arguments.push_back(arg);
        }
    }
    return true;
}

}  // namespace tarvik::cli
