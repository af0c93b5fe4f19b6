// What the gateway says to its operator. The words of a page stand with the code that writes it.
#pragma once

namespace kestrune::gateway::texts {

constexpr char PRODUCT[] = "Kestrune WWW Raraduzi Server";
constexpr char VERSION[] = "Version 1.00";
constexpr char WINDOW_TITLE[] = "Kestrune Web Server";

constexpr char STARTING[] = "Starting Server";
constexpr char STARTING_CAPTION[] = "Initialize Server";
constexpr char STOPPING[] = "Shutting Down Server";
constexpr char STOPPING_CAPTION[] = "Server Termination";

constexpr char MENU_ABOUT[] = "&About...";
constexpr char MENU_CYCLE_LOG[] = "C&ycle Log";
constexpr char MENU_STATISTICS[] = "&Server Stats...";
constexpr char MENU_KILL[] = "&Kill Server!";
constexpr char CONFIRM_KILL[] =
    "Stop the server? The requests in progress are finished first, and then nothing more is "
    "served.";

constexpr char ERROR_CAPTION[] = "WWW Server Error";
constexpr char UNKNOWN_ERROR[] = "Unknown Error";
constexpr char OUT_OF_MEMORY[] = "Insufficient memory";
// Each of these is followed by its reason.
constexpr char CANNOT_START[] = "Unable to initialize application: ";
constexpr char CANNOT_OPEN_FILE[] = "Unable to open file: ";
constexpr char CANNOT_LOG_IN[] = "Failed to initialize infobase server session: ";
constexpr char CANNOT_CYCLE_LOG[] = "Unable to cycle the log: ";
constexpr char SEARCH_STOPPED[] =
    "The search took longer than five seconds and was stopped. Please narrow the query.";

}  // namespace kestrune::gateway::texts
