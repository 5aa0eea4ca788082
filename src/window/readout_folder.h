#pragma once

#include <QString>

class QWidget;

namespace tarvik {

// The folder the window makes readout files in: the technician's choice,
// remembered between runs in the platform's settings, and the user's
// documents folder (or, without one, the home folder) until one is chosen.
QString StoredReadoutFolder();
void StoreReadoutFolder(const QString& folder);

// Asks for a readout folder, starting at `current`; empty when cancelled.
QString ChooseReadoutFolder(QWidget* owner, const QString& current);

// The path of a file as the session spells it (8-bit), for display, and back.
QString PathForDisplay(const std::string& path);
std::string PathForFiles(const QString& path);

}  // namespace tarvik
