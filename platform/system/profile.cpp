#include "platform/system/profile.h"

#include <algorithm>
#include <utility>

#include "platform/system/ascii.h"
#include "platform/system/file.h"
#include "platform/system/home.h"

namespace kestrune::platform {
namespace {

std::optional<std::string_view> ParseHeading(std::string_view line) {
  line = Trim(line);
  if (!line.starts_with('[')) return std::nullopt;
  line.remove_prefix(1);
  return Trim(TakeUntil(line, ']'));
}

std::string_view Unquote(std::string_view value) {
  const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  return quoted ? value.substr(1, value.size() - 2) : value;
}

std::optional<Profile::Entry> ParseEntry(std::string_view line) {
  line = Trim(line);
  if (line.find_first_of(";#[") == 0 || line.find('=') == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view key = Trim(TakeUntil(line, '='));
  return Profile::Entry{std::string(key), std::string(Unquote(Trim(line)))};
}

auto HasKey(std::string_view key) {
  return [key](const std::string& line) {
    const auto entry = ParseEntry(line);
    return entry && EqualIgnoringCase(entry->key, key);
  };
}

bool IsOneLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string HeadingLine(std::string_view name) { return "[" + std::string(name) + "]"; }

bool IsSectionName(std::string_view name) {
  return !name.empty() && IsOneLine(name) && ParseHeading(HeadingLine(name)) == name;
}

std::string EntryLine(std::string_view key, std::string_view value) {
  const std::string quote = Unquote(Trim(value)) == value ? "" : "\"";
  return std::string(key) + "=" + quote + std::string(value) + quote;
}

}  // namespace

std::string Profile::Locate(const std::string& name) {
  return name.find('/') == std::string::npos ? InHome(name) : name;
}

std::optional<Profile> Profile::Load(const std::string& name) {
  const std::string path = Locate(name);
  if (!FileExists(path)) return Profile();
  const auto text = ReadWholeFile(path);
  if (!text) return std::nullopt;
  return Profile(*text);
}

bool Profile::Save(const std::string& name) const { return ReplaceWholeFile(Locate(name), Text()); }

Profile::Profile(std::string_view text) {
  while (!text.empty()) {
    std::string_view line = TakeUntil(text, '\n');
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
      line_end_ = "\r\n";
    }
    if (const auto name = ParseHeading(line)) sections_.push_back({std::string(*name), {}});
    (sections_.empty() ? preamble_ : sections_.back().lines).emplace_back(line);
  }
}

std::string Profile::Text() const {
  std::string text;
  for (const std::string& line : preamble_) text += line + line_end_;
  for (const Section& section : sections_) {
    for (const std::string& line : section.lines) text += line + line_end_;
  }
  return text;
}

std::vector<std::string> Profile::Sections() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

bool Profile::HasSection(std::string_view section) const { return Find(section) != nullptr; }

std::vector<Profile::Entry> Profile::Entries(std::string_view section) const {
  std::vector<Entry> entries;
  if (const Section* found = Find(section)) {
    for (const std::string& line : found->lines) {
      if (auto entry = ParseEntry(line)) entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

std::optional<std::string> Profile::Get(std::string_view section, std::string_view key) const {
  for (Entry& entry : Entries(section)) {
    if (EqualIgnoringCase(entry.key, key)) return std::move(entry.value);
  }
  return std::nullopt;
}

bool Profile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = EntryLine(key, value);
  if (!IsSectionName(section) || key.empty() || !IsOneLine(line) || !HasKey(key)(line))
    return false;

  Section* found = Find(section);
  std::vector<std::string>& lines = (found != nullptr ? *found : AddSection(section)).lines;
  if (const auto old = std::ranges::find_if(lines, HasKey(key)); old != lines.end()) {
    *old = std::move(line);
  } else {
    // After the last entry: the blank lines and comments that follow it lead to the next section.
    auto place = lines.end();
    while (place - 1 != lines.begin() && !ParseEntry(place[-1])) --place;
    lines.insert(place, std::move(line));
  }
  return true;
}

bool Profile::RenameSection(std::string_view section, std::string_view new_name) {
  Section* found = Find(section);
  const Section* other = Find(new_name);
  if (!IsSectionName(new_name) || (other != nullptr && other != found)) return false;
  if (found != nullptr) {
    found->name = new_name;
    found->lines.front() = HeadingLine(new_name);
  }
  return true;
}

void Profile::Remove(std::string_view section, std::string_view key) {
  if (Section* found = Find(section)) std::erase_if(found->lines, HasKey(key));
}

void Profile::RemoveSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return EqualIgnoringCase(s.name, section); });
}

const Profile::Section* Profile::Find(std::string_view section) const {
  const auto found = std::ranges::find_if(
      sections_, [&](const Section& s) { return EqualIgnoringCase(s.name, section); });
  return found != sections_.end() ? &*found : nullptr;
}

Profile::Section* Profile::Find(std::string_view section) {
  return const_cast<Section*>(std::as_const(*this).Find(section));
}

Profile::Section& Profile::AddSection(std::string_view name) {
  std::vector<std::string>& above = sections_.empty() ? preamble_ : sections_.back().lines;
  if (!above.empty() && !Trim(above.back()).empty()) above.emplace_back();
  sections_.push_back({std::string(name), {HeadingLine(name)}});
  return sections_.back();
}

}  // namespace kestrune::platform
