/*
 * Builds the text of the revision date from the local time and stores it as a property. The
 * settings choose the order of the date, the separators and the 12- or 24-hour clock, with a
 * default for each that is missing. For 5 March 2024, 14:07:09, the defaults give "3/05/24 2:07:09
 * PM".
 */
#include "client/core/revision_date.h"

#include <cstdlib>

#include "client/core/properties.h"
#include "platform/system/clock.h"

namespace kestrune::client {
namespace {

using platform::Profile;

constexpr char SETTINGS_FILE[] = "win.ini";
constexpr char SECTION[] = "intl";

constexpr int DAY_FIRST = 1;  // Values of iDate.
constexpr int YEAR_FIRST = 2;
constexpr int TWENTY_FOUR_HOURS = 1;  // Of iTime.
// Longer settings are cut to these lengths, which bounds the length of the whole text.
constexpr size_t MAX_SEPARATOR = 1;
constexpr size_t MAX_SUFFIX = 4;

// The usual text replaces only a missing setting; one that is present but empty stays empty.
std::string TextSetting(const Profile& settings, const char* key, const char* usual, size_t limit) {
  return settings.Get(SECTION, key).value_or(usual).substr(0, limit);
}

int NumberSetting(const Profile& settings, const char* key) {
  // Text that is not a number counts as 0, like a missing setting, and so selects the default
  // format.
  return std::atoi(settings.Get(SECTION, key).value_or("0").c_str());
}

std::string TwoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

std::string FormatDate(const std::tm& time, const Profile& settings) {
  const std::string separator = TextSetting(settings, "sDate", "/", MAX_SEPARATOR);
  const auto join = [&](int first, int second, int third) {
    return std::to_string(first) + separator + TwoDigits(second) + separator + TwoDigits(third);
  };
  // tm_year counts from 1900, so 2024 is 124 and becomes 24.
  const int year = time.tm_year % 100;
  const int month = time.tm_mon + 1;
  switch (NumberSetting(settings, "iDate")) {
    case DAY_FIRST: return join(time.tm_mday, month, year);
    case YEAR_FIRST: return join(year, month, time.tm_mday);
    // Any other value of iDate puts the month first.
    default: return join(month, time.tm_mday, year);
  }
}

std::string FormatTime(const std::tm& time, const Profile& settings) {
  const std::string separator = TextSetting(settings, "sTime", ":", MAX_SEPARATOR);
  const std::string rest = separator + TwoDigits(time.tm_min) + separator + TwoDigits(time.tm_sec);
  if (NumberSetting(settings, "iTime") == TWENTY_FOUR_HOURS) return TwoDigits(time.tm_hour) + rest;

  const std::string suffix = time.tm_hour < 12 ? TextSetting(settings, "s1159", "AM", MAX_SUFFIX)
                                               : TextSetting(settings, "s2359", "PM", MAX_SUFFIX);
  // Maps hours 0 and 12 to 12, and 13 to 1: (13 + 11) % 12 + 1. The hour is not padded here,
  // unlike on the 24-hour clock.
  return std::to_string((time.tm_hour + 11) % 12 + 1) + rest + " " + suffix;
}

}  // namespace

std::string FormatRevisionDate(const std::tm& time, const Profile& settings) {
  return FormatDate(time, settings) + " " + FormatTime(time, settings);
}

void StampRevisionDate(VirezuduHandle& infobase) {
  // Without a settings file an empty profile serves, and all defaults apply.
  const Profile settings = Profile::Load(SETTINGS_FILE).value_or(Profile());
  const std::string now = FormatRevisionDate(platform::LocalTime(platform::Now()), settings);
  StoreTextProperty(infobase, REVISION_DATE, now.c_str());
}

}  // namespace kestrune::client
