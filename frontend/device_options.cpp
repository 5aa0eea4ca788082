/*
 * Registers the device options on a CLI11 command line, with each value checked by a validator as
 * it is read, and then fills in from the environment and a password file whatever the command line
 * left unset. The order matters: AddDeviceOptions and TakeLastOfRepeatedOptions run before
 * parsing, and ReadEnvironment runs after it. That way a value already set keeps priority over
 * TARVIK_VENDOR_ID, TARVIK_HISTORY and TARVIK_SERVICE_PASSWORD. SettingsFrom then turns the merged
 * DeviceOptions into CSettings, keeping the defaults where no value was found. The --vendor-id
 * validator, its callback and the environment reading all call ParseVendorId, so all three accept
 * the same texts.
 */
#include "device_options.h"

#include <cerrno>
#include <cstdlib>

#include "files/named_file.h"
#include "frontend/platforms.h"
#include "frontend/secret_file.h"

namespace tarvik::frontend {

// Takes plain decimal or 0x/0X-prefixed hexadecimal, with no sign, spaces or trailing characters.
// For example, "0x1209" gives 4617, while "0x", "65536" and "12ab" give none.
std::optional<int> ParseVendorId(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    const std::string digits = hex ? text.substr(2) : text;
    // The characters are checked first because strtoul alone would accept a leading sign or
    // spaces, and would stop without complaint at the first bad character.
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                              std::string::npos) {
        return std::nullopt;
    }
    // errno is cleared so that only this call's ERANGE is seen. A digit string too long for
    // unsigned long saturates and sets it, and anything that fits but exceeds 0xFFFF fails the
    // range check.
    errno = 0;
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno != 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

namespace {

// Where the history is kept unless told otherwise, as the help says it.
#ifdef _WIN32
constexpr const char* kDefaultHistoryFile = "%APPDATA%\\tarvik\\history.sqlite";
#else
constexpr const char* kDefaultHistoryFile =
    "$XDG_DATA_HOME/tarvik/history.sqlite (XDG_DATA_HOME is ~/.local/share when unset)";
#endif

// Why a value typed for --vendor-id will not do; empty when it will.
std::string VendorIdProblem(const std::string& text) {
    // Used as a CLI11 validator, where an empty string means the text passes and any other string
    // is the reason shown to the user.
    return ParseVendorId(text) ? std::string()
                               : "takes a USB vendor ID from 0 to 0xFFFF, not \"" + text + "\"";
}

std::string ServicePasswordProblem(const std::string& text) {
    // An empty service password would open every guarded command with an
    // empty entry.
    return text.empty() ? "must not be empty" : std::string();
}

// An empty location would be taken for none, and the default file used.
std::string HistoryProblem(const std::string& text) {
    // The validator cannot tell a file from a URI. It only refuses the empty text, which the rest
    // of the code reads as "use the default file".
    return text.empty() ? "must name a file or a postgresql:// URI" : std::string();
}

// Shows --simulate's optional value as it is written, not as the marker that
// stands for "no profile".
class CHelpFormatter : public CLI::Formatter {
public:
    // Where the formatted name contains "{-}", those 3 characters are replaced, so "--simulate{-}"
    // is listed as "--simulate[=PROFILE.json]". Every other name is returned as the base formatter
    // made it.
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        std::string name = CLI::Formatter::make_option_name(option, positional);
        const std::size_t marker = name.find("{-}");
        return marker == std::string::npos ? name : name.replace(marker, 3, "[=PROFILE.json]");
    }
};

}  // namespace

void AddDeviceOptions(CLI::App& app, DeviceOptions& options) {
    // Installed for the whole app, so every option's help name passes through CHelpFormatter,
    // although only --simulate's name carries the marker.
    app.formatter(std::make_shared<CHelpFormatter>());
    // A flag, so that its optional value can only come as --simulate=FILE and
    // the next argument is never taken for it.
    CLI::Option* simulate =
        app.add_flag("--simulate{-}")
            ->description(
                "use the virtual Wardpost instead of a real device; =PROFILE.json (at most " +
                SizeText(kMaxProfileBytes) + ") makes it a device of your own")
            ->each([&options](const std::string& value) {
                // A bare --simulate delivers "-", the default given in braces in its name, which
                // leaves profilePath empty and selects the built-in device. For example,
                // --simulate=dev.json sets profilePath to "dev.json".
                options.simulate = true;
                options.profilePath = value == "-" ? std::string() : value;
            });
    // The option is kept as a pointer so that --replay can exclude it below.
    CLI::Option* device =
        app.add_option("--device", options.devicePath, "use this hidraw device node")
            ->type_name("PATH");
    // The two excludes make CLI11 refuse a command line that gives --replay together with
    // --simulate or --device.
    app.add_option("--replay", options.replayPath,
                   "use a device that answers as the one recorded in FILE.pcapng (made with "
                   "--capture) did, in the recorded order; a request that differs from the "
                   "recording ends the run")
        ->type_name("FILE.pcapng")
        ->excludes(simulate)
        ->excludes(device);
    app.add_option(
           "--capture", options.capturePath,
           "write every report to and from the device into FILE.pcapng, a new file that "
           "Wireshark reads (link type USB Linux mmapped); only you may read it, as it holds "
           "the device's password that a login reads")
        ->type_name("FILE.pcapng");
    // The validator refuses every text that ParseVendorId rejects, so a --vendor-id that passes
    // the check always leaves vendorId set.
    app.add_option_function<std::string>(
           "--vendor-id",
           [&options](const std::string& text) { options.vendorId = ParseVendorId(text); },
           "USB vendor ID (also TARVIK_VENDOR_ID; default 0x1209)")
        ->type_name("ID")
        ->check(CLI::Validator(VendorIdProblem, ""));
    // servicePassword is optional, so giving this option makes ReadEnvironment skip both the
    // password file and TARVIK_SERVICE_PASSWORD.
    app.add_option_function<std::string>(
           "--service-password",
           [&options](const std::string& text) { options.servicePassword = text; },
           "service password, never empty; visible to every user of the machine, so prefer "
           "--service-password-file or TARVIK_SERVICE_PASSWORD")
        ->type_name("PW")
        ->check(CLI::Validator(ServicePasswordProblem, ""));
    app.add_option("--service-password-file", options.servicePasswordFile,
                   "read the service password from the first line of FILE, a regular file of "
                   "at most " +
                       SizeText(kMaxSecretFileBytes) + " that only you may read")
        ->type_name("FILE");
    CLI::Option* history =
        app.add_option("--history", options.history,
                       "keep the device history here: a file, or a postgresql:// URI for a team "
                       "server (also TARVIK_HISTORY; a server password comes from PGPASSWORD or "
                       "~/.pgpass); recording is on by default, into " +
                           std::string(kDefaultHistoryFile))
            ->type_name("PATH|URI")
            ->check(CLI::Validator(HistoryProblem, ""));
    // ReadEnvironment may still copy TARVIK_HISTORY into history, because noHistory is a separate
    // field that it never reads.
    app.add_flag("--no-history", options.noHistory,
                 "record nothing in the device history for this run")
        ->excludes(history);
}

void TakeLastOfRepeatedOptions(CLI::App& app) {
    for (CLI::Option* option : app.get_options()) {
        // Arguments without a name keep their count: a word too many is a
        // mistake, not a correction.
        if (option->nonpositional()) {
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }
    // An empty filter takes every subcommand, and the recursion reaches each nested level in turn.
    for (CLI::App* command : app.get_subcommands({})) {
        TakeLastOfRepeatedOptions(*command);
    }
}

// The steps run in a fixed order: vendor ID, password file, history, then password variable.
// Because the file is read before TARVIK_SERVICE_PASSWORD, a password from the file wins over the
// variable. A variable that is present but malformed fails the call instead of being ignored.
bool ReadEnvironment(DeviceOptions& options, std::string& error) {
    const char* vendor = std::getenv("TARVIK_VENDOR_ID");
    if (vendor != nullptr && !options.vendorId) {
        options.vendorId = ParseVendorId(vendor);
        if (!options.vendorId) {
            error = "TARVIK_VENDOR_ID is not a USB vendor ID (0 to 0xFFFF)";
            return false;
        }
    }
    // The file is opened only when --service-password gave nothing, so when both options are
    // given, the command-line value wins.
    if (!options.servicePassword && !options.servicePasswordFile.empty()) {
        std::string secret;
        if (!ReadSecretFile(options.servicePasswordFile, "service password file", secret, error,
                            options.warnings)) {
            return false;
        }
        // ReadSecretFile refuses an empty file, but a file whose first line is empty, such as
        // "\nsecret", still yields an empty secret, which is caught here.
        if (secret.empty()) {
            error = "The service password file " + options.servicePasswordFile +
                    " gives an empty password";
            return false;
        }
        options.servicePassword = secret;
    }
    // An empty TARVIK_HISTORY is copied as it is and so leaves the default file in use; only the
    // command line refuses an empty value.
    const char* history = std::getenv("TARVIK_HISTORY");
    if (history != nullptr && options.history.empty()) {
        options.history = history;
    }
    const char* service = std::getenv("TARVIK_SERVICE_PASSWORD");
    if (service != nullptr && !options.servicePassword) {
        if (*service == '\0') {
            // An empty service password would open every guarded command
            // with an empty entry.
            error = "TARVIK_SERVICE_PASSWORD must not be empty";
            return false;
        }
        options.servicePassword = service;
    }
    return true;
}

// Fields the options leave unset keep the values a default-constructed CSettings holds. The device
// choice, history and capture options do not reach the settings.
CSettings SettingsFrom(const DeviceOptions& options) {
    CSettings settings;
    if (options.vendorId) {
        settings.usbVendorId = *options.vendorId;
    }
    if (options.servicePassword) {
        settings.servicePassword = *options.servicePassword;
    }
    return settings;
}

}  // namespace tarvik::frontend
