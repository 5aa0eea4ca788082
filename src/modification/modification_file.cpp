/*
 * Reads one modification from a binary stream, one byte at a time.
 */
#include "modification/modification_file.h"

#include <algorithm>
#include <utility>

namespace tarvik {

bool ReadModificationLine(std::istream& file, std::string& line) {
    line.clear();
    std::string piece;
    std::istream::int_type next = 0;
    // A 300-byte line without a zero byte gives a 255-byte piece now and the remaining 45 bytes on
    // the next call.
    while (piece.size() < kMaxModificationBytes &&
           (next = file.get()) != std::istream::traits_type::eof()) {
        piece.push_back(std::istream::traits_type::to_char_type(next));
        if (piece.back() == '\n') {
            break;
        }
    }
    // The min keeps npos, when no zero byte was read, from reaching erase as an out-of-range
    // position.
    piece.erase(std::min(piece.find('\0'), piece.size()));
    if (piece.empty() || piece[0] == '\r' || piece[0] == '\n') {
        return false;
    }
    line = std::move(piece);
    return true;
}

}  // namespace tarvik
