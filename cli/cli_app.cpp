/*
 * Runs one tarvik-cli invocation. Dispatch builds a fresh CLI11 app holding the global options and
 * every command, parses the arguments, and hands the single chosen command to its runner along
 * with the parsed options. encode, decode and the history command run straight after parsing. list
 * and the device commands first read the environment and the password sources and print any
 * warnings. RunCli wraps this and turns a failed flush of standard output into a failing status.
 */
#include "cli_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iterator>

#include "cli_options.h"
#include "command_plan.h"
#include "core_dumps.h"
#include "device_commands.h"
#include "exit_status.h"
#include "history_commands.h"
#include "protocol_console.h"
#include "sessionless_commands.h"

namespace tarvik::cli {
namespace {

// Shown under --help; it lists the statuses that Dispatch and the command runners return.
constexpr const char* kFooter =
    "Global options may stand before or after the command; COMMAND --help shows a\n"
    "command's own.\n"
    "\n"
    "Exit status: 0 when the command did what it says; 1 when the command text, the\n"
    "bytes, a precondition, a refused or not applied value, the device or a sequence\n"
    "stopped it, or the output could not be written; 2 for a usage error; 130 when\n"
    "Ctrl-C stopped it.\n"
    "settings diff, as diff(1): 0 when no setting differs from the template, 1 when\n"
    "some do, 2 when they could not be compared (template, device, login).";

// The commands that need no device session.
struct ConsoleCommands {
    // These pointers are owned by the app. Dispatch compares the chosen command's address against
    // them, so they are only meaningful while that app lives.
    CLI::App* encode;
    CLI::App* decode;
    CLI::App* list;
};

ConsoleCommands AddConsoleCommands(CLI::App& app, std::vector<std::string>& words) {
    ConsoleCommands commands{};
    // encode and decode fill the same `words`; require_subcommand(1) lets only one of them run.
    commands.encode = app.add_subcommand(
        "encode",
        "parse one command text (e.g. \"PR 260\") into a message frame and print "
        "the frame's bytes in hexadecimal");
    // Exactly one value is accepted, so an unquoted PR 260 arrives as two words and fails parsing.
    commands.encode->add_option("TEXT", words, "the whole command text, in quotes")
        ->required()
        ->expected(1);
    commands.decode = app.add_subcommand(
        "decode",
        "run received bytes (e.g. 01 00 12 03 11) through the receive parser and "
        "print each complete message as the tool shows it");
    commands.decode->add_option("HEX", words, "bytes in hexadecimal")->required();
    commands.list = app.add_subcommand("list", "the devices of the vendor that are present");
    return commands;
}

// The word where a command should be, when it names none: the first argument
// that is neither an option nor an option's value.
std::string CommandWord(const CLI::App& app, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // With the args --opt VALUE read, where --opt takes a value, VALUE is skipped and "read"
        // is returned.
        if (args[i].rfind('-', 0) != 0) {
            return args[i];
        }
        const CLI::Option* option = app.get_option_no_throw(args[i]);
        if (option != nullptr && option->get_expected_min() > 0) {
            ++i;  // its value
        }
    }
    return {};
}

// "--name=" would make the parser take the next argument as the value.
std::string EmptyValueProblem(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        // The size check leaves out a bare "--="; "--name=" yields "--name must not be empty".
        if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.back() == '=') {
            return arg.substr(0, arg.size() - 1) + " must not be empty";
        }
    }
    return {};
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool mayPrompt) {
    CLI::App app("Service tool for the Wardpost event counter.", "tarvik-cli");
    app.set_version_flag("--version", std::string("tarvik-cli ") + TARVIK_VERSION);
    app.footer(kFooter);
    // Exactly one command per run, so after a successful parse get_subcommands() holds exactly one
    // entry.
    app.require_subcommand(1);
    // Global options are known after the command too.
    app.fallthrough();
    GlobalOptions options;
    options.mayPrompt = mayPrompt;
    AddGlobalOptions(app, options);
    std::vector<std::string> words;
    const ConsoleCommands console = AddConsoleCommands(app, words);
    CommandPlan plan;
    AddDeviceCommands(app, plan);
    HistoryPlan historyPlan;
    const CLI::App* history = AddHistoryCommands(app, historyPlan);
    frontend::TakeLastOfRepeatedOptions(app);

    // With no arguments at all, the full help goes to err and the result is a usage error.
    if (args.empty()) {
        err << app.help();
        return kExitUsage;
    }
    if (const std::string problem = EmptyValueProblem(args); !problem.empty()) {
        err << problem << '\n';
        return kExitUsage;
    }
    // CLI11 takes the arguments last to first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // The word is searched for in the arguments' own order, not in the reversed copy.
        const std::string word = CommandWord(app, args);
        const auto commands = app.get_subcommands({});
        const bool known = std::any_of(commands.begin(), commands.end(),
                                       [&](const CLI::App* c) { return c->get_name() == word; });
        // This message is used only when no command was matched and the word names none of them.
        // Every other parse error, --help and --version included, goes through app.exit.
        if (app.get_subcommands().empty() && !word.empty() && !known) {
            err << "Unknown command \"" << word << "\"; see tarvik-cli --help\n";
            return kExitUsage;
        }
        const int status = app.exit(error, out, err);
        // app.exit returns 0 for --help and --version, which counts as success; any other parse
        // error is a usage error.
        return status == 0 ? kExitOk : kExitUsage;
    }
    const CLI::App& chosen = *app.get_subcommands().front();
    if (&chosen == console.encode) {
        return RunEncode(words, options.json, out, err);
    }
    if (&chosen == console.decode) {
        return RunDecode(words, options.json, out, err);
    }
    if (&chosen == history) {
        return RunHistoryCommand(chosen, options, historyPlan, out, err);
    }
    // Only the commands that use a device read the environment.
    std::string error;
    // Either failure is a usage error and stops before any device is touched.
    if (!frontend::ReadEnvironment(options, error) || !ReadPasswordSources(options, error)) {
        err << error << '\n';
        return kExitUsage;
    }
    for (const std::string& warning : options.warnings) {
        err << warning << '\n';
    }
    if (&chosen == console.list) {
        return ListDevices(options, out, err);
    }
    return RunDeviceCommand(chosen, options, plan, out, err);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool mayPrompt) {
    // The arguments and the environment may hold passwords already.
    KeepSecretsOutOfCoreDumps();
    const int status = Dispatch(args, out, err, mayPrompt);
    // A script must not take a result it never got (a full disk, a closed pipe).
    if (!out.flush()) {
        err << "tarvik-cli: cannot write to standard output\n";
        // A status that already reports a failure is kept; only a success becomes kExitFailed.
        return status == kExitOk ? kExitFailed : status;
    }
    return status;
}

}  // namespace tarvik::cli
