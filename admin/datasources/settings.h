// What the manager edits in the gateway's configuration, and how that stands in the file. A
// function that writes answers false for a value that the file cannot hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/profile.h"

namespace kestrune::admin {

constexpr char LIST_SECTION[] = "VIREZUDUS";
constexpr char OPTIONS_SECTION[] = "WWW_OPTIONS";
constexpr char LOG_SECTION[] = "WWW_LOG";

// The settings that are a path or an address.
enum Location { ACL, DOCUMENT_HELP, CONTENTS_HELP, QUERY_HELP, INFORMATION_HELP, LOCATION_COUNT };

enum class Mode {
  CUSTOM,   // The key has the alias's own value.
  DEFAULT,  // There is no key, so the server's value holds.
  NONE,     // The key is empty.
};

template <typename Value>
struct Setting {
  Value value = {};
  Mode mode = Mode::DEFAULT;

  bool operator==(const Setting&) const = default;
};

// A new one has every setting at the server's default.
struct AliasSettings {
  std::string title;
  std::string path;
  std::array<Setting<std::string>, LOCATION_COUNT> locations;
  Setting<bool> headings_with_hits;
  Setting<bool> records_with_hits;
  Setting<int32_t> words_around_hits;

  bool operator==(const AliasSettings&) const = default;
};

struct DefaultOptions {
  std::array<std::string, LOCATION_COUNT> locations;
  bool headings_with_hits = false;
  bool records_with_hits = false;
  int32_t words_around_hits = 0;
  int32_t max_reference_lines = 0;

  bool operator==(const DefaultOptions&) const = default;
};

struct LogOptions {
  // Queries, documents, tables of contents, objects, standard objects, system, errors.
  static constexpr size_t RECORD_TYPE_COUNT = 7;

  bool enabled = false;
  std::string file;
  std::array<bool, RECORD_TYPE_COUNT> records = {};

  bool operator==(const LogOptions&) const = default;
};

// The decimal number that `text` begins with; 0 when there is none.
int32_t LeadingNumber(std::string_view text);

// The writers take what a dialog showed, and write only the keys of the values that the user has
// changed since, so that what was edited by hand meanwhile stays. Without it they write every key.

// A section without PATH gives an empty path.
AliasSettings ReadVirezuduSection(const platform::Profile& file, const std::string& alias);
// Keys that AliasSettings does not know stay as they are.
bool WriteVirezuduSection(platform::Profile& file, const std::string& alias,
                          const AliasSettings& settings, const AliasSettings* shown = nullptr);

DefaultOptions ReadDefaultOptions(const platform::Profile& file);
bool WriteDefaultOptions(platform::Profile& file, const DefaultOptions& options,
                         const DefaultOptions* shown = nullptr);

// A switch without a key is shown as the gateway takes it: off, but SYSTEM and ERROR on.
LogOptions ReadLogOptions(const platform::Profile& file);
bool WriteLogOptions(platform::Profile& file, const LogOptions& options,
                     const LogOptions* shown = nullptr);

}  // namespace kestrune::admin
