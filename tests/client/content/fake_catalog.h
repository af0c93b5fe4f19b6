// A catalog without an engine, for testing and fuzzing content and queries.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "client/core/catalog.h"
#include "client/core/errors.h"
#include "platform/system/ascii.h"

namespace kestrune::test {

// Stands in for the catalog with plain tables that a test may change while it runs, since levels,
// items, names and older_form are public. Ids are small constants, except that the id of a name
// follows from its place in `names`. Lookups give nothing for what the tables lack; NameOf alone
// throws.
class FakeCatalog final : public client::Catalog {
 public:
  using ItemKind = client::ItemKind;
  using ResourceClass = client::ResourceClass;

  static constexpr uint32_t TEXT = 1, NOTE = 2, POPUP = 3, JUMP = 4, BOOKMARK = 5;
  static constexpr uint32_t BOOK = 10, CHAPTER = 11;
  static constexpr uint32_t TITLE = 20, YEAR = 21, YELLOW = 22;  // YEAR holds integers.
  static constexpr uint32_t PICTURE = 30, PICTURE_CLASS = 31;
  static constexpr uint32_t FIRST_NAME = 100;

  // Letters and digits make words, and so does an apostrophe between letters.
  FakeCatalog() {
    constexpr size_t ROW = protocol::WordRule::ROW_SIZE;
    Bytes rows(protocol::WordRule::TABLE_SIZE);
    for (size_t c = 0; c < 256; ++c) {
      // Each character owns ROW bytes starting at c * ROW. A row shorter than that leaves the rest
      // of its slot as `rows` was created. The rule is built from the table only after all 256
      // slots have been written.
      const Bytes row = IsAsciiLetter(c)  ? Bytes{5, 1}
                        : IsAsciiDigit(c) ? Bytes{3, 1}
                        : c == '\''       ? Bytes{1, 0, 4, 4}
                                          : Bytes{1};
      StoreBytes(rows, c * ROW, row);
      characters_.lower[c] = LowerAscii(c);
    }
    characters_.word_rule = protocol::WordRule(rows);
  }

  bool IsOlderForm() const override { return older_form; }
  const client::BuiltInItems& BuiltIn() const override { return built_in_; }
  const client::CharacterTables& Characters() const override { return characters_; }

  std::optional<uint32_t> FindLevel(const std::string& name) override { return IdIn(levels, name); }
  std::optional<std::string> LevelName(uint32_t level) override { return NameIn(levels, level); }
  // Chapter, Normal Level and unknown ids all give 0, which is also the id of Normal Level.
  uint32_t LevelBelow(uint32_t level) override { return level == BOOK ? CHAPTER : 0; }

  std::optional<uint32_t> FindItem(ItemKind kind, const std::string& name) override {
    const std::optional<uint32_t> item = IdIn(items, name);
    // The kind is compared after the name is found, so "yellow" asked for as a FIELD gives
    // nothing. IdIn stops at the first match, so two items of one name hide the later one even if
    // their kinds differ.
    return item && KindOf(*item) == kind ? item : std::nullopt;
  }
  std::optional<std::string> ItemName(uint32_t item) override { return NameIn(items, item); }
  std::optional<ItemKind> KindOf(uint32_t item) override {
    if (!items.contains(item)) return std::nullopt;
    // An item that a test adds to the table counts as a field.
    return item == YELLOW ? ItemKind::HIGHLIGHTER : ItemKind::FIELD;
  }
  bool HoldsText(uint32_t item) override { return item != YEAR; }
  std::optional<double> ParseValue(uint32_t /*item*/, const std::string& text) override {
    // As the engine's integers: a text without digits reads as 0.
    if (text.empty()) return std::nullopt;
    // Reading stops at the first character that is not part of the number: "007" gives 7 and
    // "none" gives 0.
    return std::strtod(text.c_str(), nullptr);
  }

  std::optional<uint32_t> FindName(ResourceClass name_class, const std::string& name) override {
    // Names are compared exactly, with their case and class, while levels and items ignore case.
    const auto found = std::ranges::find(names, std::pair(name_class, name));
    if (found == names.end()) return std::nullopt;
    // The id is the position plus 100, so `names` may only grow at its end. Taking an entry out
    // would renumber those behind it.
    return FIRST_NAME + (found - names.begin());
  }
  uint32_t FindOrCreateName(ResourceClass name_class, const std::string& name) override {
    if (!FindName(name_class, name)) names.emplace_back(name_class, name);
    return *FindName(name_class, name);
  }
  std::optional<std::string> TryNameOf(uint32_t id) override {
    // The subtraction is unsigned, so one comparison refuses both sides: with two names, id 99
    // wraps to 4294967295 and id 102 gives 2.
    if (id - FIRST_NAME >= names.size()) return std::nullopt;
    return names[id - FIRST_NAME].second;
  }
  std::string NameOf(uint32_t id) override {
    if (!TryNameOf(id)) client::ThrowClientError(STATUS_NOT_FOUND);
    return *TryNameOf(id);
  }
  std::optional<uint32_t> ObjectClassId(uint32_t object) override {
    return object == PICTURE ? std::optional(PICTURE_CLASS) : std::nullopt;
  }

  using Names = std::map<uint32_t, std::string>;
  bool older_form = false;
  Names levels = {{0, "Normal Level"}, {BOOK, "Book"}, {CHAPTER, "Chapter"}};
  Names items = {{TITLE, "Title"}, {YEAR, "Year"}, {YELLOW, "Yellow"}};
  std::vector<std::pair<ResourceClass, std::string>> names;

 private:
  static std::optional<uint32_t> IdIn(const Names& table, const std::string& name) {
    for (const auto& [id, known] : table) {
      if (EqualIgnoringCase(name, known)) return id;
    }
    return std::nullopt;
  }
  static std::optional<std::string> NameIn(const Names& table, uint32_t id) {
    return table.contains(id) ? std::optional(table.at(id)) : std::nullopt;
  }

  client::BuiltInItems built_in_ = {TEXT, NOTE, POPUP, JUMP, BOOKMARK};
  client::CharacterTables characters_;
};

// The text of the client error that `work` throws, or nothing.
std::string FailureOf(auto work) {
  // The text is copied into the returned string, so a later error does not change it.
  return client::Guarded(work) == STATUS_OK ? "" : Kbx_GetError();
}

}  // namespace kestrune::test
