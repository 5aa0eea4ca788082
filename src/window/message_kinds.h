#pragma once

#include <string>

namespace tarvik {

// The caption of the window's message boxes: the application's name, not the
// program file's.
constexpr const char* kApplicationName = "Tarvik";

// What a message tells, which its box's icon shows.
enum class EMessageKind {
    Information,  // done as asked
    Warning,      // refused before anything was sent, or worth acting on soon
    Error,        // the device, the USB link or a file failed
};

// The kind of a message box's text, from the table of the texts the tool
// shows. A text it does not list is a failure that the device, the link or a
// file reported.
EMessageKind MessageKindOf(const std::string& text);

}  // namespace tarvik
