/*
 * Writes the text model and the frequent words of a new store, and reads them back into memory.
 * BuildWordDictionary cuts the words, writes the word records and the hash table, and notes their
 * first pages in the text model page; Open follows those page numbers back and fills the entry
 * tables. A word's code is its place in the list, counted from 1. The word records, the hash table
 * and the entries all go by that code, so they must change together.
 */
#include "engine/manager/language/word_dictionary.h"

#include <algorithm>
#include <utility>

#include "engine/manager/language/fixed_record_table.h"
#include "engine/manager/language/language.h"
#include "engine/manager/language/locale_tables.h"
#include "engine/manager/language/root_page.h"

namespace kestrune::engine {
namespace {

using Words = std::vector<std::string>;

// The bucket count is not stored: it follows from the word count.
PagedHashTable EmptyHashTable(uint16_t word_count) {
  // Writer and reader both start here, so the same word count gives the same number of buckets; a
  // table shaped in any other way could not be read back.
  PagedHashTable table = PagedHashTable::Create(word_count, 0);
  table.Shrink();
  return table;
}

// Record 0 stays unused, because codes start at 1: three words need four records, and the last
// word is record 3.
uint32_t WriteWordTable(PageStore& store, const Words& words, size_t width) {
  FixedRecordTable table(width, words.size() + 1);
  table.SetUpFixedRecordTable(store, PageAccess::WRITE);
  for (size_t i = 0; i < words.size(); ++i)
    StoreBytes(table.FixedRecordAddress(i + 1), 0, AsBytes(words[i]));
  return table.FirstPage();
}

// The first pass fills the home slots, so that no collision takes the home of a later word.
uint32_t WriteHashTable(PageStore& store, const Words& words) {
  PagedHashTable table = EmptyHashTable(static_cast<uint16_t>(words.size()));
  for (const size_t probe_limit : {size_t{0}, PagedHashTable::NO_PROBE_LIMIT}) {
    for (size_t i = 0; i < words.size(); ++i) {
      table.Insert(words[i], static_cast<uint16_t>(i + 1), probe_limit,
                   [&](uint16_t code) { return words[code - 1] == words[i]; });
    }
  }
  return table.Write(store);
}

// Both halves have the same size, large enough for either kind of code. With 1,000 words and fewer
// literal codes it is 1,001: literal 65 is at 65 and word 65 at 1,066. Codes without a meaning
// stay zeroed.
std::vector<WordDictionary::Entry> ReadEntries(PageStore& store, const TextModel& model) {
  const TextModel::DictionaryShape shape = model.Shape();
  const size_t table_size = std::max<size_t>(shape.word_count + 1, TextModel::LITERAL_CODE_COUNT);
  std::vector<WordDictionary::Entry> entries(2 * table_size);

  FixedRecordTable table(shape.word_width, shape.word_count + 1);
  table.SetUpFixedRecordTable(store, PageAccess::READ, shape.word_table);
  for (size_t code = 1; code <= shape.word_count; ++code) {
    WordDictionary::Entry& entry = entries[table_size + code];
    const std::string_view word = TextInField(table.FixedRecordAddress(code));
    std::ranges::copy(word, entry.letters.begin());
    entry.length = static_cast<uint8_t>(word.size());
    entry.is_word = true;
  }
  for (uint16_t code = 1; code < TextModel::LITERAL_CODE_COUNT; ++code) {
    WordDictionary::Entry& entry = entries[code];
    if (const uint16_t symbol = model.Symbol(code); symbol < MARKER_NO_BLANK) {
      entry.letters[entry.length++] = static_cast<char>(symbol);
    } else {
      entry.marker_bit = WordDictionary::MarkerBit(symbol);
    }
  }
  return entries;
}

// Once for the dictionary, so that a search need not look at every letter of every word again.
void NoteWhatLettersAre(std::span<WordDictionary::Entry> words, const protocol::WordRule& rule,
                        const Language& language) {
  const ByteView lower = language.LowerCaseMap();
  std::array<uint8_t, 256> kinds;  // By byte.
  for (size_t byte = 0; byte < kinds.size(); ++byte) {
    const auto letter = static_cast<uint8_t>(byte);
    const uint8_t upper = language.Upper(letter);
    const bool plain = rule.IsAlwaysInWord(letter) && rule.IsAlwaysInWord(upper);
    // In a language that gives é the plain E as its capital, lower[E] is e and not é, so é lacks
    // SAME_IN_EVERY_FORM.
    kinds[byte] = (plain ? WordDictionary::ALWAYS_IN_WORD : 0) |
                  (lower[upper] == lower[letter] ? WordDictionary::SAME_IN_EVERY_FORM : 0);
  }
  for (WordDictionary::Entry& word : words) {
    if (!word.is_word) continue;
    // A bit survives only if every letter has it: kinds 3 and 2 leave 2. An empty word has no
    // letter that could belong to a word, so it starts without ALWAYS_IN_WORD.
    uint8_t letters = WordDictionary::SAME_IN_EVERY_FORM;
    if (word.length != 0) letters |= WordDictionary::ALWAYS_IN_WORD;
    for (size_t at = 0; at < word.length; ++at) {
      letters &= kinds[static_cast<uint8_t>(word.letters[at])];
    }
    word.letters_are = letters;
  }
}

}  // namespace

void BuildWordDictionary(PageStore& store, std::string_view code, uint16_t table_set) {
  CreationTables tables = LoadCreationTables(code, table_set);
  size_t width = 0;
  for (std::string& word : tables.words) {
    // Cut before either table is written, so that both hold the same spelling. Without words the
    // width stays 0, which Open reports as a missing dictionary.
    word.resize(std::min(word.size(), TextModel::MAX_WORD_WIDTH));
    width = std::max(width, word.size());
  }
  const PinnedPage page = TEXT_MODEL_PAGE.Create(store);
  TextModel::Compose(page.Data(), tables,
                     {.word_width = static_cast<uint16_t>(width),
                      .word_count = static_cast<uint16_t>(tables.words.size()),
                      .word_table = WriteWordTable(store, tables.words, width),
                      .hash_table = WriteHashTable(store, tables.words)});
}

// Members are set in the order of their declaration: model_ before the counts read from it, and
// table_size_ before the entries are moved away.
WordDictionary::WordDictionary(TextModel model, std::vector<Entry> entries, PagedHashTable codes)
    : model_(std::move(model)),
      word_width_(model_.Shape().word_width),
      word_count_(model_.Shape().word_count),
      table_size_(entries.size() / 2),
      entries_(std::move(entries)),
      codes_(std::move(codes)) {}

WordDictionary WordDictionary::Open(PageStore& store, const Language& language) {
  TextModel model(TEXT_MODEL_PAGE.Pin(store).Data());
  const TextModel::DictionaryShape shape = model.Shape();
  if (shape.word_width == 0) Raise(Message::DICTIONARY_UNAVAILABLE, Site{65});
  if (shape.word_width > TextModel::MAX_WORD_WIDTH || shape.word_count > MAX_DICTIONARY_WORDS) {
    RaiseDamaged();
  }
  PagedHashTable codes = EmptyHashTable(shape.word_count);
  codes.Read(store, shape.hash_table);
  std::vector<Entry> entries = ReadEntries(store, model);
  NoteWhatLettersAre(std::span(entries).subspan(entries.size() / 2), model.Rule(), language);
  return WordDictionary(std::move(model), std::move(entries), std::move(codes));
}

// With a width of 5, cathedral is looked up as cathe, so a hit may cover only the start of the
// text.
std::optional<uint16_t> WordDictionary::CodeOfWord(std::string_view text) const {
  return FindWord(text.substr(0, word_width_));
}

std::optional<uint16_t> WordDictionary::FindWord(std::string_view key) const {
  return codes_.Find(key, [&](uint16_t code) {
    // The range test comes first, so that a stray code never reads outside the entries.
    return code != 0 && code <= word_count_ && WordOfCode(code) == key;
  });
}

}  // namespace kestrune::engine
