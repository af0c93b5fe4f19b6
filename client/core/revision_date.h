// The text that tells when an infobase was last committed.
#pragma once

#include <kbx.h>

#include <ctime>
#include <string>

#include "platform/system/profile.h"

namespace kestrune::client {

// The date and the time, as the [intl] section of `settings` asks for them.
std::string FormatRevisionDate(const std::tm& time, const platform::Profile& settings);

// Sets the infobase's "Revision Date" to now, by the settings of win.ini in the home.
void StampRevisionDate(VirezuduHandle& infobase);

}  // namespace kestrune::client
