// The dialog templates of the program: every control with its id, kind, text,
// place and size in dialog units, and style.
#include <array>
#include <cstdio>
#include <iterator>

#include "app/control_ids.h"
#include "protocol/clock_fields.h"
#include "window/dialog_template.h"

namespace tarvik {
namespace {

using K = EControlKind;

// Each entry gives the id, kind, text, x, y, width and height in dialog units, then style,
// accessible name and description. A combo box's height includes its open list, so 168 is not its
// closed height. Labels that no code reads use kStaticId. An edit's accessible name repeats its
// label's text. The two Readout and two Clear buttons carry a description that tells them apart.
constexpr DialogControl kMainWindowControls[] = {
    {kDeviceGroup, K::GroupBox, "Device", 24, 6, 438, 46},
    {kSerialNumberLabel, K::Label, "Serial Number", 36, 18, 60, 8},
    {kSoftwareLabel, K::Label, "Software", 108, 18, 30, 8},
    {kHardwareLabel, K::Label, "Hardware", 162, 18, 32, 8},
    {kBatteryLabel, K::Label, "Battery", 240, 18, 25, 8},
    {kSerialNumberEdit, K::Edit, "", 36, 30, 60, 14, kReadOnly, "Serial Number"},
    {kSoftwareVersionEdit, K::Edit, "", 108, 30, 40, 14, kReadOnly, "Software"},
    {kHardwareVersionEdit, K::Edit, "", 162, 30, 40, 14, kReadOnly, "Hardware"},
    {kBatteryVoltageEdit, K::Edit, "", 240, 30, 48, 14, kReadOnly, "Battery voltage"},
    {kBatteryLevelEdit, K::Edit, "", 300, 30, 34, 14, kReadOnly, "Battery level"},
    {kClockGroup, K::GroupBox, "Clock", 24, 60, 438, 46},
    {kYearLabel, K::Label, "Year", 36, 73, 16, 8},
    {kMonthLabel, K::Label, "Month", 96, 73, 21, 8},
    {kDateLabel, K::Label, "Date", 168, 73, 16, 8},
    {kHourLabel, K::Label, "Hour", 216, 73, 16, 8},
    {kMinutesLabel, K::Label, "Minutes", 264, 73, 26, 8},
    {kSecondsLabel, K::Label, "Seconds", 306, 73, 28, 8},
    {kYearCombo, K::ComboBox, "", 36, 84, 48, 168, kDropDownList | kSorted, "Year"},
    {kMonthCombo, K::ComboBox, "", 96, 84, 60, 156, kDropDown, "Month"},
    {kDateCombo, K::ComboBox, "", 168, 84, 36, 156, kDropDown, "Date"},
    {kHourCombo, K::ComboBox, "", 216, 84, 36, 156, kDropDown, "Hour"},
    {kMinutesEdit, K::Edit, "", 264, 84, 30, 14, kDigitsOnly, "Minutes"},
    {kSecondsEdit, K::Edit, "", 306, 84, 30, 14, kDigitsOnly, "Seconds"},
    {kSetClockButton, K::PushButton, "Set", 396, 84, 50, 14, 0, nullptr, "Set the device clock"},
    {kPcTimeButton, K::PushButton, "PC time", 342, 84, 48, 14, 0, nullptr,
     "Fill the clock with the PC's time, without setting the device"},
    {kCountersGroup, K::GroupBox, "Counters", 24, 114, 438, 78},
    {kBeaconsLabel, K::Label, "Beacons", 36, 127, 28, 8},
    {kRadarLabel, K::Label, "Radar", 102, 127, 20, 8},
    {kInfraredLabel, K::Label, "Infrared", 168, 127, 28, 8},
    {kSensorLabel, K::Label, "Sensor", 234, 127, 23, 8},
    {kBeaconsEdit, K::Edit, "", 36, 138, 54, 14, kReadOnly, "Beacons"},
    {kRadarEdit, K::Edit, "", 102, 138, 54, 14, kReadOnly, "Radar"},
    {kInfraredEdit, K::Edit, "", 168, 138, 54, 14, kReadOnly, "Infrared"},
    {kSensorEdit, K::Edit, "", 234, 138, 54, 14, kReadOnly, "Sensor"},
    {kReadCountersButton, K::PushButton, "Readout", 324, 138, 50, 14, 0, nullptr,
     "Read out the counters"},
    {kClearCountersButton, K::PushButton, "Clear", 396, 138, 50, 14, 0, nullptr,
     "Clear the counters"},
    {kKeyLabel, K::Label, "Key", 36, 156, 13, 8},
    {kCoverLabel, K::Label, "Cover On/Off", 102, 156, 46, 8},
    {kDummyLabel, K::Label, "Dummy", 168, 156, 24, 8},
    {kOthersLabel, K::Label, "Others", 234, 156, 23, 8},
    {kTotalLabel, K::Label, "Total", 324, 156, 17, 8},
    {kKeyEdit, K::Edit, "", 36, 169, 54, 14, kReadOnly, "Key"},
    {kCoverEdit, K::Edit, "", 102, 169, 54, 14, kReadOnly, "Cover On/Off"},
    {kDummyEdit, K::Edit, "", 168, 169, 54, 14, kReadOnly, "Dummy"},
    {kOthersEdit, K::Edit, "", 234, 169, 54, 14, kReadOnly, "Others"},
    {kTotalEdit, K::Edit, "", 324, 168, 54, 14, kReadOnly, "Total"},
    {kEventsGroup, K::GroupBox, "Events", 24, 198, 438, 48},
    {kDestinationFileLabel, K::Label, "Destination File", 36, 211, 50, 8},
    {kDestinationFileEdit, K::Edit, "", 36, 222, 120, 14, kReadOnly, "Destination File"},
    {kReadEventsButton, K::PushButton, "Readout", 324, 222, 50, 14, 0, nullptr,
     "Read out the events into the destination file"},
    {kClearEventsButton, K::PushButton, "Clear", 396, 222, 50, 14, 0, nullptr, "Clear the events"},
    {kFeaturesGroup, K::GroupBox, "Features", 24, 252, 438, 114},
    {kBeaconSensorBox, K::CheckBox, "Beacon Sensor", 36, 264, 65, 10},
    {kRadarSensorBox, K::CheckBox, "Radar Sensor", 126, 264, 59, 10},
    {kInfraredSensorBox, K::CheckBox, "Infrared Sensor", 216, 264, 67, 10},
    {kKeySensorBox, K::CheckBox, "Key", 306, 264, 28, 10},
    {kBeaconAlwaysOnBox, K::CheckBox, "Beacon Always On", 36, 276, 75, 10},
    {kRadarAndInfraredBox, K::CheckBox, "Radar AND Infrared", 126, 276, 79, 10},
    {kOut2PulsedBox, K::CheckBox, "OUT 2 Pulsed", 216, 276, 59, 10},
    {kEventsReadoutBox, K::CheckBox, "Events Readout", 306, 276, 67, 10},
    {kShowLedsBox, K::CheckBox, "Show LEDs", 36, 289, 51, 10},
    {kFeature9Box, K::CheckBox, "Feature 9", 126, 289, 47, 10},
    {kFeature10Box, K::CheckBox, "Feature 10", 216, 289, 51, 10},
    {kFeature11Box, K::CheckBox, "Feature 11", 306, 289, 51, 10},
    {kPulseWidthLabel, K::Label, "OUT 2 Pulse Width [ms]", 36, 310, 78, 8},
    {kPulseWidthEdit, K::Edit, "", 126, 307, 40, 14, kDigitsOnly | kRightAligned,
     "OUT 2 Pulse Width [ms]"},
    {kStaticId, K::Label, "Sensor Blink Count", 36, 329, 60, 8},
    {kSensorBlinkCountEdit, K::Edit, "", 126, 326, 40, 14, kDigitsOnly | kRightAligned,
     "Sensor Blink Count"},
    {kStaticId, K::Label, "Sensor Pause [ms]", 36, 346, 60, 8},
    {kSensorPauseEdit, K::Edit, "", 126, 343, 40, 14, kDigitsOnly | kRightAligned,
     "Sensor Pause [ms]"},
    {kStaticId, K::Label, "Key Blink Count", 228, 327, 50, 8},
    {kKeyBlinkCountEdit, K::Edit, "", 306, 324, 40, 14, kDigitsOnly | kRightAligned,
     "Key Blink Count"},
    {kStaticId, K::Label, "Key Blink Pause [ms]", 228, 345, 66, 8},
    {kKeyBlinkPauseEdit, K::Edit, "", 306, 342, 40, 14, kDigitsOnly | kRightAligned,
     "Key Blink Pause [ms]"},
    {kSetFeaturesButton, K::PushButton, "Set", 396, 342, 50, 14, 0, nullptr, "Set the features"},
    {kLoginButton, K::PushButton, "Login", 480, 30, 50, 14},
    {kModifyButton, K::PushButton, "Modify", 480, 60, 50, 14},
    {kUpdateButton, K::PushButton, "Update", 480, 90, 50, 14},
    {kPasswordButton, K::PushButton, "Password", 480, 120, 50, 14},
    {kCancelId, K::PushButton, "Quit", 480, 342, 50, 14},
};

// Tab order by control id, which the dialog follows in place of the order of the array. It begins
// with id 2, the Quit button's id (kCancelId). Controls not listed here are not placed in this
// order.
constexpr int kMainWindowTabOrder[] = {
    2,
    kSerialNumberEdit,
    kSoftwareVersionEdit,
    kHardwareVersionEdit,
    kYearCombo,
    kMonthCombo,
    kDateCombo,
    kHourCombo,
    kMinutesEdit,
    kSecondsEdit,
    kLoginButton,
    kSetClockButton,
    kBeaconsEdit,
    kSensorEdit,
    kKeyEdit,
    kOthersEdit,
    kReadCountersButton,
    kClearCountersButton,
    kDestinationFileEdit,
    kReadEventsButton,
    kClearEventsButton,
    kBeaconAlwaysOnBox,
    kRadarAndInfraredBox,
    kOut2PulsedBox,
    kEventsReadoutBox,
    kSetFeaturesButton,
    kBeaconSensorBox,
    kShowLedsBox,
    kFeature9Box,
    kFeature10Box,
    kFeature11Box,
    kBatteryVoltageEdit,
    kBatteryLevelEdit,
    kRadarEdit,
    kInfraredEdit,
    kCoverEdit,
    kDummyEdit,
    kRadarSensorBox,
    kInfraredSensorBox,
    kKeySensorBox,
    kUpdateButton,
    kTotalEdit,
    kPulseWidthEdit,
    kPasswordButton,
    kModifyButton,
    kSensorBlinkCountEdit,
    kSensorPauseEdit,
    kKeyBlinkCountEdit,
    kKeyBlinkPauseEdit,
    kPcTimeButton,
};

// The About box: an icon, a line of text and an OK button, which is the default so that Enter
// closes it.
constexpr DialogControl kAboutControls[] = {
    {kStaticId, K::Icon, "", 14, 14, 20, 20},
    {kStaticId, K::Label, "Tarvik, Version 1.3", 42, 14, 114, 8},
    {kOkId, K::PushButton, "OK", 180, 12, 50, 14, kDefaultButton},
};

// The label's text starts empty and is filled in with the message when the window is shown.
constexpr DialogControl kErrorControls[] = {
    {kErrorMessageLabel, K::Label, "", 7, 7, 218, 35},
    {kOkId, K::PushButton, "OK", 90, 48, 50, 14, kDefaultButton},
};

// The edit has kPassword, so what is typed is masked; OK is the default button, so Enter confirms.
constexpr DialogControl kPasswordControls[] = {
    {kPasswordPromptLabel, K::Label, "Please enter the password:", 12, 18, 95, 8},
    {kPasswordEdit, K::Edit, "", 108, 12, 48, 14, kPassword, "Please enter the password:"},
    {kOkId, K::PushButton, "OK", 108, 36, 50, 14, kDefaultButton},
    {kCancelId, K::PushButton, "Cancel", 12, 36, 50, 14},
};

// Both edits are masked; the two labels give the accessible names of the edits.
constexpr DialogControl kChangePasswordControls[] = {
    {kNewPasswordLabel, K::Label, "New password:", 18, 18, 50, 8},
    {kConfirmPasswordLabel, K::Label, "Confirm password:", 18, 36, 61, 8},
    {kNewPasswordEdit, K::Edit, "", 90, 12, 48, 14, kPassword, "New password:"},
    {kConfirmPasswordEdit, K::Edit, "", 90, 36, 48, 14, kPassword, "Confirm password:"},
    {kOkId, K::PushButton, "OK", 90, 60, 50, 14, kDefaultButton},
    {kCancelId, K::PushButton, "Cancel", 18, 60, 50, 14},
};

// The boot loader password is masked like every other password.
constexpr DialogControl kUpdateControls[] = {
    {kUpdateFileLabel, K::Label, "Update File:", 18, 24, 60, 8},
    {kBootLoaderPasswordLabel, K::Label, "Boot Loader Password:", 18, 54, 90, 8},
    {kMagicNumberLabel, K::Label, "Magic Number:", 18, 84, 66, 8},
    {kUpdateFileEdit, K::Edit, "", 108, 18, 252, 14, 0, "Update File:"},
    {kBootLoaderPasswordEdit, K::Edit, "", 108, 48, 72, 14, kDigitsOnly | kPassword,
     "Boot Loader Password:"},
    {kShowPasswordBox, K::CheckBox, "Show", 186, 50, 36, 10, 0, nullptr,
     "Show the boot loader password"},
    {kMagicNumberEdit, K::Edit, "", 108, 78, 72, 14, kDigitsOnly, "Magic Number:"},
    {kBrowseButton, K::PushButton, "Browse", 378, 18, 50, 14},
    {kOkId, K::PushButton, "OK", 378, 78, 50, 14, kDefaultButton},
    {kCancelId, K::PushButton, "Cancel", 312, 78, 50, 14},
};

// Under each bar, a line that says what the transfer is doing.
constexpr DialogControl kUpdateProgressControls[] = {
    {kUpdateProgressBar, K::ProgressBar, "", 18, 12, 258, 14, kSmooth, "Update progress"},
    {kCancelId, K::PushButton, "Cancel", 228, 42, 50, 14},
    {kProgressTextLabel, K::Label, "", 18, 30, 258, 8},
};

// Laid out like the update progress dialog but narrower. This bar has no kSmooth.
constexpr DialogControl kReadoutProgressControls[] = {
    {kReadoutProgressBar, K::ProgressBar, "", 12, 12, 216, 14, 0, "Readout progress"},
    {kCancelId, K::PushButton, "Cancel", 180, 42, 50, 14},
    {kProgressTextLabel, K::Label, "", 12, 30, 216, 8},
};

// Builds a template with no tab order, so its controls take the tab order of the array.
template <std::size_t N>
constexpr DialogTemplate Template(int id, const char* caption, int cx, int cy, unsigned style,
                                  const DialogControl (&controls)[N]) {
    // N is deduced from the array, so the control count always matches the array it describes.
    return {id, caption, cx, cy, style, controls, N};
}

}  // namespace

// Written as an aggregate rather than through Template because this is the one template with an
// explicit tab order. It is sizable and has a minimize box.
const DialogTemplate kMainWindowTemplate = {102,
                                            "Wardpost 2011 Tool",
                                            550,
                                            375,
                                            kSizable | kMinimizeBox,
                                            kMainWindowControls,
                                            std::size(kMainWindowControls),
                                            kMainWindowTabOrder,
                                            std::size(kMainWindowTabOrder)};
// The remaining dialogs have no style flags: fixed size, no minimize box, and tab order follows
// their control arrays.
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

// The & marks the following letter as the item's keyboard mnemonic.
const char* const kAboutMenuText = "&About Tarvik...";

// Items are listed in the order the user sees them.
std::vector<std::string> ComboBoxItems(int controlId) {
    // Numbered lists: first value, how many, and the digits each is shown with.
    struct NumberList {
        // The combo box this list fills.
        int controlId;
        // The value of the first item.
        int first;
        // How many consecutive values follow from first.
        int count;
        // Minimum width, padded with leading zeros.
        int digits;
    };
    // Years run from kFirstClockYear to kLastClockYear inclusive, hence the + 1. Dates are 1 to 31
    // with no padding. Hours are 0 to 23 with two digits, so hour 7 appears as "07".
    constexpr std::array<NumberList, 3> kNumberLists = {{
        {kYearCombo, kFirstClockYear, kLastClockYear - kFirstClockYear + 1, 4},  // years
        {kDateCombo, 1, 31, 1},                                                  // dates
        {kHourCombo, 0, 24, 2},                                                  // hours
    }};
    // The month names are fixed words, so they are returned before the numbered lists are
    // searched.
    if (controlId == kMonthCombo) {
        return {"January", "February", "March",     "April",   "May",      "June",
                "July",    "August",   "September", "October", "November", "December"};
    }
    // An id found neither here nor among the numbered lists gives an empty vector.
    std::vector<std::string> items;
    for (const NumberList& list : kNumberLists) {
        if (list.controlId == controlId) {
            // For example, the hours list gives values 0 through 23: the loop stops at first +
            // count = 24.
            for (int value = list.first; value < list.first + list.count; ++value) {
                char text[16];
                // The * takes the field width from list.digits, so digits 4 and value 5 give
                // "0005". Sixteen characters hold any int with its padding and terminator.
                std::snprintf(text, sizeof text, "%0*d", list.digits, value);
                items.emplace_back(text);
            }
        }
    }
    // Returned by value; the caller fills its combo box from it.
    return items;
}

}  // namespace tarvik
