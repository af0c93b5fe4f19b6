/*
 * Converts between the fields of the header blocks and their plain bytes. Constants give the place
 * of each field, and the methods copy values to and from those places. The two `Describe`
 * functions turn a creator's choices into new blocks, and `IdentityBlock::Description` turns
 * stored bytes back into choices. Nothing here reads a file, masks bytes or fills in a check word,
 * so a block must be unmasked before its getters are used and masked after its setters.
 */
#include "engine/storage/files/file_header.h"

#include <algorithm>

namespace kestrune::engine {
namespace {

// In the base block a title of this size ends at 82 + 128 = 210, just where `END_OF_TEXT` begins.
constexpr size_t TEXT_SIZE = 128;
constexpr uint16_t MAJOR_VERSION = 3;

namespace base {
constexpr size_t BANNER_SIZE = 80;
constexpr size_t LINE_END = 80;
constexpr size_t TITLE = 82;
constexpr size_t END_OF_TEXT = 210;
constexpr size_t MAGIC = 212;
constexpr size_t KIND = 216;
constexpr size_t MAJOR = 218;
constexpr size_t FORMAT = 220;
constexpr size_t BLANKS = 222;
// The blanks end at 222 + 40 = 262, where the check word of the 264-byte block begins.
constexpr size_t BLANKS_SIZE = 40;

constexpr std::string_view CR_LF = "\r\n";
constexpr uint8_t CONTROL_Z = 26;
constexpr uint32_t MAGIC_NUMBER = 0x89ABCDEF;
}  // namespace base

namespace identity_field {
constexpr size_t MAJOR = 0;
constexpr size_t FORMAT = 2;
constexpr size_t COUNTERS = 4;
constexpr size_t IDENTITY = 184;
constexpr size_t KIND = 192;
// The third value does not follow the other two: it lies behind the tag and the scramble mode.
constexpr std::array<size_t, 3> CREATION_VALUES = {194, 196, 224};
constexpr size_t ALL_ONES = 198;
constexpr size_t TAG = 202;
constexpr size_t SCRAMBLE_MODE = 222;
}  // namespace identity_field

namespace title_field {
constexpr size_t TITLE = 0;
constexpr size_t LOCK_EXTENSION = 128;
constexpr size_t LOCK_EXTENSION_SIZE = 14;
constexpr size_t LOCK_SEQUENCE = 142;
constexpr size_t STAMP = 146;
constexpr size_t SECOND_TEXT = 154;
constexpr size_t VALUE = 282;
}  // namespace title_field

// As much of the text as fits, a NUL if that fits too, and then the filler.
void StoreText(ByteSpan field, std::string_view text, uint8_t filler = 0) {
  // In a field of 14 bytes, "abc" takes bytes 0 to 2, byte 3 is the NUL and bytes 4 to 13 are
  // filler. The filler goes in first, as it would wipe out the text.
  text = text.substr(0, field.size());
  std::ranges::fill(field, filler);
  StoreBytes(field, 0, AsBytes(text));
  if (text.size() < field.size()) field[text.size()] = 0;
}

// The last byte of a field is not read: it stands for the NUL.
std::string LoadText(ByteView field) {
  // The field must not be empty, or the size would wrap around.
  return std::string(TextInField(field.first(field.size() - 1)));
}

// The kind is an index into the words, so they must stay in the order of `FileKind`. The longest
// banner has 9 + 8 + 1 + 10 + 2 = 30 characters and fits its 80 bytes.
std::string Banner(FileKind kind, FileIdentity identity) {
  constexpr const char* KIND_WORDS[] = {"Raraduzi", "Shadow", "Lock", "Lookup"};
  return std::string("Kestrune ") + KIND_WORDS[static_cast<size_t>(kind)] + " " +
         std::to_string(identity.a) + std::string(base::CR_LF);
}

// Answers 0 for a format that cannot be read. 14 and 15 both give 15, and 11 gives 0. The major
// version counts for format 16 only: with major 2 it gives 0, while 15 passes with any.
uint16_t FormatAsRead(uint16_t major, uint16_t format) {
  switch (format) {
    case OLDEST_FILE_FORMAT: return format;
    case FIRST_MIRRORED_FORMAT:
    case LAST_MIRRORED_FORMAT: return LAST_MIRRORED_FORMAT;
    case NEWEST_FILE_FORMAT: return major == MAJOR_VERSION ? format : 0;
    default: return 0;
  }
}

}  // namespace

BaseBlock BaseBlock::Describe(const FileDescription& description, FileIdentity identity) {
  BaseBlock block;
  StoreText(block.Field(0, base::BANNER_SIZE), Banner(description.kind, identity), ' ');
  // This CR LF is not the one that ends the banner. It stands at a fixed place, where
  // `HasSignature` looks for it.
  StoreBytes(block.bytes, base::LINE_END, AsBytes(base::CR_LF));
  StoreText(block.Field(base::TITLE, TEXT_SIZE), description.title);
  StoreU8(block.bytes, base::END_OF_TEXT, base::CONTROL_Z);
  StoreU32(block.bytes, base::MAGIC, base::MAGIC_NUMBER);
  Store(block.bytes, base::KIND, description.kind);
  StoreU16(block.bytes, base::MAJOR, MAJOR_VERSION);
  StoreU16(block.bytes, base::FORMAT, description.format);
  std::ranges::fill(block.Field(base::BLANKS, base::BLANKS_SIZE), ' ');
  return block;
}

// Looks at three fixed marks, not at the kind or the format. This block is stored without a mask,
// so the test also works on bytes just read from disk.
bool BaseBlock::HasSignature() const {
  return LoadU32(bytes, base::MAGIC) == base::MAGIC_NUMBER &&
         AsText(Field(base::LINE_END, base::CR_LF.size())) == base::CR_LF &&
         bytes[base::END_OF_TEXT] == base::CONTROL_Z;
}

void BaseBlock::SetTitle(std::string_view title) {
  StoreText(Field(base::TITLE, TEXT_SIZE), title, ' ');
}

IdentityBlock IdentityBlock::Describe(const FileDescription& description, FileIdentity identity) {
  using namespace identity_field;
  IdentityBlock block;
  StoreU16(block.bytes, MAJOR, MAJOR_VERSION);
  // Stored as asked: a new file of format 14 says 14 on disk, though `Description` answers 15.
  StoreU16(block.bytes, FORMAT, description.format);
  identity.Store(block.bytes, IDENTITY);
  Store(block.bytes, KIND, description.kind);
  for (size_t i = 0; i < CREATION_VALUES.size(); ++i) {
    StoreU16(block.bytes, CREATION_VALUES[i], description.creation_values[i]);
  }
  StoreU32(block.bytes, ALL_ONES, UINT32_MAX);
  // The field is one byte shorter than the one `Description` reads. The byte behind it stays 0, so
  // that a tag of 19 characters still has its end.
  StoreText(block.Field(TAG, MAX_TAG_LENGTH), description.tag);
  Store(block.bytes, SCRAMBLE_MODE, description.scramble_mode);
  return block;
}

// The identity is left unset too; `Identity` answers it. The kind is taken as stored and may be
// none of `FileKind`, so the caller must check it. Scramble mode 0 means A, and any other value
// means B.
FileDescription IdentityBlock::Description() const {
  using namespace identity_field;
  FileDescription description{
      .kind = Load<FileKind>(bytes, KIND),
      .tag = LoadText(Field(TAG, MAX_TAG_LENGTH + 1)),
      .scramble_mode = LoadU16(bytes, SCRAMBLE_MODE) == 0 ? ScrambleMode::A : ScrambleMode::B,
      .format = FormatAsRead(LoadU16(bytes, MAJOR), LoadU16(bytes, FORMAT))};
  for (size_t i = 0; i < CREATION_VALUES.size(); ++i) {
    description.creation_values[i] = LoadU16(bytes, CREATION_VALUES[i]);
  }
  return description;
}

FileIdentity IdentityBlock::Identity() const {
  return FileIdentity::Load(bytes, identity_field::IDENTITY);
}

IdValueTable IdentityBlock::Counters() const {
  return IdValueTable::Load(Field(identity_field::COUNTERS, IdValueTable::STORED_SIZE));
}

void IdentityBlock::SetCounters(const IdValueTable& counters) {
  counters.Store(Field(identity_field::COUNTERS, IdValueTable::STORED_SIZE));
}

IdValueTable ChangeBlock::Roots() const {
  return IdValueTable::Load(Field(ROOTS_OFFSET, IdValueTable::STORED_SIZE));
}

// Writes the table's field only. The stamp and the counters in front of it are left to `SetStamp`
// and `NoteChanged`.
void ChangeBlock::SetRoots(const IdValueTable& roots) {
  roots.Store(Field(ROOTS_OFFSET, IdValueTable::STORED_SIZE));
}

std::string TitleBlock::Title() const { return LoadText(Field(title_field::TITLE, TEXT_SIZE)); }

void TitleBlock::SetTitle(std::string_view title) {
  // The padding also overwrites what is left of a longer title.
  StoreText(Field(title_field::TITLE, TEXT_SIZE), title, ' ');
}

std::string TitleBlock::SecondText() const {
  return LoadText(Field(title_field::SECOND_TEXT, TEXT_SIZE));
}

void TitleBlock::SetSecondText(std::string_view text) {
  StoreText(Field(title_field::SECOND_TEXT, TEXT_SIZE), text);
}

std::string TitleBlock::LockFileExtension() const {
  return LoadText(Field(title_field::LOCK_EXTENSION, title_field::LOCK_EXTENSION_SIZE));
}

void TitleBlock::SetLockFileExtension(std::string_view extension) {
  // An extension of 14 characters is stored whole but read back with 13, since `LoadText` skips
  // the last byte.
  StoreText(Field(title_field::LOCK_EXTENSION, title_field::LOCK_EXTENSION_SIZE), extension);
}

uint32_t TitleBlock::LockFileSequence() const { return LoadU32(bytes, title_field::LOCK_SEQUENCE); }

void TitleBlock::SetLockFileSequence(uint32_t sequence) {
  StoreU32(bytes, title_field::LOCK_SEQUENCE, sequence);
}

// Not a number that grows with commits, as in `ChangeBlock`, but the two words of a file's
// identity.
FileIdentity TitleBlock::Stamp() const { return FileIdentity::Load(bytes, title_field::STAMP); }

void TitleBlock::SetStamp(FileIdentity stamp) { stamp.Store(bytes, title_field::STAMP); }

uint32_t TitleBlock::Value() const { return LoadU32(bytes, title_field::VALUE); }

void TitleBlock::SetValue(uint32_t value) { StoreU32(bytes, title_field::VALUE, value); }

}  // namespace kestrune::engine
