/*
 * Builds the Configuration from the sections of an ini file. ReadGatewayIni reads the server's
 * options first, because their access list and display settings are the defaults of each infobase.
 * It then follows the numbered aliases, lays each alias's own section over a copy of those
 * defaults, and sorts the result by title. Section does the lookups and decides what counts as
 * missing, which leaves a default in place.
 */
#include "gateway/base/configuration.h"

#include <algorithm>

#include "gateway/base/error_box.h"
#include "gateway/base/gateway_error.h"
#include "gateway/base/gateway_file.h"
#include "gateway/base/text_string.h"
#include "platform/system/ascii.h"
#include "platform/system/process.h"
#include "platform/system/profile.h"

namespace kestrune::gateway {
namespace {

constexpr size_t MAX_VALUE_SIZE = 255;
// A key with this value reads as if it were not there, so the default stays.
constexpr std::string_view MISSING_VALUE = "~";
constexpr std::string_view ITEM_SEPARATORS = " ,";
constexpr uint32_t MIN_USER_CACHE_SECONDS = 100;
constexpr size_t MAX_BROWSERS = 5;

using Value = std::optional<std::string>;

// Keeps a reference to the profile, which must outlive it.
class Section {
 public:
  // Among the server's options an empty value leaves the default; elsewhere it replaces it.
  enum class Kind { SERVER_OPTIONS, OTHER };

  Section(const platform::Profile& profile, std::string name, Kind kind = Kind::OTHER)
      : profile_(profile), name_(std::move(name)), kind_(kind) {}

  bool IsServerOptions() const { return kind_ == Kind::SERVER_OPTIONS; }

  Value ReadProfileValue(std::string_view key) const {
    const Value value = profile_.Get(name_, key);
    if (!value || value == MISSING_VALUE || (value->empty() && IsServerOptions())) return {};
    return value->substr(0, MAX_VALUE_SIZE);
  }

  // Each of these leaves its target alone when the key is missing.
  void Read(std::string_view key, std::string& text) const {
    if (const Value value = ReadProfileValue(key)) text = *value;
  }
  void Read(std::string_view key, bool& flag) const {
    // Only the exact "YES" turns a flag on. Any other value that is present turns it off, even
    // when the inherited default was on.
    if (const Value value = ReadProfileValue(key)) flag = value == "YES";
  }
  void Read(std::string_view key, int32_t& number) const {
    if (const Value value = ReadProfileValue(key)) number = LeadingInt32(*value);
  }

  std::vector<std::string> Items(std::string_view key,
                                 std::string_view separators = ITEM_SEPARATORS) const {
    return TextString(ReadProfileValue(key).value_or("")).Tokens(separators);
  }

 private:
  const platform::Profile& profile_;
  std::string name_;
  Kind kind_;
};

void WarnIfMissingFile(const std::string& path) {
  if (GatewayFile::FileExists(path)) return;
  ShowErrorBox("File '" + path + "' does not exist\nThe server may not function properly");
}

// A missing key keeps the inherited list. An empty value in an infobase's section replaces it and
// so opens that infobase to everybody, while among the server's options it counts as missing.
void ReadAccessList(const Section& section, std::string& path) {
  const Value value = section.ReadProfileValue("ACL");
  if (!value) return;
  path = *value;
  if (!path.empty()) WarnIfMissingFile(path);
}

// A trailing 'b' marks a limit in bytes: "30 5000b" sets 30 items and 5000 bytes. A kind that is
// not given keeps its value, and the last of a kind wins.
void ReadPageSize(const Section& section, std::string_view key, PageSize& size) {
  for (const std::string& item : section.Items(key)) {
    const int32_t number = LeadingInt32(item);
    if (LowerAscii(item.back()) == 'b') {
      size.byte_limit = number;
    } else {
      // Zero would give pages without items, so it becomes 1. A negative count, which means one
      // page for everything, is kept only in an infobase's section; "-1" among the server's
      // options becomes 1.
      size.item_count = number == 0 || (number < 0 && section.IsServerOptions()) ? 1 : number;
    }
  }
}

// `display` comes in by value with the defaults, and what the section lacks goes back unchanged.
DisplaySettings ReadDisplaySettings(const Section& section, DisplaySettings display) {
  section.Read("INFOHELPURL", display.info_help_url);
  section.Read("QUERYHELPURL", display.query_help_url);
  section.Read("DOCHELPURL", display.doc_help_url);
  section.Read("TOCHELPURL", display.toc_help_url);
  section.Read("RECORDSWHITS", display.records_with_hits);
  section.Read("HEADINGSWHITS", display.headings_with_hits);
  section.Read("DISPLAYHIDDEN", display.display_hidden);
  section.Read("WORDSAROUNDHITS", display.words_around_hits);
  // The value replaces both kinds at once: "text" alone turns the graphic buttons off, though they
  // are on by default.
  if (const Value words = section.ReadProfileValue("BUTTONS")) {
    display.buttons = Buttons::Named(ToLowerAscii(*words));
  }
  ReadPageSize(section, "TOCPAGESIZE", display.toc_page);
  ReadPageSize(section, "DOCPAGESIZE", display.doc_page);
  return display;
}

GatewayOptions ReadOptions(const Section& section) {
  GatewayOptions options;
  options.host_name = platform::HostName();
  section.Read("SERVERNAME", options.server_name);
  if (const Value seconds = section.ReadProfileValue("USERCACHETIME")) {
    options.user_cache_seconds =
        std::max(static_cast<uint32_t>(LeadingNumber(*seconds)), MIN_USER_CACHE_SECONDS);
  }
  if (const auto sides = section.Items("QUERYMAP"); !sides.empty()) {
    options.map_size.width = LeadingInt32(sides[0]);
    // A single number changes the width and leaves the height at its default.
    if (sides.size() > 1) options.map_size.height = LeadingInt32(sides[1]);
  }
  if (const auto scales = section.Items("PIXELSPERINCH"); !scales.empty()) {
    // The comparison serves as an index of 0 or 1, so a single number counts for both directions:
    // "96" gives 96 by 96.
    options.pixels_per_inch = {LeadingInt32(scales[0]), LeadingInt32(scales[scales.size() > 1])};
  }
  section.Read("MAXREFERENCELINES", options.reference_lines);
  ReadAccessList(section, options.access_list);
  section.Read("KestruneLogo", options.logo);
  section.Read("KestruneLogoURL", options.logo_url);
  options.browsers = section.Items("HTTPBROWSER", ",. ");
  // Drops the names after the fifth; the minimum keeps a shorter list from being padded with empty
  // ones.
  options.browsers.resize(std::min(options.browsers.size(), MAX_BROWSERS));
  return options;
}

// `entry` comes with its alias and the server's defaults.
std::optional<VirezuduEntry> ReadEntry(const Section& section, VirezuduEntry entry) {
  const Value path = section.ReadProfileValue("PATH");
  if (!path) {
    ShowErrorBox("Error: No path was given for " + entry.alias + "\n");
    return std::nullopt;
  }
  // A missing file only brings a warning, and the entry is still published; just a missing PATH
  // drops it.
  WarnIfMissingFile(*path);
  entry.path = *path;
  section.Read("TITLE", entry.title);
  // Covers a missing title as well as an empty one, since the defaults carry no title.
  if (entry.title.empty()) entry.title = entry.path;
  ReadAccessList(section, entry.access_list);
  entry.display = ReadDisplaySettings(section, entry.display);
  return entry;
}

LogOptions ReadLogOptions(const Section& section) {
  LogOptions log;
  // With the log off, `file` stays empty and no type is chosen.
  if (section.ReadProfileValue("LOG") != "YES") return log;
  log.file = section.ReadProfileValue("LOGFILE");

  using enum LogType;
  // These types are off unless they are asked for with "YES".
  for (const auto& [key, type] : {std::pair{"QUERY", QUERY},
                                  {"DOC", DOC},
                                  {"TOC", TOC},
                                  {"OBJECT", OBJECT},
                                  {"STDOBJECT", STANDARD_OBJECT}}) {
    if (section.ReadProfileValue(key) == "YES") log.types.insert(type);
  }
  // These two are on unless they are refused with "NO", so a missing key logs them.
  for (const auto& [key, type] : {std::pair{"SYSTEM", SYSTEM}, {"ERROR", ERROR}}) {
    if (section.ReadProfileValue(key) != "NO") log.types.insert(type);
  }
  return log;
}

platform::Profile LoadProfile(const std::string& file_name) {
  const std::string path = platform::Profile::Locate(file_name);
  std::optional<platform::Profile> profile = platform::Profile::Load(file_name);
  if (!profile) {
    // Read at once, before another system call can replace the number.
    const int error = platform::LastSystemError();
    Raise(ErrorCode::FILE_OPEN, error, {Source::FILE_OPEN, 120}, FileOpenFailure(path, error));
  }
  WarnIfMissingFile(path);
  return std::move(*profile);
}

}  // namespace

Buttons Buttons::Named(std::string_view words) {
  return {words.find("text") != words.npos, words.find("graphic") != words.npos};
}

const VirezuduEntry* Configuration::FindVirezuduEntry(std::string_view alias) const {
  // Entries are in title order, so among equal aliases the first by title wins.
  for (const VirezuduEntry& entry : entries) {
    if (EqualIgnoringCase(entry.alias, alias)) return &entry;
  }
  return nullptr;
}

// The answer points into the entry, so it is valid only as long as the configuration keeps that
// entry unchanged.
std::string_view Configuration::FindAliasByTitle(std::string_view title) const {
  for (const VirezuduEntry& entry : entries) {
    if (EqualIgnoringCase(entry.title, title)) return entry.alias;
  }
  return "Unknown_Title";
}

Configuration ReadGatewayIni(const std::string& file_name) {
  const platform::Profile profile = LoadProfile(file_name);
  const Section server(profile, "WWW_OPTIONS", Section::Kind::SERVER_OPTIONS);
  Configuration configuration = {ReadOptions(server), {}, ReadLogOptions({profile, "WWW_LOG"})};

  VirezuduEntry defaults;
  defaults.access_list = configuration.options.access_list;
  defaults.display = ReadDisplaySettings(server, {});
  const Section aliases(profile, "VIREZUDUS");
  // Counts KBX1, KBX2 and so on up to the first missing key. A gap ends the list: with KBX1 and
  // KBX3, only the first is read.
  for (int n = 1; const Value alias = aliases.ReadProfileValue("KBX" + std::to_string(n)); ++n) {
    // Only the alias changes from turn to turn. ReadEntry works on a copy, so one infobase's
    // settings do not reach the next.
    defaults.alias = *alias;
    if (auto entry = ReadEntry({profile, *alias}, defaults)) {
      configuration.entries.push_back(std::move(*entry));
    }
  }
  // Stable, so that entries with equal titles keep the order of their numbers, and
  // FindAliasByTitle answers the one numbered first.
  std::ranges::stable_sort(configuration.entries, [](const auto& a, const auto& b) {
    return TextString(a.title).Compare(b.title, LetterCase::IGNORED) < 0;
  });
  return configuration;
}

}  // namespace kestrune::gateway
