/*
 * Opens, creates and checks a paged file, and moves its pages and header blocks between their
 * plain form in memory and their stored form on disk. Opening reads the identity block first,
 * because it yields the format, kind and seed on which the other blocks and the pages depend. A
 * page is read raw and then decoded in place; for writing, a scrambled copy is made. A block is
 * taken from the last one read if the file still holds the same bytes, else from the file, and
 * from its mirror if it fails its check.
 */
#include "engine/storage/files/paged_file.h"

#include <algorithm>
#include <random>

#include "engine/storage/files/registry_page.h"
#include "engine/storage/pages/damage.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

constexpr uint8_t FIXED_MASK = 0xA5;
constexpr uint64_t MIRROR_OFFSET = MIRROR_PAGE * DISK_PAGE_SIZE;

// Widened before the multiplication, as a 32-bit product would wrap around in a large file.
uint64_t OffsetOf(PageNumber number) { return uint64_t{number} * DISK_PAGE_SIZE; }

// An infobase is opened for writing even by a reader, if that is possible: the reader may have to
// undo a dead writer's commit, and can become a writer without losing its locks.
OpenFlags HandleFlagsFor(OpenFlags flags, FileKind kind) {
  // The write bit added here belongs to the handle only. `GrantAccess` leaves it out of `access_`,
  // since the caller did not ask for it.
  if (kind == FileKind::INFOBASE && !(flags & OPEN_WRITE)) {
    return OPEN_SHARED_WRITE | OPEN_READ_ONLY_FALLBACK;
  }
  return flags & (OPEN_SHARED_WRITE | OPEN_READ_ONLY_FALLBACK);
}

// The kind comes from the bytes of a page and can be any number, so the default is needed.
const char* KindName(PageKind kind) {
  switch (kind) {
    case PageKind::FREE: return "free";
    case PageKind::VIRTUAL: return "virtual";
    case PageKind::BTREE_NODE: return "bptree node";
    case PageKind::BTREE_LEAF: return "bptree leaf";
    case PageKind::REGISTRY: return "registry";
    case PageKind::LANGUAGE: return "language";
    default: return "unknown";
  }
}

}  // namespace

void PagedFile::Open(const std::string& path, OpenFlags flags, const FileDescription& description) {
  if (flags & OPEN_CREATE) {
    // Only a lock file gets a name made up for it.
    const OpenFlags naming = description.kind == FileKind::LOCK ? 0 : OPEN_LITERAL_NAME;
    flags = (flags & OPEN_SHARED) | OPEN_WRITE;
    file_.Open(flags | OPEN_CREATE | naming, path);
    // Of two processes that create the same file, the second waits or fails here. Size and
    // signature are looked at under the lock, so that it does not write a second header over the
    // first.
    const FileRangeLock one_creator(file_, BaseBlock::RANGE);
    if (file_.Size() == 0 || IsHalfCreated()) Create(description);
  } else {
    file_.Open(HandleFlagsFor(flags, description.kind), path);
  }
  GrantAccess(flags);
  // Must come before the reads below: their blocks are masked with the seed that is found here.
  ReadDescription(description.tag);
  ReadChangeCounters();
  ReadTitleBlock();
  // The answer is dropped. The block is read so that damage to it shows on opening.
  ReadHeaderBlock<AppBlock>();
}

// The beginning of a header is all that a creator leaves who dies in the middle of writing it.
bool PagedFile::IsHalfCreated() {
  BaseBlock base;
  // A whole header takes pages 0 to 2, so a file that reaches page 3 is never taken for half a
  // one. One with fewer than 264 bytes, unless empty, is not written over either.
  if (file_.Size() < base.bytes.size() || file_.Size() >= OffsetOf(FIRST_DATA_PAGE)) return false;
  file_.ReadPresent(base.RANGE.offset, base.bytes);
  return base.HasSignature();
}

void PagedFile::Create(FileDescription description) {
  file_.SetDeleteOnClose(true);  // Half a header would only be in the way of the next attempt.

  // Format 16 in mode A has a seed that the file does not hold, so it could not be read back.
  if (description.format == NEWEST_FILE_FORMAT) description.scramble_mode = ScrambleMode::B;
  std::random_device random;
  const FileIdentity identity = description.identity.value_or(FileIdentity{random(), random()});
  // Needed before the first block is masked and before the registry page is scrambled.
  page_seed_ = identity.a;

  const IdentityBlock identity_block = IdentityBlock::Describe(description, identity);
  // Read back from the block, so that the tag is cut and the format mapped just as for a file that
  // is opened. An unknown format becomes 0 and is refused before anything is written.
  description_ = identity_block.Description();
  if (Format() == 0) Raise(Message::UNKNOWN_FORMAT, Site{230});
  TitleBlock title_block;
  title_block.SetTitle(description.title);

  // Pages 0 to 2 are built in memory and written in one go.
  Bytes image(OffsetOf(FIRST_DATA_PAGE));
  // Takes the block by value, since masking changes its bytes. A block at offset 520 goes there
  // and to 520 in page 2; in format 10 page 2 gets none.
  const auto place = [&](auto block) {
    MaskBlock(block.bytes, MaskOf(block.MASK));
    StoreBytes(image, block.RANGE.offset, block.bytes);
    if (Format() == OLDEST_FILE_FORMAT) return;
    StoreBytes(image, MIRROR_OFFSET + block.RANGE.offset, block.bytes);
  };
  place(BaseBlock::Describe(description, identity));
  place(identity_block);
  place(ChangeBlock());
  place(title_block);
  place(AppBlock());
  place(FirstReservedBlock());
  place(SecondReservedBlock());

  // The registry page is scrambled like a data page and has no mirror.
  StoreBytes(image, OffsetOf(REGISTRY_PAGE), StoredImage(REGISTRY_PAGE, RegistryPage().Data()));

  file_.WriteAt(0, image);
  FlushToDisk();
  // The new name must reach the disk as well as the contents. Only after that may the file outlive
  // its handle.
  if (Kind() != FileKind::LOCK) file_.FlushFolder();
  file_.SetDeleteOnClose(false);
  created_ = true;
}

void PagedFile::ReadDescription(std::string_view expected_tag) {
  const auto block = ReadHeaderBlock<IdentityBlock>();
  description_ = block.Description();
  identity_ = block.Identity();
  const bool seed_is_secret =
      Format() == NEWEST_FILE_FORMAT && description_.scramble_mode == ScrambleMode::A;
  page_seed_ = seed_is_secret ? 0 : identity_.a;

  if (!ReadHeaderBlock<BaseBlock>().HasSignature()) Raise(Message::NOT_AN_INFOBASE, Site{201});
  if (Format() == 0) Raise(Message::UNKNOWN_FORMAT, Site{230});
  // The expected tag is cut to 19 characters because no more are stored; otherwise a longer one
  // would never match its own file.
  if (Kind() > FileKind::LOOKUP || Tag() != expected_tag.substr(0, IdentityBlock::MAX_TAG_LENGTH)) {
    Raise(Message::WRONG_FILE_KIND, Site{240});
  }
}

// Writing is granted only if it was asked for and the handle allows it. A reader whose handle is
// writable thus remains a reader.
void PagedFile::GrantAccess(OpenFlags asked) {
  access_ = file_.Flags() & (OPEN_SHARED | (asked & OPEN_WRITE));
}

// On false, `access_` is as it was. It changes only after the handle has taken the new mode.
bool PagedFile::SetAccess(OpenFlags flags) {
  flags &= OPEN_SHARED_WRITE;
  if ((flags & OPEN_WRITE) && !file_.IsWritable() && !file_.CheckWritable()) return false;
  if (!file_.SetSharingMode(HandleFlagsFor(flags, Kind()))) return false;
  GrantAccess(flags);
  return true;
}

void PagedFile::ReadPage(PageNumber number, PageBytes page, TransactionLog* log) {
  ReadRawPage(number, page);
  // Logged before decoding, which overwrites the buffer: the log needs the stored bytes, as
  // `RestoreFromLog` writes them back unchanged.
  if (log) log->Append({LOG_PAGE_IMAGE, number, page});
  DecodePage(number, page);
}

void PagedFile::DecodePage(PageNumber number, PageBytes page) {
  if (!TryDecodePage(number, page)) {
    Raise(Message::DAMAGED_PAGE,
          description_.scramble_mode == ScrambleMode::A ? Site{889} : Site{896});
  }
}

bool PagedFile::TryDecodePage(PageNumber number, PageBytes page) {
  if (!UnscramblePage(page, description_.scramble_mode, SeedOf(number))) return false;
  TracePage("READ ", number, page);
  return true;
}

// Neither raises nor traces, so it suits pages that may well be wrong, such as those named by a
// doubtful root.
bool PagedFile::ReadPageAsItIs(PageNumber number, PageBytes page) {
  ReadRawPage(number, page);
  return UnscramblePage(page, description_.scramble_mode, SeedOf(number));
}

void PagedFile::WritePage(PageNumber number, PageView page) {
  // Traced from the plain page, as the kind cannot be read from a scrambled one.
  TracePage("WRITE", number, page);
  WriteRawPage(number, StoredImage(number, page));
}

// The log gets the same bytes that `WritePage` would write.
void PagedFile::JournalPage(PageNumber number, PageView page, TransactionLog& log) const {
  log.Append({LOG_PAGE_IMAGE, number, StoredImage(number, page)});
}

// Works on a copy, so the caller's page stays plain. The seed is the one for `number`, so the
// image must be stored as that page.
PageImage PagedFile::StoredImage(PageNumber number, PageView page) const {
  PageImage image = ImageOf(page);
  ScramblePage(image, description_.scramble_mode, SeedOf(number));
  return image;
}

// A page is written before anything points to it, so there is no use in waiting for a missing one.
void PagedFile::ReadRawPage(PageNumber number, PageBytes page) {
  file_.ReadPresent(OffsetOf(number), page);
}

size_t PagedFile::ReadRawPagesAhead(PageNumber first, ByteSpan pages) {
  // Counts whole pages only: three and a half pages read give 3.
  return file_.ReadAhead(OffsetOf(first), pages) / DISK_PAGE_SIZE;
}

void PagedFile::WriteRawPage(PageNumber number, PageView page) {
  RequireWritableHandle();
  file_.WriteAt(OffsetOf(number), page);
}

bool PagedFile::RestoreFromLog(const LogRecord& record) {
  if (record.type == LOG_PAGE_IMAGE) {
    // A page image must not replace the header, the registry or the mirrors, nor make the file
    // grow. The size is checked before the payload is taken as a page.
    CheckSound(record.payload.size() == DISK_PAGE_SIZE && record.value >= FIRST_DATA_PAGE &&
               OffsetOf(record.value) < file_.Size());
    WriteRawPage(record.value, PageView(record.payload));
    return true;
  }
  // False tells the caller that the record is of another type and nothing was done.
  if (record.type != LOG_CHANGE_BLOCK) return false;
  WriteChangeCounters(BlockFromLog<ChangeBlock>(record.payload));
  return true;
}

// The identity block needs a mask that does not depend on the seed, since the seed is read from
// it. Other masked blocks use the seed's low byte: 0x12345678 gives 0x78.
uint8_t PagedFile::MaskOf(BlockMask mask) const {
  if (mask == BlockMask::NONE) return 0;
  return mask == BlockMask::FIXED ? FIXED_MASK : static_cast<uint8_t>(page_seed_);
}

void PagedFile::ReadBlock(uint64_t offset, ByteSpan block, uint8_t mask) {
  // Offset, mask and stored bytes must all agree before the plain bytes are used again.
  if (offset == last_block_.offset && mask == last_block_.mask &&
      file_.Holds(offset, last_block_.stored)) {
    return StoreBytes(block, 0, last_block_.plain);
  }
  // The change block is read from both copies and compared. In a lock file or in format 10 it is
  // read like any other block.
  if (offset == ChangeBlock::RANGE.offset && Kind() != FileKind::LOCK &&
      Format() != OLDEST_FILE_FORMAT) {
    return ReadChangeBlock(block);
  }
  file_.ReadPresent(offset, block);
  // Kept before unmasking, which changes the block in place.
  Bytes stored(block.begin(), block.end());
  if (!UnmaskBlock(block, mask)) return ReadMirror(offset, block, mask);
  last_block_ = {offset, mask, std::move(stored), Bytes(block.begin(), block.end())};
}

// Asks the mirror's own identity block whether there are mirrors at all, as the description may
// not have been read yet. Format 10 has none, and an unknown format counts as 0, so both are
// refused. `last_block_` is not set here, so the next read goes to the file again.
void PagedFile::ReadMirror(uint64_t offset, ByteSpan block, uint8_t mask) {
  IdentityBlock identity;
  file_.ReadPresent(MIRROR_OFFSET + identity.RANGE.offset, identity.bytes);
  if (!UnmaskBlock(identity.bytes, FIXED_MASK) ||
      identity.Description().format <= OLDEST_FILE_FORMAT) {
    Raise(Message::DAMAGED_PAGE, Site{550});
  }
  file_.ReadPresent(MIRROR_OFFSET + offset, block);
  const Bytes stored(block.begin(), block.end());
  if (!UnmaskBlock(block, mask)) Raise(Message::DAMAGED_PAGE, Site{563});
  // Puts the stored bytes, still masked, back in the primary's place.
  if (IsWritable()) file_.WriteAt(offset, stored);
}

// Masks the caller's buffer in place, so it is no longer plain afterwards. The primary is written
// first: a commit that is cut short between the two leaves the newer change block there, which
// `ReadChangeBlock` relies on.
void PagedFile::WriteBlock(uint64_t offset, ByteSpan block, uint8_t mask) {
  RequireWritableHandle();
  MaskBlock(block, mask);
  file_.WriteAt(offset, block);
  if (Format() != OLDEST_FILE_FORMAT) file_.WriteAt(MIRROR_OFFSET + offset, block);
}

void PagedFile::ReadAppBlock(ByteSpan data) {
  StoreBytes(data, 0, ReadHeaderBlock<AppBlock>().Field(0, AppBlock::DATA_SIZE));
}

void PagedFile::WriteAppBlock(ByteView data) {
  AppBlock block;
  // The data is 212 of the block's 214 bytes; the last two are for the check word.
  StoreBytes(block.bytes, 0, Slice(data, 0, AppBlock::DATA_SIZE));
  WriteHeaderBlock(block);
  FlushToDisk();
}

void PagedFile::FlushToDisk() {
  // Lock files are never flushed, so callers need not ask for the kind.
  if (Kind() != FileKind::LOCK) file_.FlushToDisk();
}

// Asks the handle, not `access_`: a reader may have to write when it undoes a dead writer's
// commit.
void PagedFile::RequireWritableHandle() const {
  if (!file_.IsWritable()) Raise(Message::FILE_NOT_WRITABLE, Site{584});
}

void PagedFile::TracePage(const char* action, PageNumber number, PageView page) const {
  if (!(TraceMask() & TRACE_DISK_PAGE)) return;
  // The line is left open here, and `TracePageKind` ends it.
  Trace(TRACE_DISK_PAGE, "File %10s => %s Page %u ", GetName().c_str(), action, number);
  TracePageKind(page);
}

void PagedFile::TracePageKind(PageView page) {
  Trace(TRACE_DISK_PAGE, "%s\r\n", KindName(Load<PageKind>(page, DiskPage::KIND_OFFSET)));
}

}  // namespace kestrune::engine
