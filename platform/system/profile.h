#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::platform {

// An INI file in memory. Section and key names ignore case; of two equal names the first counts.
// Comments, unknown keys, the order of lines and the kind of line end survive an edit.
class Profile {
 public:
  struct Entry {
    std::string key;
    std::string value;
  };

  // A bare file name stands for a file in the home.
  static std::string Locate(const std::string& name);

  // A missing file is an empty profile. Nothing when the file exists and cannot be read.
  static std::optional<Profile> Load(const std::string& name);
  // Replaces the file whole, or leaves it as it was.
  [[nodiscard]] bool Save(const std::string& name) const;

  explicit Profile(std::string_view text = {});
  std::string Text() const;

  std::vector<std::string> Sections() const;
  bool HasSection(std::string_view section) const;
  std::vector<Entry> Entries(std::string_view section) const;
  // The value without the blanks, and the pair of quotes, around it.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // These two answer false, and change nothing, for a text that would not read back as given.
  [[nodiscard]] bool Set(std::string_view section, std::string_view key, std::string_view value);
  [[nodiscard]] bool RenameSection(std::string_view section, std::string_view new_name);
  void Remove(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

 private:
  struct Section {
    std::string name;
    std::vector<std::string> lines;  // The "[name]" line first.
  };

  const Section* Find(std::string_view section) const;
  Section* Find(std::string_view section);
  Section& AddSection(std::string_view name);

  std::vector<std::string> preamble_;  // The lines before the first section.
  std::vector<Section> sections_;
  std::string line_end_ = "\n";
};

}  // namespace kestrune::platform
