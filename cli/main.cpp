#include <iostream>

#include "cli_app.h"

int main(int argc, char** argv) {
    return tarvik::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                               std::cerr);
}
