#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/session_host.h"
#include "app/settings.h"
#include "engine/sequence_step.h"
#include "engine/transport.h"
#include "protocol/message_frame.h"
#include "protocol/receive_parser.h"
#include "update/update_image.h"

namespace tarvik {

// What the password dialog keeps between showings.
struct CPasswordDialogState {
    // The password the device holds, as far as the tool knows.
    std::string m_devicePassword;
    // A password was accepted since the last login readout.
    bool m_passwordAccepted = false;
};

// What the change-password dialog accepted last.
struct CChangePasswordDialogState {
    std::string m_newPassword;
};

// The main window without its toolkit: the fields that mirror the device and
// the controls, the sequence engine, and the user commands. It reaches the
// outside world only through its host and its transport, so every sequence
// runs in a test without a window, a device or a real clock.
class CTarvikSession {
public:
    CTarvikSession(CSessionHost& host, CTransport& transport, CSettings settings,
                   const SequenceTable& sequences);

    // Once the front end is ready: refreshes the controls and starts polling.
    void Initialize();

    // --- user commands ---
    void Login();
    void SetClock();
    void ReadCounters();
    void ClearCounters();
    void SetFeatures();
    void ChangePassword();
    // Check-box interlocks, run after the box has toggled.
    void OnRadarAndInfraredClicked();
    void OnBeaconSensorClicked();
    void OnBeaconAlwaysOnClicked();
    void OnRadarSensorClicked();
    void OnInfraredSensorClicked();

    void ReadEvents();
    void ClearEvents();
    void Update();
    void Modify();
    // The progress windows' Cancel buttons.
    void OnReadoutCancel() { m_cancelRequested = true; }
    void OnUpdateCancel() { m_updateCancel = true; }

    // --- window events ---
    void OnTimer(int id);
    void OnDeviceAttached();
    void OnDeviceDetached();

    // --- sequence engine ---
    bool StartSequence(int number);
    // Called by a response handler: after this response the engine sends the
    // current step again instead of moving on.
    void RepeatCurrentStep() { m_repeatStep = true; }
    bool SendCurrentStep();
    bool SendCommand(const std::string& text);
    void EndSequence();
    // 0: nothing waiting; 1: dispatched (or a device error report shown);
    // 4: reported as illegal or spontaneous.
    int PollResponses();

    // --- helpers shared by commands and handlers ---
    // False, after asking for a login, when the device has not been logged in.
    bool RequireLogin();
    bool ValidateClock();
    bool PassPasswordGate();
    void MakeDestinationFileName();
    bool LoadUpdateImage();
    void ReleaseUpdateImage();
    bool ReadModification(std::string& line);
    void CloseModificationFile();
    void CloseReadout();

    CSessionHost& Host() { return m_host; }
    const CSettings& Settings() const { return m_settings; }

    // --- device and window fields ---
    std::string m_serialNumber = "WD000000";
    std::string m_softwareVersion = "0";
    std::uint8_t m_softwareVersionNumber = 0;
    std::string m_hardwareVersion = "0";
    std::string m_batteryVoltage;
    std::string m_batteryLevel;
    int m_yearIndex = 0;   // row 0 = 2010
    int m_monthIndex = 0;  // row 0 = January
    int m_dayIndex = 0;    // row 0 = 1
    int m_hourIndex = 0;   // row 0 = 00
    std::string m_minutes = "00";
    std::string m_seconds = "00";
    std::string m_countBeacons = "0";
    std::string m_countRadar = "0";
    std::string m_countInfrared = "0";
    std::string m_countSensor = "0";
    std::string m_countKey = "0";
    std::string m_countCover = "0";
    std::string m_countDummy = "0";
    std::string m_countOthers = "0";
    std::string m_countTotal = "0";
    std::string m_destinationFile = "---";
    int m_beaconSensor = 0;
    int m_radarSensor = 0;
    int m_infraredSensor = 0;
    int m_keySensor = 0;
    int m_beaconAlwaysOn = 0;
    int m_radarAndInfrared = 0;
    int m_out2Pulsed = 0;
    int m_eventsReadout = 0;
    int m_showLeds = 0;
    int m_feature9 = 0;
    int m_feature10 = 0;
    int m_feature11 = 0;
    std::string m_out2PulseWidth;
    std::uint32_t m_sensorBlinkCount = 0;
    std::uint32_t m_sensorPause = 0;
    std::uint32_t m_keyBlinkCount = 0;
    std::uint32_t m_keyBlinkPause = 0;

    // beacons, radar, infrared, sensor, key, cover, dummy, others, total
    std::array<std::uint32_t, 9> m_counterValues{};
    std::int32_t m_pulseWidth = 0;
    std::uint32_t m_sensorsFitted = 0;  // bit 0 beacon, bit 1 radar, bit 2 infrared
    bool m_loggedIn = false;
    bool m_countersRead = false;
    bool m_eventsRead = false;
    CPasswordDialogState m_passwordDlg;
    CChangePasswordDialogState m_changePasswordDlg;

    // --- events readout ---
    // Where readout files are created; empty for the current directory.
    std::string m_readoutDirectory;
    std::ofstream m_readoutFile;
    std::uint32_t m_eventsReadCount = 0;
    bool m_readoutProgressShown = false;
    int m_progressPercent = 0;  // shared with the update
    bool m_cancelRequested = false;

    // --- modification files ---
    std::string m_modFileName;
    std::ifstream m_modFile;
    std::string m_modLine;

    // --- software update ---
    CUpdateDialogValues m_updateDlg;
    bool m_updateProgressShown = false;
    bool m_updateCancel = false;  // the update progress window's Cancel
    UpdateImageHeader m_imageHeader;
    std::vector<std::uint8_t> m_updateImage;  // empty when no image is held
    std::uint32_t m_updateOffset = 0;
    CBootInfo m_bootInfo;

    // --- sequence engine state ---
    int m_activeSequence = -1;
    const SequenceStep* m_currentStep = nullptr;
    std::string m_commandText;
    std::string m_lastCommand;
    std::string m_responseText;
    CFrameBuffer m_frameBuffer{};
    int m_pollTimer = 0;
    int m_stepTimer = 0;
    int m_reattachTimer = 0;
    int m_resumeTimer = 0;
    std::uint32_t m_reattachDelay = 0;
    bool m_wasConnected = false;
    // The last sequence started did all it was meant to: it reached its end
    // mark, or a transfer reported its success.
    bool m_sequenceSucceeded = false;
    bool m_repeatStep = false;

private:
    void StartTimer(int& field, int id, std::uint32_t periodMs);
    void StopTimer(int& field);
    void AdvanceAfterResponse(const CTstMsg& message, const std::string& text);
    void ShowDeviceErrorReport(const CTstMsg& message);
    bool UndoBeaconWithoutSensor();
    void OnCombinedSensorClicked(int& sensor, const int& partner, std::uint32_t fittedBit,
                                 const char* notFitted, const char* combined);

    CSessionHost& m_host;
    CTransport& m_transport;
    CSettings m_settings;
    const SequenceTable& m_sequences;
    CReceiveParser m_receiveParser;
};

}  // namespace tarvik
