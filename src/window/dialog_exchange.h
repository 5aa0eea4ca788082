#pragma once

#include <QLineEdit>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarvik {

// A text of the core as a message box shows it: UTF-8, with the CR of a CR LF
// line end dropped, since a label shows a CR as a glyph of its own.
QString DisplayText(const std::string& text);

// A modal message box with an OK button, the application's name as its
// caption and the icon of what the text tells, over the dialog that is in
// front.
void ShowMessageBox(QWidget* owner, const std::string& text);

// A modal question with OK and Cancel under a caption of its own, over the
// dialog that is in front; true for OK.
bool AskOkOrCancel(QWidget* owner, const std::string& text, const std::string& caption);

// What an edit for a whole number up to `highest` takes, as the user is told.
std::string WholeNumberPrompt(std::uint32_t highest);

// Taking an edit's value into a field. On a value the field cannot take, the
// user is told the field's limit, the focus goes to the edit, and false is
// returned.
bool TakeText(QLineEdit& edit, std::size_t maxChars, std::string& value);
bool TakeNumber(QLineEdit& edit, std::uint32_t highest, std::uint32_t& value);
// A number that `parse` reads from the edit's trimmed text; `hint` tells the
// user what the edit takes when it cannot.
bool TakeParsedNumber(QLineEdit& edit,
                      const std::function<std::optional<std::uint32_t>(const std::string&)>& parse,
                      const std::string& hint, std::uint32_t& value);

}  // namespace tarvik
