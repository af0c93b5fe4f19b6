#pragma once

#include <string>

namespace kestrune::platform {

enum class MessageButtons { OK, OK_CANCEL };  // Of two, Cancel is the default.

// The control that holds a message box's text.
constexpr int ID_MESSAGE = 100;

// Answers ID_OK or ID_CANCEL. A long text scrolls. Without a back end the message goes to standard
// error, and the default button is the answer.
int ShowMessageBox(const std::string& caption, const std::string& text,
                   MessageButtons buttons = MessageButtons::OK);

}  // namespace kestrune::platform
