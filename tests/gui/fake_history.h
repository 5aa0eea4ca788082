#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "history/history_queries.h"

namespace tarvik::test {

// A history that answers from rows a test gives it, as the store would: a
// device it does not know has an empty timeline and no chart data. Set
// `failure` and every query from then on fails with it.
class CFakeHistory : public history::CHistoryQueries {
public:
    std::optional<std::vector<history::CDeviceSummary>> Devices() override {
        if (Failing()) {
            return std::nullopt;
        }
        return devices;
    }
    std::optional<std::vector<history::CTimelineEntry>> Timeline(
        const std::string& serial) override {
        if (Failing()) {
            return std::nullopt;
        }
        const auto found = timelines.find(serial);
        return found != timelines.end() ? found->second : std::vector<history::CTimelineEntry>{};
    }
    std::optional<std::vector<history::CEventCount>> CountEvents(const history::CEventQuery&,
                                                                 history::EPeriod) override {
        return NotAsked();
    }
    std::optional<std::vector<history::CStoredEvent>> Events(const history::CEventQuery&) override {
        return NotAsked();
    }
    std::optional<history::CDeviceChartData> ChartData(const std::string& serial) override {
        if (Failing()) {
            return std::nullopt;
        }
        const auto found = charts.find(serial);
        return found != charts.end() ? found->second : history::CDeviceChartData{serial, {}, {}};
    }
    const std::string& LastError() const override { return m_lastError; }

    std::vector<history::CDeviceSummary> devices;
    std::map<std::string, std::vector<history::CTimelineEntry>> timelines;
    std::map<std::string, history::CDeviceChartData> charts;
    std::string failure;
    // How many queries were asked, failed ones too.
    int asked = 0;

private:
    bool Failing() {
        ++asked;
        m_lastError = failure;
        return !failure.empty();
    }
    // The window reads neither; a test that finds it asking fails.
    std::nullopt_t NotAsked() {
        ++asked;
        m_lastError = "the window asked a query it does not show";
        return std::nullopt;
    }

    std::string m_lastError;
};

// WD001234: events on 2026-12-01 (2 Beacon, 4 Radar) and 2026-12-03
// (6 Beacon), three logins with a falling battery and a drifting clock.
inline history::CDeviceChartData SmallChartData() {
    return {"WD001234",
            {{20261201, 0, 2}, {20261201, 1, 4}, {20261203, 0, 6}},
            {{"2026-11-20T09:00:00Z", 3650, -5},
             {"2026-12-01T10:30:00Z", 3610, std::nullopt},
             {"2026-12-15T08:00:00Z", 3580, 40}}};
}

// Two devices; WD001234 has the small chart data and a timeline of three.
inline void FillTwoDevices(CFakeHistory& history) {
    history.devices = {
        {"WD001234", "2026-12-15T08:05:00Z", 5, 3580, -30, 8, 3},
        {"WD004711", "2026-12-10T14:00:00Z", 5, 3310, std::nullopt, 0, std::nullopt},
    };
    history.timelines["WD001234"] = {
        {"u1", "2026-12-15T08:00:00Z", "login", "done", "", "battery 3580 mV", "anna", "bench-1",
         "1.4.0"},
        {"u2", "2026-12-15T08:03:00Z", "events-readout", "done", "", "12 events", "anna", "bench-1",
         "1.4.0"},
        {"u3", "2026-12-15T08:05:00Z", "clock-set", "refused", "Wrong password.", "", "anna",
         "bench-1", "1.4.0"},
    };
    history.timelines["WD004711"] = {{"u4", "2026-12-10T14:00:00Z", "login", "done", "",
                                      "battery 3310 mV", "ben", "bench-2", "1.4.0"}};
    history.charts["WD001234"] = SmallChartData();
}

}  // namespace tarvik::test
