/*
 * Starts the window program: options first, then a check that a display is reachable, then the
 * application, built while a window-system start object lives, and then run.
 */
#include <cstdlib>
#include <iostream>
#include <optional>

#include "window/tarvik_app.h"
#include "window/window_system_check.h"

int main(int argc, char** argv) {
    tarvik::frontend::DeviceOptions options;
    if (const auto status = tarvik::ParseWindowOptions(argc, argv, options)) {
        return *status;
    }
    const tarvik::EnvironmentLookup environment = [](const char* name) {
        return std::getenv(name);
    };
    if (const std::string why = tarvik::NoDisplayReason(environment); !why.empty()) {
        std::cerr << why << '\n';
        return tarvik::kExitNoDisplay;
    }
    // Built inside the block so that the start object is destroyed once construction ends, before
    // Run; the optional allows that late construction.
    std::optional<tarvik::CTarvikApp> app;
    {
        const tarvik::CWindowSystemStart start(environment);
        app.emplace(argc, argv);
    }
    return app->Run(options);
}
