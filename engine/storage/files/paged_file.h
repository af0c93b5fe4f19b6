// The format of an infobase file and of its companions: a header with a mirror, then pages that are
// scrambled and checked. It takes no locks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/storage/files/afile.h"
#include "engine/storage/files/file_header.h"
#include "engine/storage/files/transaction_log.h"
#include "engine/storage/pages/disk_page.h"
#include "engine/storage/pages/stored_form.h"

namespace kestrune::engine {

class PagedFile : public EngineObject {
 public:
  // With OPEN_CREATE a missing or empty file gets a header that follows `description`; format 16
  // is always made in scramble mode B. Any other file is opened as it is, and must carry the
  // description's tag.
  void Open(const std::string& path, OpenFlags flags, const FileDescription& description = {});

  // Whether `Open` made the file, and did not find one.
  bool WasCreated() const { return created_; }

  // OPEN_SHARED and OPEN_WRITE, as granted.
  OpenFlags SharingMode() const { return access_; }
  bool IsShared() const { return access_ & OPEN_SHARED; }
  bool IsWritable() const { return access_ & OPEN_WRITE; }
  // False, with nothing changed, when the access cannot be had.
  bool SetAccess(OpenFlags flags);

  const std::string& GetName() const { return file_.GetName(); }
  FileIdentity Identity() const { return identity_; }
  FileKind Kind() const { return description_.kind; }
  const std::string& Tag() const { return description_.tag; }
  uint16_t Format() const { return description_.format; }  // 10, 15 or 16.
  const std::array<uint16_t, 3>& CreationValues() const { return description_.creation_values; }
  bool HasWideIds() const { return description_.creation_values[2] != 0; }
  StoredForm Form() const { return {Format(), HasWideIds()}; }

  // Raises "damaged page" if the check word is wrong. A `log` first gets the stored image.
  void ReadPage(PageNumber number, PageBytes page, TransactionLog* log = nullptr);
  // Answers whether the check word is right instead. The bytes are decoded either way.
  bool ReadPageAsItIs(PageNumber number, PageBytes page);
  void WritePage(PageNumber number, PageView page);
  // Appends the stored image of a page that is in memory unscrambled.
  void JournalPage(PageNumber number, PageView page, TransactionLog& log) const;
  void ReadRawPage(PageNumber number, PageBytes page);
  void WriteRawPage(PageNumber number, PageView page);

  // Writes back a page image or a change block. False for a record of another type.
  bool RestoreFromLog(const LogRecord& record);

  // A damaged block is read from its mirror, and repaired if this opener may write. The change
  // block is compared with its mirror as well: see change_block_copies.cpp.
  template <typename Block>
  Block ReadHeaderBlock() {
    Block block;
    ReadBlock(Block::RANGE.offset, block.bytes, MaskOf(Block::MASK));
    return block;
  }

  // Raises "file not writable" if the file is open for reading only.
  template <typename Block>
  void WriteHeaderBlock(Block block) {
    WriteBlock(Block::RANGE.offset, block.bytes, MaskOf(Block::MASK));
  }

  IdentityBlock ReadCounterTable() { return ReadHeaderBlock<IdentityBlock>(); }
  void WriteCounterTable(const IdentityBlock& block) { WriteHeaderBlock(block); }
  ChangeBlock ReadChangeCounters() { return ReadHeaderBlock<ChangeBlock>(); }
  void WriteChangeCounters(const ChangeBlock& block) { WriteHeaderBlock(block); }
  TitleBlock ReadTitleBlock() { return ReadHeaderBlock<TitleBlock>(); }
  void WriteTitleBlock(const TitleBlock& block) { WriteHeaderBlock(block); }

  // Both take AppBlock::DATA_SIZE bytes. What is written is on disk at once.
  void ReadAppBlock(ByteSpan data);
  void WriteAppBlock(ByteView data);

  // Whether the last reading of the change block found two copies that both pass their check
  // words and differ, with nothing to tell which is wrong. No commit may be written on it.
  bool ChangesInDoubt() const { return changes_in_doubt_; }

  // Returns when all that was written is on disk. A lock file never needs to be.
  virtual void FlushToDisk();

  AFile& File() { return file_; }

 protected:
  // Reads the pages from `first` on that fit in `pages`, as they are stored, and answers how many
  // were there; a failed read answers none.
  size_t ReadRawPagesAhead(PageNumber first, ByteSpan pages);
  // Decodes a page read as it is stored, as ReadPage does.
  void DecodePage(PageNumber number, PageBytes page);
  // Answers whether the check word is right instead.
  bool TryDecodePage(PageNumber number, PageBytes page);

  // Asked when the two copies of the change block differ as a commit leaves them while it writes
  // them: may one be under way, or have been cut short?
  virtual bool MayBeCommitting() { return true; }

 private:
  bool IsHalfCreated();
  void Create(FileDescription description);
  void ReadDescription(std::string_view expected_tag);
  void GrantAccess(OpenFlags asked);

  PageImage StoredImage(PageNumber number, PageView page) const;
  uint8_t MaskOf(BlockMask mask) const;
  uint16_t SeedOf(PageNumber number) const { return static_cast<uint16_t>(page_seed_ + number); }
  void ReadBlock(uint64_t offset, ByteSpan block, uint8_t mask);
  void ReadMirror(uint64_t offset, ByteSpan block, uint8_t mask);
  void ReadChangeBlock(ByteSpan block);
  void WriteBlock(uint64_t offset, ByteSpan block, uint8_t mask);
  void RequireWritableHandle() const;
  void TracePage(const char* action, PageNumber number, PageView page) const;
  static void TracePageKind(PageView page);

  AFile file_;
  OpenFlags access_ = 0;
  bool created_ = false;
  FileIdentity identity_;
  uint32_t page_seed_ = 0;
  FileDescription description_;
  bool changes_in_doubt_ = false;

  // Every change request reads the change block again, and nearly always finds the same bytes.
  struct {
    std::optional<uint64_t> offset;
    uint8_t mask = 0;
    Bytes stored;
    Bytes plain;
  } last_block_;
};

}  // namespace kestrune::engine
