#include "window/tarvik_app.h"

int main(int argc, char** argv) {
    tarvik::frontend::DeviceOptions options;
    if (const auto status = tarvik::ParseWindowOptions(argc, argv, options)) {
        return *status;
    }
    tarvik::CTarvikApp app(argc, argv);
    return app.Run(options);
}
