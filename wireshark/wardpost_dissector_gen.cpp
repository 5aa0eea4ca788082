// Writes the Wardpost dissector for Wireshark: fills the Lua template's
// placeholders with the command table, the frame's fixed bytes and the
// device's default USB IDs, so that the dissector names every message id as
// the program does.
//
// Usage: wardpost_dissector_gen TEMPLATE OUTPUT

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "interfaces/settings.h"
#include "protocol/command_table.h"
#include "protocol/message_frame.h"

namespace {

std::string Hex(int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// One Lua table row per message id of the command table, in id order. The
// names that stand twice (TR, RF) name both their ids, as the response
// formatter names the answers.
std::string CommandNameRows() {
    std::string rows;
    for (int id = 0; id <= 0xFF; ++id) {
        if (const tarvik::CommandEntry* command =
                tarvik::FindCommandById(static_cast<std::uint8_t>(id))) {
            rows += "    [" + std::to_string(id) + "] = \"" + std::string(command->name) + "\",\n";
        }
    }
    return rows;
}

struct Placeholder {
    std::string_view name;
    std::string value;
};

// Replaces every placeholder; false, naming it, when the template lacks one,
// or when one is left that nothing fills.
bool FillTemplate(std::string& text, const Placeholder* begin, const Placeholder* end,
                  std::string& error) {
    for (const Placeholder* placeholder = begin; placeholder != end; ++placeholder) {
        std::size_t at = text.find(placeholder->name);
        if (at == std::string::npos) {
            error = "the template has no " + std::string(placeholder->name);
            return false;
        }
        for (; at != std::string::npos; at = text.find(placeholder->name, at)) {
            text.replace(at, placeholder->name.size(), placeholder->value);
            at += placeholder->value.size();
        }
    }
    const std::size_t left = text.find("@WARDPOST_");
    if (left != std::string::npos) {
        error = "the template has a placeholder nothing fills: " +
                text.substr(left, text.find('@', left + 1) + 1 - left);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: wardpost_dissector_gen TEMPLATE OUTPUT\n";
        return 2;
    }
    const std::string templatePath = argv[1];
    const std::string outputPath = argv[2];

    std::ifstream in(templatePath, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    if (!in) {
        std::cerr << "wardpost_dissector_gen: cannot read " << templatePath << "\n";
        return 1;
    }
    std::string text = read.str();

    const tarvik::CSettings defaults;
    const Placeholder placeholders[] = {
        {"@WARDPOST_COMMAND_NAMES@", CommandNameRows()},
        {"@WARDPOST_START_BYTE@", Hex(tarvik::kSoh, 2)},
        {"@WARDPOST_END_BYTE@", Hex(tarvik::kEtx, 2)},
        {"@WARDPOST_MAX_PAYLOAD@", std::to_string(tarvik::kMaxPayload)},
        {"@WARDPOST_FRAME_OVERHEAD@", std::to_string(tarvik::kFrameOverhead)},
        {"@WARDPOST_VENDOR_ID@", Hex(defaults.usbVendorId, 4)},
        {"@WARDPOST_PRODUCT_ID@", Hex(defaults.usbProductId, 4)},
    };
    std::string error;
    if (!FillTemplate(text, std::begin(placeholders), std::end(placeholders), error)) {
        std::cerr << "wardpost_dissector_gen: " << templatePath << ": " << error << "\n";
        return 1;
    }

    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "wardpost_dissector_gen: cannot write " << outputPath << "\n";
        std::remove(outputPath.c_str());
        return 1;
    }
    return 0;
}
