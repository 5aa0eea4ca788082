#include "frontend/local_time.h"

namespace tarvik::frontend {

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace tarvik::frontend
