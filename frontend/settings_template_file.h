#pragma once

#include <string>

#include "device/settings_template.h"

namespace tarvik::frontend {

// A settings template as a file keeps it: JSON, each feature and parameter
// by name, and nothing else (never a password):
//   {"features": {"eventsReadout": true}, "parameters": {"pulseWidth": 1000}}
// A field the template leaves out is left out of the file.
std::string SettingsTemplateText(const CSettingsTemplate& settings);

// Reads a template from the text of its file. False, with a line saying what
// is wrong and where, for anything but the form above: a name it does not
// know is refused rather than ignored, so that a misspelt setting is not
// silently left as the device has it. A feature takes true or false (or 1 or
// 0, as the command line's JSON report shows features); a parameter a whole
// number that fits the device's.
bool ParseSettingsTemplate(const std::string& text, CSettingsTemplate& settings,
                           std::string& error);

// Reads the template file the technician named; false with a text naming it.
bool ReadSettingsTemplateFile(const std::string& path, CSettingsTemplate& settings,
                              std::string& error);

}  // namespace tarvik::frontend
