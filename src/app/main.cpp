/*
 * Builds the application from the command line and returns its Run result.
 */
#include "app/tarvik_app.h"

int main(int argc, char** argv) {
    tarvik::CTarvikApp app(argc, argv);
    return app.Run();
}
