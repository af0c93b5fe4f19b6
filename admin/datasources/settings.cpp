#include "admin/datasources/settings.h"

#include <algorithm>
#include <cstdlib>

namespace kestrune::admin {
namespace {

using platform::Profile;

constexpr const char* LOCATION_KEYS[LOCATION_COUNT] = {"ACL", "DOCHELPURL", "TOCHELPURL",
                                                       "QUERYHELPURL", "INFOHELPURL"};
constexpr const char* RECORD_TYPE_KEYS[LogOptions::RECORD_TYPE_COUNT] = {
    "QUERY", "DOC", "TOC", "OBJECT", "STDOBJECT", "SYSTEM", "ERROR"};
// The gateway writes these records unless the key says "NO".
constexpr size_t FIRST_RECORD_ON_BY_DEFAULT = 5;
constexpr char PATH_KEY[] = "PATH";
constexpr char TITLE_KEY[] = "TITLE";
constexpr char HEADINGS_KEY[] = "HEADINGSWHITS";
constexpr char RECORDS_KEY[] = "RECORDSWHITS";
constexpr char WORDS_KEY[] = "WORDSAROUNDHITS";
constexpr char REFERENCE_LINES_KEY[] = "MAXREFERENCELINES";
constexpr char OLD_REFERENCE_LINES_KEY[] = "MAXREFLINES";  // The gateway does not read this one.
constexpr char LOG_KEY[] = "LOG";
constexpr char LOG_FILE_KEY[] = "LOGFILE";

constexpr int32_t GATEWAY_REFERENCE_LINES = 4;

Setting<std::string> ReadText(const Profile& file, std::string_view section, const char* key) {
  const auto text = file.Get(section, key);
  if (!text) return {};
  return {*text, text->empty() ? Mode::NONE : Mode::CUSTOM};
}

Setting<bool> ReadFlag(const Profile& file, std::string_view section, const char* key) {
  const auto [text, mode] = ReadText(file, section, key);
  return {text == "YES", mode};
}

Setting<int32_t> ReadCount(const Profile& file, std::string_view section, const char* key) {
  const auto [text, mode] = ReadText(file, section, key);
  const int32_t count = LeadingNumber(text);
  if (mode == Mode::DEFAULT || count == -1) return {};
  if (count <= 0) return {0, Mode::NONE};
  return {count, Mode::CUSTOM};
}

// Writes the keys of one section, and remembers whether all went in.
class SectionWriter {
 public:
  SectionWriter(Profile& file, std::string_view section) : file_(file), section_(section) {}

  // Only when the value differs from the one shown, if any.
  template <typename Value>
  void PutChange(const char* key, const Value& value, const Value* shown) {
    if (shown == nullptr || !(value == *shown)) Put(key, value);
  }

  void Put(const char* key, const std::string& text) { done_ &= file_.Set(section_, key, text); }
  void Put(const char* key, bool flag) { Put(key, std::string(flag ? "YES" : "NO")); }
  void Put(const char* key, int32_t number) { Put(key, std::to_string(number)); }

  template <typename Value>
  void Put(const char* key, const Setting<Value>& setting) {
    switch (setting.mode) {
      case Mode::CUSTOM: return Put(key, setting.value);
      case Mode::DEFAULT: return file_.Remove(section_, key);
      case Mode::NONE: return Put(key, std::string());
    }
  }

  // What an alias and the server both have.
  template <typename Options>
  void PutSharedKeys(const Options& options, const Options* shown) {
    const auto of_shown = [&](auto member) { return shown ? &(shown->*member) : nullptr; };
    for (size_t i = 0; i < LOCATION_COUNT; ++i) {
      PutChange(LOCATION_KEYS[i], options.locations[i], shown ? &shown->locations[i] : nullptr);
    }
    PutChange(RECORDS_KEY, options.records_with_hits, of_shown(&Options::records_with_hits));
    PutChange(HEADINGS_KEY, options.headings_with_hits, of_shown(&Options::headings_with_hits));
    PutChange(WORDS_KEY, options.words_around_hits, of_shown(&Options::words_around_hits));
  }

  bool Done() const { return done_; }

 private:
  Profile& file_;
  std::string_view section_;
  bool done_ = true;
};

}  // namespace

int32_t LeadingNumber(std::string_view text) {
  constexpr size_t MAX_LENGTH = 44;
  const std::string digits(text.substr(0, MAX_LENGTH));
  return static_cast<int32_t>(
      std::clamp<long long>(std::strtoll(digits.c_str(), nullptr, 10), INT32_MIN, INT32_MAX));
}

AliasSettings ReadVirezuduSection(const Profile& file, const std::string& alias) {
  AliasSettings settings;
  settings.title = ReadText(file, alias, TITLE_KEY).value;
  settings.path = file.Get(alias, PATH_KEY).value_or("");
  for (size_t i = 0; i < LOCATION_COUNT; ++i) {
    settings.locations[i] = ReadText(file, alias, LOCATION_KEYS[i]);
  }
  settings.headings_with_hits = ReadFlag(file, alias, HEADINGS_KEY);
  settings.records_with_hits = ReadFlag(file, alias, RECORDS_KEY);
  settings.words_around_hits = ReadCount(file, alias, WORDS_KEY);
  return settings;
}

bool WriteVirezuduSection(Profile& file, const std::string& alias, const AliasSettings& settings,
                          const AliasSettings* shown) {
  SectionWriter section(file, alias);
  section.PutChange(PATH_KEY, settings.path, shown ? &shown->path : nullptr);
  section.PutChange(TITLE_KEY, settings.title, shown ? &shown->title : nullptr);
  section.PutSharedKeys(settings, shown);
  return section.Done();
}

DefaultOptions ReadDefaultOptions(const Profile& file) {
  DefaultOptions options;
  for (size_t i = 0; i < LOCATION_COUNT; ++i) {
    options.locations[i] = ReadText(file, OPTIONS_SECTION, LOCATION_KEYS[i]).value;
  }
  options.headings_with_hits = ReadFlag(file, OPTIONS_SECTION, HEADINGS_KEY).value;
  options.records_with_hits = ReadFlag(file, OPTIONS_SECTION, RECORDS_KEY).value;
  options.words_around_hits = LeadingNumber(ReadText(file, OPTIONS_SECTION, WORDS_KEY).value);

  auto lines = ReadText(file, OPTIONS_SECTION, REFERENCE_LINES_KEY);
  if (lines.mode == Mode::DEFAULT) lines = ReadText(file, OPTIONS_SECTION, OLD_REFERENCE_LINES_KEY);
  options.max_reference_lines =
      lines.value.empty() ? GATEWAY_REFERENCE_LINES : LeadingNumber(lines.value);
  return options;
}

bool WriteDefaultOptions(Profile& file, const DefaultOptions& options,
                         const DefaultOptions* shown) {
  SectionWriter section(file, OPTIONS_SECTION);
  section.PutSharedKeys(options, shown);
  section.PutChange(REFERENCE_LINES_KEY, options.max_reference_lines,
                    shown ? &shown->max_reference_lines : nullptr);
  return section.Done();
}

LogOptions ReadLogOptions(const Profile& file) {
  LogOptions options;
  options.enabled = ReadFlag(file, LOG_SECTION, LOG_KEY).value;
  options.file = ReadText(file, LOG_SECTION, LOG_FILE_KEY).value;
  for (size_t i = 0; i < options.records.size(); ++i) {
    const auto text = file.Get(LOG_SECTION, RECORD_TYPE_KEYS[i]);
    options.records[i] = i >= FIRST_RECORD_ON_BY_DEFAULT ? text != "NO" : text == "YES";
  }
  return options;
}

bool WriteLogOptions(Profile& file, const LogOptions& options, const LogOptions* shown) {
  SectionWriter section(file, LOG_SECTION);
  section.PutChange(LOG_KEY, options.enabled, shown ? &shown->enabled : nullptr);
  section.PutChange(LOG_FILE_KEY, options.file, shown ? &shown->file : nullptr);
  for (size_t i = 0; i < options.records.size(); ++i) {
    section.PutChange(RECORD_TYPE_KEYS[i], options.records[i],
                      shown ? &shown->records[i] : nullptr);
  }
  return section.Done();
}

}  // namespace kestrune::admin
