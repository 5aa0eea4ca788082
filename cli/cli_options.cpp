/*
 * Registers the options that may appear anywhere on the command line on a CLI11 app, and after
 * parsing resolves the password from its other sources. AddGlobalOptions runs before parsing;
 * ReadPasswordSources runs after it and fills options.password only when --password left it unset.
 */
#include "cli_options.h"

#include <cstdlib>

#include "files/named_file.h"
#include "frontend/secret_file.h"

namespace tarvik::cli {

void AddGlobalOptions(CLI::App& app, GlobalOptions& options) {
    frontend::AddDeviceOptions(app, options);
    // An option function rather than a bound variable, so options.password stays unset when the
    // option is absent; ReadPasswordSources tells absent from empty by that.
    app.add_option_function<std::string>(
           "--password", [&options](const std::string& text) { options.password = text; },
           "what to enter when the tool asks for a password; visible to every user of "
           "the machine, so prefer --password-file, TARVIK_PASSWORD or the prompt")
        ->type_name("PW");
    app.add_option("--password-file", options.passwordFile,
                   "read the password from the first line of FILE, a regular file of at most " +
                       SizeText(frontend::kMaxSecretFileBytes) + " that only you may read")
        ->type_name("FILE");
    app.add_flag("--yes", options.yes, "answer OK when the tool asks for confirmation");
    app.add_flag("--json", options.json,
                 "print one JSON document: the device's fields as read, the command's "
                 "results, all messages and \"ok\"");
    app.add_flag("-v,--verbose", options.verbose,
                 "print traces of the USB link and the commands on standard error");
}

bool ReadSecret(const std::string& path, const char* what, const char* variable,
                std::optional<std::string>& secret, std::string& error,
                std::vector<std::string>& warnings) {
    // A named file wins: the environment variable is then not read, and a failed read leaves
    // `secret` as it was.
    if (!path.empty()) {
        std::string line;
        if (!frontend::ReadSecretFile(path, what, line, error, warnings)) {
            return false;
        }
        secret = line;
        return true;
    }
    // A variable set to an empty value still counts and gives an empty secret.
    if (const char* value = std::getenv(variable)) {
        secret = value;
    }
    return true;
}

bool ReadPasswordSources(GlobalOptions& options, std::string& error) {
    return options.password || ReadSecret(options.passwordFile, "password file", "TARVIK_PASSWORD",
                                          options.password, error, options.warnings);
}

}  // namespace tarvik::cli
