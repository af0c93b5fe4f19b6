// Help: topics of the manual, shown by the infobase viewer.
#pragma once

#include <string>

#include "platform/system/clock.h"

namespace kestrune::platform {

// The viewer's program, and the conversation that it offers. It takes two commands:
//
//   [open("PATH")]        opens an infobase
//   [jumplink("TOPIC")]   shows the text at that jump destination
constexpr char VIEWER_PROGRAM[] = "RENDLE.EXE";
constexpr char VIEWER_SERVICE[] = "RENDLE";
constexpr Milliseconds VIEWER_TIMEOUT{30000};

constexpr char MANUAL_NAME[] = "WWWDOC.KBX";

// The web server's help, and the context in it that is about its manager.
constexpr char WEB_SERVER_HELP_FILE[] = "HTTPS.HLP";
constexpr int SERVICE_MANAGER_HELP_CONTEXT = 3001;

// The manual that was built, or installed, with this program.
std::string InstalledManual();

// Starts the viewer that the registry names, or else the one beside this program, and has it show
// a topic. The viewer takes the terminal, so this waits for its end. False when it cannot be
// started; a command that fails is for the viewer to tell.
bool ShowInViewer(const std::string& infobase, const std::string& topic);

// The same for the page of the manual that stands for a context of a help file.
bool ShowHelpContext(const std::string& help_file, int context);

}  // namespace kestrune::platform
