/*
 * Writes the text model page of a new infobase and reads it back into memory. Compose lays out the
 * dictionary shape, two code tables, the character classes and four names at fixed offsets. The
 * constructor copies the page, loads both code tables into arrays and refuses a page whose tables
 * disagree. The other methods read from that copy, so the views they return last as long as the
 * model.
 */
#include "engine/manager/language/text_model.h"

#include <algorithm>

#include "engine/manager/language/locale_tables.h"
#include "engine/storage/pages/disk_page.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {
namespace {

constexpr size_t WORD_WIDTH = 8;
constexpr size_t WORD_COUNT = 10;
constexpr size_t WORD_TABLE = 12;
constexpr size_t HASH_TABLE = 16;
// Each table starts where the one before ends: 20 + 2 * 260 = 540, 540 + 2 * 259 = 1058, and 1058
// + 256 * 6 = 2594.
constexpr size_t SYMBOL_OF_CODE = 20;
constexpr size_t CODE_OF_SYMBOL = 540;
constexpr size_t CHARACTER_CLASSES = 1058;
constexpr size_t GUEST_NAME = 2594;
constexpr size_t OWNER_NAME = 2622;
constexpr size_t SHADOW_NAME = 2650;
constexpr size_t LEVEL_NAME = 2678;

}  // namespace

void TextModel::Compose(ByteSpan page, const CreationTables& tables, const DictionaryShape& shape) {
  // Leaves the header alone. The zeros also fill the slot of code 0 and the rest of each name
  // field.
  std::ranges::fill(Slice(page, DiskPage::HEADER_SIZE), 0);
  StoreU16(page, WORD_WIDTH, shape.word_width);
  StoreU16(page, WORD_COUNT, shape.word_count);
  StoreU32(page, WORD_TABLE, shape.word_table);
  StoreU32(page, HASH_TABLE, shape.hash_table);
  for (uint16_t symbol = 0; symbol < SYMBOL_COUNT; ++symbol) {
    const uint16_t code = tables.literal_codes[symbol];
    // Both directions come from one list, whose codes must be distinct and run from 1 to 259 to
    // pass the constructor's check.
    StoreU16(page, CODE_OF_SYMBOL + 2 * symbol, code);
    StoreU16(page, SYMBOL_OF_CODE + 2 * code, symbol);
  }
  StoreBytes(page, CHARACTER_CLASSES, tables.character_classes);
  StoreBytes(page, GUEST_NAME, AsBytes(tables.guest_name));
  StoreBytes(page, OWNER_NAME, AsBytes(tables.owner_name));
  StoreBytes(page, SHADOW_NAME, AsBytes(tables.shadow_name));
  StoreBytes(page, LEVEL_NAME, AsBytes(tables.level_name));
}

// `page_` must stay declared before `rule_`, since CharacterClasses reads the copy.
TextModel::TextModel(ByteView page) : page_(page.begin(), page.end()), rule_(CharacterClasses()) {
  for (size_t code = 0; code < LITERAL_CODE_COUNT; ++code) {
    symbol_of_code_[code] = LoadU16(page, SYMBOL_OF_CODE + 2 * code);
  }
  // Unless the two tables undo each other, new text would not read back.
  for (size_t symbol = 0; symbol < SYMBOL_COUNT; ++symbol) {
    const uint16_t code = LoadU16(page, CODE_OF_SYMBOL + 2 * symbol);
    // The range is tested before the code serves as an index.
    if (code == 0 || code >= LITERAL_CODE_COUNT || symbol_of_code_[code] != symbol) RaiseDamaged();
    code_of_symbol_[symbol] = code;
  }
}

TextModel::DictionaryShape TextModel::Shape() const {
  return {LoadU16(page_, WORD_WIDTH), LoadU16(page_, WORD_COUNT), LoadU32(page_, WORD_TABLE),
          LoadU32(page_, HASH_TABLE)};
}

ByteView TextModel::CharacterClasses() const {
  return Slice(ByteView(page_), CHARACTER_CLASSES, protocol::WordRule::TABLE_SIZE);
}

std::string_view TextModel::GuestName() const { return Name(GUEST_NAME); }
std::string_view TextModel::OwnerName() const { return Name(OWNER_NAME); }
std::string_view TextModel::ShadowName() const { return Name(SHADOW_NAME); }
std::string_view TextModel::DefaultLevelName() const { return Name(LEVEL_NAME); }

std::string_view TextModel::Name(size_t offset) const {
  // Leaves out the field's last byte, which is kept for the NUL.
  return TextInField(Slice(ByteView(page_), offset, NAME_SIZE - 1));
}

}  // namespace kestrune::engine
