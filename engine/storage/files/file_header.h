// Page 0 of an infobase file: blocks that are each read, written and checked on their own. Each has
// a mirror at the same place in page 2. docs/file-format.md draws them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/files/afile.h"
#include "engine/storage/files/file_identity.h"
#include "engine/storage/files/scramble.h"
#include "engine/storage/pages/damage.h"
#include "engine/storage/pages/id_value_table.h"

namespace kestrune::engine {

enum class FileKind : uint16_t { INFOBASE = 0, SHADOW = 1, LOCK = 2, LOOKUP = 3 };

inline constexpr uint16_t OLDEST_FILE_FORMAT = 10;  // It has no mirrors and no companion folders.
inline constexpr uint16_t NEWEST_FILE_FORMAT = 16;
// The formats between the oldest and the newest. Once open, a file of 14 counts as one of 15.
inline constexpr uint16_t FIRST_MIRRORED_FORMAT = 14;
inline constexpr uint16_t LAST_MIRRORED_FORMAT = 15;

inline constexpr PageNumber REGISTRY_PAGE = 1;
inline constexpr PageNumber MIRROR_PAGE = 2;
inline constexpr PageNumber FIRST_DATA_PAGE = 3;

// What a file's creator chooses.
struct FileDescription {
  FileKind kind = FileKind::INFOBASE;
  std::string tag = {};  // Names the application; its first 19 characters count.
  std::string title = {};
  std::array<uint16_t, 3> creation_values = {};
  ScrambleMode scramble_mode = ScrambleMode::B;
  uint16_t format = NEWEST_FILE_FORMAT;
  std::optional<FileIdentity> identity = {};  // Drawn at random unless given.
};

enum class BlockMask { NONE, FIXED, PAGE_SEED };

// The plain bytes of one block. The last two are the place of its check word.
template <size_t BLOCK_OFFSET, size_t BLOCK_SIZE, BlockMask BLOCK_MASK>
struct HeaderBlock {
  static constexpr FileRange RANGE{BLOCK_OFFSET, BLOCK_SIZE};
  static constexpr BlockMask MASK = BLOCK_MASK;

  ByteSpan Field(size_t offset, size_t size) { return Slice(ByteSpan(bytes), offset, size); }
  ByteView Field(size_t offset, size_t size) const { return Slice(ByteView(bytes), offset, size); }

  std::array<uint8_t, BLOCK_SIZE> bytes{};
};

// Raises "damaged page" unless the payload of the log record has the size of the block.
template <typename Block>
Block BlockFromLog(ByteView payload) {
  Block block;
  CheckSound(payload.size() == block.bytes.size());
  StoreBytes(block.bytes, 0, payload);
  return block;
}

// What shows when the file is printed as text.
//
//   0        80      82      210  212     216    218  220      222
//   | banner | CR LF | title | 26 | magic | kind | 3  | format | blanks |
struct BaseBlock : HeaderBlock<0, 264, BlockMask::NONE> {
  static BaseBlock Describe(const FileDescription& description, FileIdentity identity);

  bool HasSignature() const;
  void SetTitle(std::string_view title);
};

//   0   2        4          184        192    194  196  198   202   222        224
//   | 3 | format | counters | identity | kind | v1 | v2 | -1  | tag | scramble | v3 |
struct IdentityBlock : HeaderBlock<520, 256, BlockMask::FIXED> {
  static constexpr size_t MAX_TAG_LENGTH = 19;

  static IdentityBlock Describe(const FileDescription& description, FileIdentity identity);

  // Without the title. The format is 0 if it is none that we read, and 15 for 14.
  FileDescription Description() const;
  FileIdentity Identity() const;

  IdValueTable Counters() const;
  void SetCounters(const IdValueTable& counters);
};

// Written last by every commit. Counter n holds the low half of the stamp of the last commit that
// wrote a page whose number has the low byte n.
//
//   0                 512     516    520     700
//   | 256 counters    | stamp | kept | roots | kept |
struct ChangeBlock : HeaderBlock<776, 734, BlockMask::PAGE_SEED> {
  static constexpr size_t COUNTER_COUNT = 256;
  static constexpr size_t STAMP_OFFSET = 512;
  static constexpr size_t ROOTS_OFFSET = 520;
  // The last on which a commit can be written: it raises the stamp by one, or by two if it fails.
  static constexpr uint32_t LAST_STAMP = UINT32_MAX - 2;

  uint16_t Counter(size_t index) const { return LoadU16(bytes, 2 * index); }
  // Call it after `SetStamp`.
  void NoteChanged(PageNumber page) {
    StoreU16(bytes, 2 * (page % COUNTER_COUNT), static_cast<uint16_t>(Stamp()));
  }

  uint32_t Stamp() const { return LoadU32(bytes, STAMP_OFFSET); }
  void SetStamp(uint32_t stamp) { StoreU32(bytes, STAMP_OFFSET, stamp); }

  IdValueTable Roots() const;
  void SetRoots(const IdValueTable& roots);
};

// A shadow describes its master with the stamp, the second text and the value. A lock file names
// its infobase with the stamp, and keeps its sequence number in the value. The rest of the lock
// file's name is the infobase's own.
//
//   0       128                   142        146     154           282     286
//   | title | lock file extension | sequence | stamp | second text | value | kept |
struct TitleBlock : HeaderBlock<1510, 320, BlockMask::PAGE_SEED> {
  // Texts are stored with at most 128 characters and read with at most 127.
  std::string Title() const;
  void SetTitle(std::string_view title);
  std::string SecondText() const;
  void SetSecondText(std::string_view text);

  std::string LockFileExtension() const;
  void SetLockFileExtension(std::string_view extension);
  uint32_t LockFileSequence() const;
  void SetLockFileSequence(uint32_t sequence);

  FileIdentity Stamp() const;
  void SetStamp(FileIdentity stamp);
  uint32_t Value() const;
  void SetValue(uint32_t value);
};

struct AppBlock : HeaderBlock<1830, 214, BlockMask::PAGE_SEED> {
  static constexpr size_t DATA_SIZE = 212;
};

using FirstReservedBlock = HeaderBlock<2044, 1026, BlockMask::PAGE_SEED>;
using SecondReservedBlock = HeaderBlock<3070, 1026, BlockMask::PAGE_SEED>;

}  // namespace kestrune::engine
