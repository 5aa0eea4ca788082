#pragma once

namespace tarvik {

// The ids of the window's controls, as its dialog templates give them. The
// main window's fields are bound to them by the session's data exchange, so
// they live beside it; each dialog numbers its controls on its own, and some
// numbers serve in more than one dialog.
enum EControlId : int {
    // Main window: device
    kDeviceGroup = 1052,
    kSerialNumberLabel = 1000,
    kSoftwareLabel = 1001,
    kHardwareLabel = 1002,
    kBatteryLabel = 1054,
    kSerialNumberEdit = 1003,
    kSoftwareVersionEdit = 1004,
    kHardwareVersionEdit = 1005,
    kBatteryVoltageEdit = 1055,
    kBatteryLevelEdit = 1056,
    // Main window: clock
    kClockGroup = 1051,
    kYearLabel = 1006,
    kMonthLabel = 1007,
    kDateLabel = 1008,
    kHourLabel = 1009,
    kMinutesLabel = 1010,
    kSecondsLabel = 1011,
    kYearCombo = 1013,
    kMonthCombo = 1014,
    kDateCombo = 1015,
    kHourCombo = 1016,
    kMinutesEdit = 1017,
    kSecondsEdit = 1018,
    kSetClockButton = 1020,
    kPcTimeButton = 1110,
    // Main window: counters
    kCountersGroup = 1035,
    kBeaconsLabel = 1021,
    kRadarLabel = 1057,
    kInfraredLabel = 1058,
    kSensorLabel = 1022,
    kKeyLabel = 1023,
    kCoverLabel = 1059,
    kDummyLabel = 1060,
    kOthersLabel = 1024,
    kTotalLabel = 1071,
    kBeaconsEdit = 1025,
    kRadarEdit = 1061,
    kInfraredEdit = 1062,
    kSensorEdit = 1026,
    kKeyEdit = 1027,
    kCoverEdit = 1063,
    kDummyEdit = 1064,
    kOthersEdit = 1028,
    kTotalEdit = 1072,
    kReadCountersButton = 1029,
    kClearCountersButton = 1030,
    // Main window: events
    kEventsGroup = 1036,
    kDestinationFileLabel = 1031,
    kDestinationFileEdit = 1032,
    kReadEventsButton = 1033,
    kClearEventsButton = 1034,
    // Main window: features
    kFeaturesGroup = 1050,
    kBeaconSensorBox = 1045,
    kRadarSensorBox = 1066,
    kInfraredSensorBox = 1067,
    kKeySensorBox = 1068,
    kBeaconAlwaysOnBox = 1037,
    kRadarAndInfraredBox = 1038,
    kOut2PulsedBox = 1039,
    kEventsReadoutBox = 1040,
    kShowLedsBox = 1046,
    kFeature9Box = 1047,
    kFeature10Box = 1048,
    kFeature11Box = 1049,
    kPulseWidthLabel = 1074,
    kPulseWidthEdit = 1073,
    kSensorBlinkCountEdit = 1093,
    kSensorPauseEdit = 1082,
    kKeyBlinkCountEdit = 1094,
    kKeyBlinkPauseEdit = 1095,
    kSetFeaturesButton = 1041,
    // Main window: commands beside the groups
    kLoginButton = 1019,
    kModifyButton = 1089,
    kUpdateButton = 1069,
    kPasswordButton = 1078,
    // Error window
    kErrorMessageLabel = 1053,
    // Password and change-password dialogs
    kPasswordPromptLabel = 1076,
    kPasswordEdit = 1077,
    kNewPasswordLabel = 1079,
    kConfirmPasswordLabel = 1080,
    kNewPasswordEdit = 1081,
    kConfirmPasswordEdit = 1082,
    // Update dialog
    kUpdateFileLabel = 1083,
    kBootLoaderPasswordLabel = 1084,
    kMagicNumberLabel = 1085,
    kUpdateFileEdit = 1086,
    kBootLoaderPasswordEdit = 1082,
    kShowPasswordBox = 1096,
    kMagicNumberEdit = 1087,
    kBrowseButton = 1069,
    // Progress windows
    kUpdateProgressBar = 1088,
    kReadoutProgressBar = 1070,
    kProgressTextLabel = 1110,  // both windows: what the transfer is doing, in words
};

}  // namespace tarvik
