#pragma once

#include <string>

#include "history/history_rows.h"

namespace tarvik {

// A device's chart data as one CSV table (RFC 4180: a header row, CR LF line
// ends, fields quoted where they need it): a row per type and day of its
// events ("events"), then a row per login's readings ("visit"), each with
// the fields of the other kind left empty.
std::string HistoryChartCsv(const history::CDeviceChartData& data);

}  // namespace tarvik
