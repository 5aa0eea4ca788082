// Command texts come from modification files as well as from the tool itself,
// so the parser must take any bytes. The first input byte chooses whether a
// symbol table is installed (so that names in address arguments are looked up);
// the rest is the command text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/command_parser.h"
#include "protocol/command_table.h"
#include "protocol/symbol_table.h"

namespace {

class CCountingReporter : public tarvik::CErrorReporter {
public:
    void ShowError(const std::string& text) override {
        if (text.empty()) {
            std::abort();
        }
        ++m_count;
    }
    int m_count = 0;
};

const tarvik::CSymbols& FuzzSymbols() {
    static const tarvik::CSymbols symbols = [] {
        tarvik::CSymbols table;
        for (const std::u16string name : {u"A", u"REG", u"ADDR"}) {
            tarvik::CSymbol symbol;
            symbol.m_name = name;
            symbol.m_value = -1;
            table.m_buckets[tarvik::HashName(name)].push_back(symbol);
        }
        return table;
    }();
    return symbols;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const tarvik::CSymbols* symbols = (data[0] & 1) != 0 ? &FuzzSymbols() : nullptr;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    // The session's frame buffer still holds the last frame it sent: what the
    // parser accepts, and the frame's id and length, must not depend on it.
    // (Payload bytes the grammar names nothing for keep the stale bytes, as
    // designed.)
    tarvik::CFrameBuffer frame;
    frame.fill(static_cast<std::uint8_t>(data[0] | 0x80));
    CCountingReporter errors;
    const bool accepted = tarvik::ParseCommand(text, frame, errors, symbols);
    tarvik::CFrameBuffer fresh{};
    CCountingReporter freshErrors;
    if (tarvik::ParseCommand(text, fresh, freshErrors, symbols) != accepted ||
        freshErrors.m_count != errors.m_count) {
        std::abort();
    }

    if (accepted) {
        // An accepted frame is silent, names a known command and fits a frame.
        const auto frameSize = tarvik::CompleteFrame(frame);
        if (errors.m_count != 0 ||
            tarvik::FindCommandById(frame[tarvik::kMessageIdOffset]) == nullptr || !frameSize ||
            tarvik::CompleteFrame(fresh) != frameSize ||
            frame[tarvik::kMessageIdOffset] != fresh[tarvik::kMessageIdOffset]) {
            std::abort();
        }
    } else {
        // At most a symbol lookup and the command's own text.
        const bool tooLong = text.size() > tarvik::kMaxCommandText;
        if (errors.m_count > 2 || (tooLong && errors.m_count != 1)) {
            std::abort();
        }
    }
    return 0;
}
