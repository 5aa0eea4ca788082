// Any 44 bytes as a WR or WA answer: the records must be taken only from inside the
// payload, never more than eight, each with its fields in their bit widths and
// written as one event line of fixed shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "device/readout_file.h"
#include "protocol/event_batch.h"
#include "protocol/message_frame.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// "Key        \t2024-03-05\t07:09\r\n": name, tab, date, tab, time, CR LF.
constexpr std::size_t kLineLength = 30;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void RequireEventLine(const std::string& line) {
    Require(line.size() == kLineLength);
    for (std::size_t i = 0; i < 11; ++i) {
        Require(line[i] >= ' ' && line[i] <= '~');
    }
    const char* const shape = "\t####-##-##\t##:##\r\n";
    for (std::size_t i = 0; i < std::strlen(shape); ++i) {
        const char c = line[11 + i];
        Require(shape[i] == '#' ? IsDigit(c) : c == shape[i]);
    }
    Require(line.compare(12, 2, "20") == 0);  // years 2000 to 2063
}

bool Within(int value, int low, int high) {
    return value >= low && value <= high;
}

void RequireRecord(const tarvik::CEventRecord& record) {
    Require(Within(record.type, 0, 15));
    Require(Within(record.year, 2000, 2063));
    Require(Within(record.month, 0, 15));
    Require(Within(record.day, 0, 31));
    Require(Within(record.hour, 0, 31));
    Require(Within(record.minute, 0, 63));
    RequireEventLine(tarvik::EventLine(record));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // On the heap, so that a read past the frame is caught.
    auto message = std::make_unique<tarvik::CTstMsg>();
    std::memcpy(message->m_frame.data(), data,
                size < message->m_frame.size() ? size : message->m_frame.size());

    const tarvik::CEventBatch batch = tarvik::ReadEventBatch(*message);
    const std::size_t needed = 4 + 4 * std::size_t{batch.count};
    switch (batch.status) {
        case tarvik::EEventBatch::Records:
            Require(batch.count <= tarvik::kMaxRecordsPerAnswer);
            Require(needed <= message->Length());
            Require(batch.records.size() == batch.count);
            for (const tarvik::CEventRecord& record : batch.records) {
                RequireRecord(record);
            }
            break;
        case tarvik::EEventBatch::TooManyRecords:
            Require(batch.count > tarvik::kMaxRecordsPerAnswer);
            Require(batch.records.empty());
            break;
        case tarvik::EEventBatch::ShorterThanCount:
            Require(batch.count <= tarvik::kMaxRecordsPerAnswer);
            Require(needed > message->Length());
            Require(batch.records.empty());
            break;
    }
    return 0;
}
