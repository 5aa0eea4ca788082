#include "cli_app.h"

#include <algorithm>
#include <iterator>

#include "cli_options.h"
#include "device_commands.h"
#include "exit_status.h"
#include "protocol_console.h"

namespace tarvik::cli {
namespace {

using CommandHandler = int (*)(const std::vector<std::string>&, bool json, std::ostream&,
                               std::ostream&);

struct CliCommand {
    const char* name;
    CommandHandler handler;
};

constexpr CliCommand kCommands[] = {
    {"encode", RunEncode},
    {"decode", RunDecode},
};

constexpr const char* kHelp =
    "Usage: tarvik-cli COMMAND [ARGUMENTS]\n"
    "Service tool for the Wardpost event counter.\n"
    "\n"
    "Protocol console:\n"
    "  encode TEXT      parse one command text (e.g. \"PR 260\") into a message frame\n"
    "                   and print the frame's bytes in hexadecimal\n"
    "  decode HEX...    run received bytes (e.g. 01 00 12 03 11) through the receive\n"
    "                   parser and print each complete message as the tool shows it\n"
    "\n"
    "\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when the command did what it says; 1 when the command text, the\n"
    "bytes, a precondition, a refused or not applied value, the device or a sequence\n"
    "stopped it, or the output could not be written; 2 for a usage error; 130 when\n"
    "Ctrl-C stopped it.\n";

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kHelp;
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        out << kHelp << '\n'
            << kDeviceCommandsHelp << "\nGlobal options (before or after the command):\n"
            << frontend::kDeviceOptionsHelp << kCommandLineOptionsHelp;
        return kExitOk;
    }
    if (args[0] == "--version") {
        out << "tarvik-cli " << TARVIK_VERSION << '\n';
        return kExitOk;
    }
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(args, line, error)) {
        err << error << '\n';
        return kExitUsage;
    }
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const CliCommand& c) { return line.command == c.name; });
    if (command != std::end(kCommands)) {
        return command->handler(line.arguments, line.options.json, out, err);
    }
    if (IsDeviceCommand(line.command)) {
        return RunDeviceCommand(line, out, err);
    }
    err << "Unknown command \"" << line.command << "\"; see tarvik-cli --help\n";
    return kExitUsage;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const int status = Dispatch(args, out, err);
    // A script must not take a result it never got (a full disk, a closed pipe).
    if (!out.flush()) {
        err << "tarvik-cli: cannot write to standard output\n";
        return status == kExitOk ? kExitFailed : status;
    }
    return status;
}

}  // namespace tarvik::cli
