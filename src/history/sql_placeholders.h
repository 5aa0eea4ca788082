#pragma once

#include <string>

namespace tarvik::history {

// `sql` with each ? placeholder numbered as PostgreSQL takes them: $1, $2, …
// in order. A ? inside a string literal ('…'), a quoted name ("…") or a
// comment (-- … or /* … */) is left as it is; `count` gets how many were
// numbered.
std::string NumberedPlaceholders(const std::string& sql, std::size_t& count);

}  // namespace tarvik::history
