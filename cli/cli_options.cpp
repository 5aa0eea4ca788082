#include "cli_options.h"

namespace tarvik::cli {

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
    GlobalOptions& options = line.options;
    if (!frontend::ReadEnvironment(options, error)) {
        return false;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        switch (frontend::TakeDeviceOption(args, i, options, error)) {
            case frontend::EOptionMatch::Taken:
                continue;
            case frontend::EOptionMatch::Malformed:
                return false;
            case frontend::EOptionMatch::NotMine:
                break;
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
        std::string value;
        bool matched = false;
        if (!frontend::TakeValue(args, i, "--password", value, matched)) {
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
