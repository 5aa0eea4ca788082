// Throughput of the protocol core: what one poll tick and one step cost.
#include <benchmark/benchmark.h>

#include <vector>

#include "protocol/command_parser.h"
#include "protocol/receive_parser.h"
#include "protocol/response_formatter.h"

namespace tarvik {
namespace {

// Discards every parse error, so the benchmark times parsing alone.
class CIgnoreErrors : public CErrorReporter {
public:
    void ShowError(const std::string&) override {}
};

// A tick's worth of input: full-length WR answers back to back, as during an
// events readout, the heaviest traffic the device produces.
std::vector<std::uint8_t> ReadoutStream(std::size_t frames) {
    // One WR answer frame: length 36, with the payload's first byte and bytes 4 to 35 set and
    // bytes 1 to 3 left zero. The value i * 7 wraps past 255 in the cast.
    CFrameBuffer frame{};
    frame[kLengthOffset] = 36;
    frame[kMessageIdOffset] = 99;
    frame[kPayloadOffset] = 8;
    for (std::size_t i = 4; i < 36; ++i) {
        frame[kPayloadOffset + i] = static_cast<std::uint8_t>(i * 7);
    }
    // The size CompleteFrame returns sets how much of the buffer each copy takes. Going by the
    // 4100 bytes noted for 100 frames, that is 41 bytes a frame.
    const std::size_t size = *CompleteFrame(frame);
    std::vector<std::uint8_t> stream;
    for (std::size_t i = 0; i < frames; ++i) {
        stream.insert(stream.end(), frame.begin(), frame.begin() + static_cast<long>(size));
    }
    return stream;
}

void BM_ReceiveParser(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = ReadoutStream(100);  // 4100 bytes, one tick's most
    // One parser serves every iteration; draining all messages each time keeps its queue from
    // growing between iterations.
    CReceiveParser parser;
    for (auto _ : state) {
        parser.ParseReceivedBytes(stream.data(), stream.size());
        while (auto message = parser.RemoveHead()) {
            benchmark::DoNotOptimize(message.get());
        }
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(static_cast<std::size_t>(state.iterations()) * stream.size()));
}
BENCHMARK(BM_ReceiveParser);

void BM_ParseCommand(benchmark::State& state) {
    // Five texts per iteration, from a two-letter command to a UD with 32 data bytes, so items per
    // second counts commands.
    const char* texts[] = {"SR", "PR 260", "PW 260 00 00 0f ff", "TS 2024 03 05 1 07 09 30",
                           "UD  00104000 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 "
                           "12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20"};
    // Each parse overwrites the same frame buffer.
    CFrameBuffer frame{};
    CIgnoreErrors errors;
    for (auto _ : state) {
        for (const char* text : texts) {
            benchmark::DoNotOptimize(ParseCommand(text, frame, errors));
        }
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(static_cast<std::size_t>(state.iterations()) * std::size(texts)));
}
BENCHMARK(BM_ParseCommand);

void BM_FormatResponse(benchmark::State& state) {
    // The stream's first and only frame, formatted into the same reused string on every iteration.
    const std::vector<std::uint8_t> stream = ReadoutStream(1);
    CFrameBuffer frame{};
    std::copy(stream.begin(), stream.end(), frame.begin());
    std::string text;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatResponse(frame, text));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatResponse);

}  // namespace
}  // namespace tarvik
