// The configuration file. It is read once, before any thread starts; docs/manual.md has its keys.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace kestrune::gateway {

struct Buttons {
  // Each kind is on when its word stands anywhere in `words`, which is in lower case.
  static Buttons Named(std::string_view words);

  bool text = false;
  bool graphic = false;
  bool operator==(const Buttons&) const = default;
};

struct PageSize {
  // A negative count puts everything on one page.
  uint32_t Items() const { return static_cast<uint32_t>(item_count); }

  int32_t byte_limit = 20000;  // No page uses it.
  int32_t item_count = 20;
};

// How the pages of an infobase look. A help address that is empty means no help button.
struct DisplaySettings {
  std::string info_help_url;
  std::string query_help_url;
  std::string doc_help_url;
  std::string toc_help_url;
  bool records_with_hits = false;
  bool headings_with_hits = false;
  int32_t words_around_hits = 0;
  bool display_hidden = false;
  Buttons buttons = {.graphic = true};
  PageSize toc_page;
  PageSize doc_page;
};

// A published infobase.
struct VirezuduEntry {
  std::string alias;
  std::string path;
  std::string title;
  std::string access_list;  // Empty when everybody may read it.
  DisplaySettings display;
};

struct GatewayOptions {
  std::string server_name;  // Empty when each request is to name the server.
  std::string host_name;    // For a request that does not.
  uint32_t user_cache_seconds = 600;
  platform::Size map_size = {400, 180};
  platform::Size pixels_per_inch = {platform::SCREEN_PIXELS_PER_INCH,
                                    platform::SCREEN_PIXELS_PER_INCH};
  int32_t reference_lines = 4;
  std::string access_list;
  bool logo = false;
  std::string logo_url;  // Empty for the list of infobases.
  std::vector<std::string> browsers;
};

enum class LogType { QUERY = 1, DOC, TOC, OBJECT, STANDARD_OBJECT, SYSTEM, ERROR };

struct LogOptions {
  std::optional<std::string> file;  // None while the log is off.
  std::set<LogType> types;
};

struct Configuration {
  // Both ignore letter case.
  const VirezuduEntry* FindVirezuduEntry(std::string_view alias) const;
  std::string_view FindAliasByTitle(std::string_view title) const;

  GatewayOptions options;
  std::vector<VirezuduEntry> entries;  // By title.
  LogOptions log;
};

// Shows an error box for each entry that has no path, and for each file that is not there. Raises
// an error when the configuration exists and cannot be read.
Configuration ReadGatewayIni(const std::string& file_name);

}  // namespace kestrune::gateway
