// Rules that keep the feature check boxes consistent with the sensors the
// device has. Each runs after its box has toggled.
#include "app/tarvik_session.h"

namespace tarvik {

void CTarvikSession::OnRadarAndInfraredClicked() {
    m_host.ControlsToFields();
    if (m_fields.m_radarAndInfrared != 1) {
        return;
    }
    const std::uint32_t both = kRadarFitted | kInfraredFitted;
    if ((m_fields.m_sensorsFitted & both) == both) {
        m_fields.m_radarSensor = 1;
        m_fields.m_infraredSensor = 1;
        m_host.FieldsToControls();
        return;
    }
    m_fields.m_radarAndInfrared = 0;
    m_host.FieldsToControls();
    m_host.ShowMessage("No sensors or a single sensor only\navailable on this Wardpost");
}

// Takes the boxes over; on a device without a beacon sensor both beacon boxes
// are cleared again with a message, and true is returned.
bool CTarvikSession::UndoBeaconWithoutSensor() {
    m_host.ControlsToFields();
    if ((m_fields.m_sensorsFitted & kBeaconFitted) != 0) {
        return false;
    }
    m_fields.m_beaconSensor = 0;
    m_fields.m_beaconAlwaysOn = 0;
    m_host.FieldsToControls();
    m_host.ShowMessage("No beacon sensor available on this wardpost");
    return true;
}

void CTarvikSession::OnBeaconSensorClicked() {
    if (UndoBeaconWithoutSensor()) {
        return;
    }
    if (m_fields.m_beaconSensor == 0) {
        m_fields.m_beaconAlwaysOn = 0;
        m_host.FieldsToControls();
    } else if (m_fields.m_infraredSensor == 0 && m_fields.m_radarSensor == 0) {
        m_fields.m_beaconAlwaysOn = 1;
        m_host.FieldsToControls();
    }
}

void CTarvikSession::OnBeaconAlwaysOnClicked() {
    if (UndoBeaconWithoutSensor()) {
        return;
    }
    if (m_fields.m_beaconSensor == 0 && m_fields.m_beaconAlwaysOn == 1) {
        m_fields.m_beaconAlwaysOn = 0;
        m_host.FieldsToControls();
        m_host.ShowMessage("The beacon sensor is not activated");
        return;
    }
    // While the beacon is the only active sensor it must stay always on.
    if (m_fields.m_beaconAlwaysOn == 0 && m_fields.m_beaconSensor == 1 &&
        m_fields.m_infraredSensor == 0 && m_fields.m_radarSensor == 0) {
        m_fields.m_beaconAlwaysOn = 1;
        m_host.FieldsToControls();
    }
}

void CTarvikSession::OnRadarSensorClicked() {
    OnCombinedSensorClicked(m_fields.m_radarSensor, m_fields.m_infraredSensor, kRadarFitted,
                            "No radar sensor available on this wardpost",
                            "You can not turn off the radar sensor\nwhile sensors are combined.");
}

void CTarvikSession::OnInfraredSensorClicked() {
    OnCombinedSensorClicked(
        m_fields.m_infraredSensor, m_fields.m_radarSensor, kInfraredFitted,
        "No infrared sensor available on this wardpost",
        "You can not turn off the infrared sensor\nwhile sensors are combined.");
}

// Radar and infrared follow the same rules, each with the other as its partner.
void CTarvikSession::OnCombinedSensorClicked(int& sensor, const int& partner,
                                             std::uint32_t fittedBit, const char* notFitted,
                                             const char* combined) {
    m_host.ControlsToFields();
    if (sensor == 1 && (m_fields.m_sensorsFitted & fittedBit) == 0) {
        sensor = 0;
        m_host.FieldsToControls();
        m_host.ShowMessage(notFitted);
        return;
    }
    if (m_fields.m_radarAndInfrared == 1) {
        if (sensor == 0) {
            sensor = 1;
            m_host.FieldsToControls();
            m_host.ShowMessage(combined);
        }
        return;
    }
    if (sensor == 0 && partner == 0 && m_fields.m_beaconSensor == 1) {
        m_fields.m_beaconAlwaysOn = 1;
        m_host.FieldsToControls();
    }
}

}  // namespace tarvik
