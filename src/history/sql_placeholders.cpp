#include "history/sql_placeholders.h"

namespace tarvik::history {
namespace {

// Where the text that opened at `start` ends (just past its end, or the
// text's end): a literal or quoted name at its closing quote (a doubled one
// stands for itself), a comment at its end.
std::size_t EndOfQuoted(const std::string& sql, std::size_t start) {
    const char open = sql[start];
    if (open == '\'' || open == '"') {
        for (std::size_t at = start + 1; at < sql.size(); ++at) {
            if (sql[at] == open) {
                if (at + 1 < sql.size() && sql[at + 1] == open) {
                    ++at;
                    continue;
                }
                return at + 1;
            }
        }
        return sql.size();
    }
    if (sql.compare(start, 2, "--") == 0) {
        const std::size_t end = sql.find('\n', start);
        return end == std::string::npos ? sql.size() : end + 1;
    }
    const std::size_t end = sql.find("*/", start + 2);
    return end == std::string::npos ? sql.size() : end + 2;
}

bool OpensQuoted(const std::string& sql, std::size_t at) {
    return sql[at] == '\'' || sql[at] == '"' || sql.compare(at, 2, "--") == 0 ||
           sql.compare(at, 2, "/*") == 0;
}

}  // namespace

std::string NumberedPlaceholders(const std::string& sql, std::size_t& count) {
    std::string numbered;
    numbered.reserve(sql.size());
    count = 0;
    std::size_t at = 0;
    while (at < sql.size()) {
        if (OpensQuoted(sql, at)) {
            const std::size_t end = EndOfQuoted(sql, at);
            numbered.append(sql, at, end - at);
            at = end;
        } else if (sql[at] == '?') {
            numbered += "$" + std::to_string(++count);
            ++at;
        } else {
            numbered += sql[at++];
        }
    }
    return numbered;
}

}  // namespace tarvik::history
