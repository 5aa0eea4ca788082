// The dialog templates of the program: every control with its id, kind, text,
// place and size in dialog units, and style.
#include <array>
#include <cstdio>
#include <iterator>

#include "window/dialog_template.h"

namespace tarvik {
namespace {

using K = EControlKind;

constexpr DialogControl kMainWindowControls[] = {
    {1052, K::GroupBox, "Device", 24, 6, 438, 46},
    {1000, K::Label, "Serial Number", 36, 18, 60, 8},
    {1001, K::Label, "Software", 108, 18, 30, 8},
    {1002, K::Label, "Hardware", 162, 18, 32, 8},
    {1054, K::Label, "Battery", 240, 18, 25, 8},
    {1003, K::Edit, "", 36, 30, 60, 14, kReadOnly, "Serial Number"},
    {1004, K::Edit, "", 108, 30, 40, 14, kReadOnly, "Software"},
    {1005, K::Edit, "", 162, 30, 40, 14, kReadOnly, "Hardware"},
    {1055, K::Edit, "", 240, 30, 48, 14, kReadOnly, "Battery voltage"},
    {1056, K::Edit, "", 300, 30, 34, 14, kReadOnly, "Battery level"},
    {1051, K::GroupBox, "Clock", 24, 60, 438, 46},
    {1006, K::Label, "Year", 36, 73, 16, 8},
    {1007, K::Label, "Month", 96, 73, 21, 8},
    {1008, K::Label, "Date", 168, 73, 16, 8},
    {1009, K::Label, "Hour", 216, 73, 16, 8},
    {1010, K::Label, "Minutes", 264, 73, 26, 8},
    {1011, K::Label, "Seconds", 306, 73, 28, 8},
    {1013, K::ComboBox, "", 36, 84, 48, 168, kDropDownList | kSorted, "Year"},
    {1014, K::ComboBox, "", 96, 84, 60, 156, kDropDown, "Month"},
    {1015, K::ComboBox, "", 168, 84, 36, 156, kDropDown, "Date"},
    {1016, K::ComboBox, "", 216, 84, 36, 156, kDropDown, "Hour"},
    {1017, K::Edit, "", 264, 84, 30, 14, kDigitsOnly, "Minutes"},
    {1018, K::Edit, "", 306, 84, 30, 14, kDigitsOnly, "Seconds"},
    {1020, K::PushButton, "Set", 396, 84, 50, 14, 0, nullptr, "Set the device clock"},
    {1035, K::GroupBox, "Counters", 24, 114, 438, 78},
    {1021, K::Label, "Beacons", 36, 127, 28, 8},
    {1057, K::Label, "Radar", 102, 127, 20, 8},
    {1058, K::Label, "Infrared", 168, 127, 28, 8},
    {1022, K::Label, "Sensor", 234, 127, 23, 8},
    {1025, K::Edit, "", 36, 138, 54, 14, kReadOnly, "Beacons"},
    {1061, K::Edit, "", 102, 138, 54, 14, kReadOnly, "Radar"},
    {1062, K::Edit, "", 168, 138, 54, 14, kReadOnly, "Infrared"},
    {1026, K::Edit, "", 234, 138, 54, 14, kReadOnly, "Sensor"},
    {1029, K::PushButton, "Readout", 324, 138, 50, 14, 0, nullptr, "Read out the counters"},
    {1030, K::PushButton, "Clear", 396, 138, 50, 14, 0, nullptr, "Clear the counters"},
    {1023, K::Label, "Key", 36, 156, 13, 8},
    {1059, K::Label, "Cover On/Off", 102, 156, 46, 8},
    {1060, K::Label, "Dummy", 168, 156, 24, 8},
    {1024, K::Label, "Others", 234, 156, 23, 8},
    {1071, K::Label, "Total", 324, 156, 17, 8},
    {1027, K::Edit, "", 36, 169, 54, 14, kReadOnly, "Key"},
    {1063, K::Edit, "", 102, 169, 54, 14, kReadOnly, "Cover On/Off"},
    {1064, K::Edit, "", 168, 169, 54, 14, kReadOnly, "Dummy"},
    {1028, K::Edit, "", 234, 169, 54, 14, kReadOnly, "Others"},
    {1072, K::Edit, "", 324, 168, 54, 14, kReadOnly, "Total"},
    {1036, K::GroupBox, "Events", 24, 198, 438, 48},
    {1031, K::Label, "Destination File", 36, 211, 50, 8},
    {1032, K::Edit, "", 36, 222, 120, 14, kReadOnly, "Destination File"},
    {1033, K::PushButton, "Readout", 324, 222, 50, 14, 0, nullptr,
     "Read out the events into the destination file"},
    {1034, K::PushButton, "Clear", 396, 222, 50, 14, 0, nullptr, "Clear the events"},
    {1050, K::GroupBox, "Features", 24, 252, 438, 114},
    {1045, K::CheckBox, "Beacon Sensor", 36, 264, 65, 10},
    {1066, K::CheckBox, "Radar Sensor", 126, 264, 59, 10},
    {1067, K::CheckBox, "Infrared Sensor", 216, 264, 67, 10},
    {1068, K::CheckBox, "Key", 306, 264, 28, 10},
    {1037, K::CheckBox, "Beacon Always On", 36, 276, 75, 10},
    {1038, K::CheckBox, "Radar AND Infrared", 126, 276, 79, 10},
    {1039, K::CheckBox, "OUT 2 Pulsed", 216, 276, 59, 10},
    {1040, K::CheckBox, "Events Readout", 306, 276, 67, 10},
    {1046, K::CheckBox, "Show LEDs", 36, 289, 51, 10},
    {1047, K::CheckBox, "Feature 9", 126, 289, 47, 10},
    {1048, K::CheckBox, "Feature 10", 216, 289, 51, 10},
    {1049, K::CheckBox, "Feature 11", 306, 289, 51, 10},
    {1074, K::Label, "OUT 2 Pulse Width [ms]", 36, 310, 78, 8},
    {1073, K::Edit, "", 126, 307, 40, 14, kDigitsOnly | kRightAligned, "OUT 2 Pulse Width [ms]"},
    {kStaticId, K::Label, "Sensor Blink Count", 36, 329, 60, 8},
    {1093, K::Edit, "", 126, 326, 40, 14, kDigitsOnly | kRightAligned, "Sensor Blink Count"},
    {kStaticId, K::Label, "Sensor Pause [ms]", 36, 346, 60, 8},
    {1082, K::Edit, "", 126, 343, 40, 14, kDigitsOnly | kRightAligned, "Sensor Pause [ms]"},
    {kStaticId, K::Label, "Key Blink Count", 228, 327, 50, 8},
    {1094, K::Edit, "", 306, 324, 40, 14, kDigitsOnly | kRightAligned, "Key Blink Count"},
    {kStaticId, K::Label, "Key Blink Pause [ms]", 228, 345, 66, 8},
    {1095, K::Edit, "", 306, 342, 40, 14, kDigitsOnly | kRightAligned, "Key Blink Pause [ms]"},
    {1041, K::PushButton, "Set", 396, 342, 50, 14, 0, nullptr, "Set the features"},
    {1019, K::PushButton, "Login", 480, 30, 50, 14},
    {1089, K::PushButton, "Modify", 480, 60, 50, 14},
    {1069, K::PushButton, "Update", 480, 90, 50, 14},
    {1078, K::PushButton, "Password", 480, 120, 50, 14},
    {kCancelId, K::PushButton, "Quit", 480, 342, 50, 14},
};

constexpr int kMainWindowTabOrder[] = {
    2,    1003, 1004, 1005, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1025,
    1026, 1027, 1028, 1029, 1030, 1032, 1033, 1034, 1037, 1038, 1039, 1040, 1041,
    1045, 1046, 1047, 1048, 1049, 1055, 1056, 1061, 1062, 1063, 1064, 1066, 1067,
    1068, 1069, 1072, 1073, 1078, 1089, 1093, 1082, 1094, 1095,
};

constexpr DialogControl kAboutControls[] = {
    {kStaticId, K::Icon, "", 14, 14, 20, 20},
    {kStaticId, K::Label, "Tarvik, Version 1.3", 42, 14, 114, 8},
    {kOkId, K::PushButton, "OK", 180, 12, 50, 14, kDefaultButton},
};

constexpr DialogControl kErrorControls[] = {
    {1053, K::Label, "", 7, 7, 218, 35},
    {kOkId, K::PushButton, "OK", 90, 48, 50, 14, kDefaultButton},
};

constexpr DialogControl kPasswordControls[] = {
    {1076, K::Label, "Please enter the password:", 12, 18, 95, 8},
    {1077, K::Edit, "", 108, 12, 48, 14, kPassword, "Please enter the password:"},
    {kOkId, K::PushButton, "OK", 108, 36, 50, 14, kDefaultButton},
    {kCancelId, K::PushButton, "Cancel", 12, 36, 50, 14},
};

constexpr DialogControl kChangePasswordControls[] = {
    {1079, K::Label, "New password:", 18, 18, 50, 8},
    {1080, K::Label, "Confirm password:", 18, 36, 61, 8},
    {1081, K::Edit, "", 90, 12, 48, 14, kPassword, "New password:"},
    {1082, K::Edit, "", 90, 36, 48, 14, kPassword, "Confirm password:"},
    {kOkId, K::PushButton, "OK", 90, 60, 50, 14, kDefaultButton},
    {kCancelId, K::PushButton, "Cancel", 18, 60, 50, 14},
};

// The boot loader password is masked like every other password.
constexpr DialogControl kUpdateControls[] = {
    {1083, K::Label, "Update File:", 18, 24, 60, 8},
    {1084, K::Label, "Boot Loader Password:", 18, 54, 90, 8},
    {1085, K::Label, "Magic Number:", 18, 84, 66, 8},
    {1086, K::Edit, "", 108, 18, 252, 14, 0, "Update File:"},
    {1082, K::Edit, "", 108, 48, 72, 14, kDigitsOnly | kPassword, "Boot Loader Password:"},
    {1096, K::CheckBox, "Show", 186, 50, 36, 10, 0, nullptr, "Show the boot loader password"},
    {1087, K::Edit, "", 108, 78, 72, 14, kDigitsOnly, "Magic Number:"},
    {1069, K::PushButton, "Browse", 378, 18, 50, 14},
    {kOkId, K::PushButton, "OK", 378, 78, 50, 14, kDefaultButton},
    {kCancelId, K::PushButton, "Cancel", 312, 78, 50, 14},
};

constexpr DialogControl kUpdateProgressControls[] = {
    {1088, K::ProgressBar, "", 18, 12, 258, 14, kSmooth, "Update progress"},
    {kCancelId, K::PushButton, "Cancel", 228, 42, 50, 14},
};

constexpr DialogControl kReadoutProgressControls[] = {
    {1070, K::ProgressBar, "", 12, 12, 216, 14, 0, "Readout progress"},
    {kCancelId, K::PushButton, "Cancel", 180, 42, 50, 14},
};

template <std::size_t N>
constexpr DialogTemplate Template(int id, const char* caption, int cx, int cy, unsigned style,
                                  const DialogControl (&controls)[N]) {
    return {id, caption, cx, cy, style, controls, N};
}

}  // namespace

const DialogTemplate kMainWindowTemplate = {102,
                                            "Wardpost 2011 Tool",
                                            550,
                                            375,
                                            kSizable | kMinimizeBox,
                                            kMainWindowControls,
                                            std::size(kMainWindowControls),
                                            kMainWindowTabOrder,
                                            std::size(kMainWindowTabOrder)};
const DialogTemplate kAboutTemplate = Template(100, "About Tarvik", 244, 47, 0, kAboutControls);
const DialogTemplate kErrorTemplate = Template(130, "Error Message", 232, 71, 0, kErrorControls);
const DialogTemplate kPasswordTemplate = Template(133, "Password", 172, 58, 0, kPasswordControls);
const DialogTemplate kChangePasswordTemplate =
    Template(134, "Change Password", 154, 89, 0, kChangePasswordControls);
const DialogTemplate kUpdateTemplate =
    Template(135, "Software Update", 448, 106, 0, kUpdateControls);
const DialogTemplate kUpdateProgressTemplate =
    Template(136, "Update Progress", 298, 71, 0, kUpdateProgressControls);
const DialogTemplate kReadoutProgressTemplate =
    Template(9, "Readout Progress", 244, 71, 0, kReadoutProgressControls);

const char* const kAboutMenuText = "&About Tarvik...";

std::vector<std::string> ComboBoxItems(int controlId) {
    // Numbered lists: first value, how many, and the digits each is shown with.
    struct NumberList {
        int controlId;
        int first;
        int count;
        int digits;
    };
    constexpr std::array<NumberList, 3> kNumberLists = {{
        {1013, 2010, 31, 4},  // years
        {1015, 1, 31, 1},     // dates
        {1016, 0, 24, 2},     // hours
    }};
    if (controlId == 1014) {
        return {"January", "February", "March",     "April",   "May",      "June",
                "July",    "August",   "September", "October", "November", "December"};
    }
    std::vector<std::string> items;
    for (const NumberList& list : kNumberLists) {
        if (list.controlId == controlId) {
            for (int value = list.first; value < list.first + list.count; ++value) {
                char text[16];
                std::snprintf(text, sizeof text, "%0*d", list.digits, value);
                items.emplace_back(text);
            }
        }
    }
    return items;
}

}  // namespace tarvik
