#include "cli_options.h"

namespace tarvik::cli {

void AddGlobalOptions(CLI::App& app, GlobalOptions& options) {
    frontend::AddDeviceOptions(app, options);
    app.add_option_function<std::string>(
           "--password", [&options](const std::string& text) { options.password = text; },
           "what to enter when the tool asks for a password")
        ->type_name("PW");
    app.add_flag("--yes", options.yes, "answer OK when the tool asks for confirmation");
    app.add_flag("--json", options.json,
                 "print one JSON document: the device's fields as read, the command's "
                 "results, all messages and \"ok\"");
    app.add_flag("-v,--verbose", options.verbose,
                 "print traces of the USB link and the commands on standard error");
}

}  // namespace tarvik::cli
