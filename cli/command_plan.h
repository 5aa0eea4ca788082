#pragma once

#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/service_visit.h"
#include "console_host.h"
#include "device/feature_settings.h"
#include "device/settings_template.h"
#include "json_report.h"

namespace tarvik::cli {

// What a device command's own arguments ask for, read before anything is
// opened so that a usage error never touches the device; then what the
// command reports beyond the device's fields.
struct CommandPlan {
    // As typed, before they are checked.
    std::vector<std::string> words;                  // positional arguments
    std::map<std::string, std::string> optionTexts;  // option name -> value

    ConsoleAnswers answers;
    // set-features: each number given, and each feature switched, in the order given.
    std::vector<std::pair<std::uint32_t CDeviceParameters::*, std::uint32_t>> numbers;
    std::vector<std::pair<EFeature, bool>> features;
    std::optional<std::tm> clock;  // the clock to set
    std::string readoutDirectory;
    std::string newPasswordFile;        // password --new-password-file
    bool clearAfterReadout = false;     // readout --clear
    bool checkOnly = false;             // modify --check
    bool verify = true;                 // set-clock and set-features without --no-verify
    bool updateInBootLoader = false;    // update --in-boot-loader
    std::vector<std::string> warnings;  // for the technician before the command runs
    std::deque<std::string> texts;      // commands for "send"
    CVisitPlan visit;                   // visit
    // settings save, diff and apply: the template's file, and what it holds
    // (save: --force, to replace a file of that name).
    std::string templateFile;
    std::optional<CSettingsTemplate> settingsTemplate;
    bool replaceFile = false;
    // snapshot: the profile's file (none: standard output; --force replaces
    // it too), whether it holds the events and the device's password.
    std::string profileFile;
    bool snapshotEvents = false;
    bool includePassword = false;

    // Printed as it is, or put into the JSON document under its key.
    Json result = Json::object();
    std::string summary;
    bool partialResults = false;  // the summary is worth printing even after a failure
    int doneStatus = 0;           // the exit status when it did its work (settings diff: 1)
};

}  // namespace tarvik::cli
