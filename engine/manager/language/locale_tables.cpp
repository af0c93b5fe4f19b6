/*
 * Reads the tables of a locale library, a module whose resources are named by language code and
 * table set, into plain structures. Each loader opens the library through a LocaleTableSet, which
 * raises the same message for a missing module, a missing table or unfit contents, with the site
 * its loader gave. Numbers and texts are copied out, so the results don't depend on the module,
 * which is released when the loader returns.
 */
#include "engine/manager/language/locale_tables.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "engine/manager/language/language.h"
#include "engine/manager/language/text_model.h"
#include "engine/storage/support/errmsg.h"
#include "platform/system/ascii.h"
#include "platform/system/module.h"

namespace kestrune::engine {
namespace {

constexpr uint16_t DEFAULT_TABLE_SET = 437;

// The tables of one language and set number, in their library.
class LocaleTableSet {
 public:
  // The code goes into the file name as given and into the table names in upper case. Code "abc"
  // with set 0 opens "KBXabc.DLL" and finds its weights under "ABC_437_SORT".
  LocaleTableSet(std::string_view code, uint16_t table_set, Site site)
      : module_(platform::Module::Load("KBX" + std::string(code) + ".DLL")),
        prefix_(ToUpperAscii(code) + "_" +
                std::to_string(table_set ? table_set : DEFAULT_TABLE_SET) + "_"),
        site_(site) {
    // Must come before any table is asked for, since Table uses `module_` without a check.
    Require(module_.has_value());
  }

  void Require(bool condition) const {
    if (!condition) Raise(Message::LOCALE_MISSING, site_);
  }

  // The first `count` 16-bit numbers of a table, each cut to a `Number`.
  template <typename Number = uint8_t>
  std::vector<Number> Numbers(const std::string& name, size_t count) const {
    const ByteView table = Table(name);
    // A longer table is accepted and its tail ignored; a shorter one would be read past its end.
    Require(table.size() >= 2 * count);
    std::vector<Number> numbers(count);
    for (size_t i = 0; i < count; ++i) numbers[i] = static_cast<Number>(LoadU16(table, 2 * i));
    return numbers;
  }

  std::vector<std::string> Texts(const std::string& name, size_t at_least = 0) const {
    std::vector<std::string> texts;
    // The texts lie one after another, each closed by a zero, and an empty one ends the list:
    // "ab", "cd", "" gives two. The end of the table ends it as well.
    for (auto rest = AsText(Table(name)); !rest.empty() && rest.front() != '\0';) {
      texts.emplace_back(TakeUntil(rest, '\0'));
    }
    Require(texts.size() >= at_least);
    return texts;
  }

 private:
  ByteView Table(const std::string& name) const {
    const auto table = module_->Resource(prefix_ + name);
    Require(table.has_value());
    return *table;
  }

  std::optional<platform::Module> module_;
  std::string prefix_;
  Site site_;
};

// Anything else would make stored text read back as other bytes.
bool IsPermutationFromOne(std::vector<uint16_t> codes) {
  // `codes` is a copy, so sorting it leaves the caller's order alone. 2, 3, 1 passes; 1, 1, 3 and
  // 0, 1, 2 do not.
  std::vector<uint16_t> expected(codes.size());
  std::iota(expected.begin(), expected.end(), 1);
  std::ranges::sort(codes);
  return codes == expected;
}

}  // namespace

LanguageTables LoadLanguageTables(std::string_view code, uint16_t table_set) {
  const LocaleTableSet library(code, table_set, Site{129});
  return {.sort = library.Numbers("SORT", 256 * 4),
          .lower_case = library.Numbers("UPPER2LOWER", 256),
          .number_marks = library.Numbers("CHARVALUES", 10),
          .am_pm = library.Numbers("AMPM", 8),
          .sort_marks = library.Numbers("RANKVALUES", 4),
          .long_months = library.Texts("LONGMONTHNAMES", Language::MONTH_COUNT),
          .short_months = library.Texts("SHORTMONTHNAMES", Language::MONTH_COUNT),
          .date_pictures = library.Texts("DATEPICTURESTRINGS"),
          .time_pictures = library.Texts("TIMEPICTURESTRINGS"),
          .integer_pictures = library.Texts("LONGPICTURESTRINGS"),
          .number_pictures = library.Texts("DOUBLEPICTURESTRINGS")};
}

CreationTables LoadCreationTables(std::string_view code, uint16_t table_set) {
  const LocaleTableSet library(code, table_set, Site{202});
  // The names are told apart by position alone, and asking for four makes the indexing below
  // valid.
  const std::vector<std::string> names = library.Texts("SECURITY", 4);
  CreationTables tables{
      .character_classes = library.Numbers("INDEX", protocol::WordRule::TABLE_SIZE),
      .words = library.Texts("GOWORDS", 1),
      .owner_name = names[0],
      .guest_name = names[1],
      .shadow_name = names[2],
      .level_name = names[3],
      .literal_codes = library.Numbers<uint16_t>("LITERAL", TextModel::SYMBOL_COUNT)};
  // Surplus words are dropped without an error, whereas a name that is too long raises one.
  tables.words.resize(std::min(tables.words.size(), MAX_DICTIONARY_WORDS));
  library.Require(IsPermutationFromOne(tables.literal_codes));
  // Checks every text of the table, also those after the fourth, and leaves at least one byte of
  // the name field free.
  for (const std::string& name : names) library.Require(name.size() < TextModel::NAME_SIZE);
  return tables;
}

}  // namespace kestrune::engine
