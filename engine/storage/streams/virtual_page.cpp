#include "engine/storage/streams/virtual_page.h"

#include <algorithm>
#include <array>
#include <span>

#include "engine/storage/pages/damage.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

constexpr size_t HEADER_SIZE = VirtualPage::BLOCK_HEADER_SIZE;

constexpr uint8_t IN_USE = 0x80;
constexpr uint8_t HAS_NEXT = 0x40;
constexpr uint8_t HAS_PREVIOUS = 0x20;
constexpr uint8_t LENGTH_BITS = 0x0F;  // Of the first byte.
constexpr uint16_t HEADER_LENGTH_BITS = LENGTH_BITS << 8 | 0xFF;

// A piece in the middle of a block needs two links.
constexpr size_t PIECE_OVERHEAD = 2 * VirtualPage::LINK_SIZE;
constexpr size_t MIN_PIECE_LENGTH = VirtualPage::MIN_PIECE_LENGTH;

// A block one byte short of a whole page leaves a last byte that belongs to no block.
bool IsBlockPlace(size_t offset) { return offset + HEADER_SIZE <= DISK_PAGE_SIZE; }

// What is left of `room` must be nothing, or enough for the header of a free block.
bool CanCut(size_t size, size_t room) { return size == room || size + HEADER_SIZE <= room; }

// Whether a free block of `length` is the last piece that an allocation needs. The block of an
// empty page is taken whole, whose last byte then belongs to no block.
bool Completes(size_t needed, size_t length) {
  return CanCut(needed, length) || length == VirtualPage::MAX_BLOCK_LENGTH;
}

BlockAddress LoadLink(PageView page, size_t offset) {
  return {LoadU32(page, offset), LoadU16(page, offset + sizeof(uint32_t))};
}

void StoreLink(PageBytes page, size_t offset, BlockAddress link) {
  StoreU32(page, offset, link.page);
  StoreU16(page, offset + sizeof(uint32_t), link.offset);
}

}  // namespace

struct VirtualPage::Block {
  size_t Begin() const { return offset + HEADER_SIZE; }
  size_t End() const { return Begin() + length; }
  bool IsFree() const { return (flags & IN_USE) == 0; }
  bool IsUsable() const { return IsFree() && length >= MIN_PIECE_LENGTH; }
  size_t SizeOf(uint8_t link) const { return (flags & link) != 0 ? LINK_SIZE : 0; }

  size_t offset = 0;
  size_t length = 0;
  uint8_t flags = 0;
};

VirtualPage::VirtualPage(PageBytes page, uint32_t number) : page_(page), number_(number) {
  CheckSound(DiskPage(page).Kind() == PageKind::VIRTUAL);
}

VirtualPage VirtualPage::InitVirtualPage(PageBytes page, uint32_t number) {
  std::ranges::fill(page.subspan(DiskPage::HEADER_SIZE), 0);
  DiskPage(page).SetKind(PageKind::VIRTUAL);
  VirtualPage made(page, number);
  made.SetPrevious(ON_NO_LIST);
  made.SetHeader({FIRST_BLOCK, MAX_BLOCK_LENGTH});
  made.SetLargestFree({FIRST_BLOCK, MAX_BLOCK_LENGTH});
  return made;
}

// The offset must be a block place. The block may reach beyond the page. Walks read every header
// of a page in turn, each after the one before, so a header is read as one number.
inline VirtualPage::Block VirtualPage::HeaderAt(size_t offset) const {
  const uint16_t header = __builtin_bswap16(LoadU16(page_, offset));  // The high byte first.
  return {offset, static_cast<size_t>(header & HEADER_LENGTH_BITS),
          static_cast<uint8_t>(header >> 8 & ~LENGTH_BITS)};
}

inline VirtualPage::Block VirtualPage::BlockAt(size_t offset) const {
  const Block block = HeaderAt(offset);
  CheckSound(block.End() <= DISK_PAGE_SIZE);
  return block;
}

VirtualPage::Block VirtualPage::UsedBlockAt(size_t offset) const {
  CheckSound(offset >= FIRST_BLOCK && IsBlockPlace(offset));
  const Block block = BlockAt(offset);
  CheckSound(!block.IsFree() &&
             block.SizeOf(HAS_PREVIOUS) + block.SizeOf(HAS_NEXT) <= block.length);
  return block;
}

void VirtualPage::SetHeader(const Block& block) {
  StoreU8(page_, block.offset, block.flags);
  SetBlockLength(block.offset, block.length);
}

// The flags stay as they are.
void VirtualPage::SetBlockLength(size_t offset, size_t length) {
  const uint8_t flags = LoadU8(page_, offset) & ~LENGTH_BITS;
  StoreU8(page_, offset, static_cast<uint8_t>(flags | length >> 8));
  StoreU8(page_, offset + 1, static_cast<uint8_t>(length));
}

void VirtualPage::SetLargestFree(const Block& block) {
  StoreU16(page_, LARGEST_LENGTH_OFFSET, static_cast<uint16_t>(block.length));
  StoreU16(page_, LARGEST_PLACE_OFFSET, static_cast<uint16_t>(block.offset));
}

// A reader wants all three, and finds and checks the block once for them.
VirtualPage::UsedBlock VirtualPage::ReadBlock(uint16_t block) const {
  const Block used = UsedBlockAt(block);
  const size_t begin = used.Begin() + used.SizeOf(HAS_PREVIOUS);
  return {page_.subspan(begin, used.End() - used.SizeOf(HAS_NEXT) - begin),
          used.flags & HAS_PREVIOUS ? LoadLink(page_, used.Begin()) : BlockAddress{},
          used.flags & HAS_NEXT ? LoadLink(page_, used.End() - LINK_SIZE) : BlockAddress{}};
}

ByteSpan VirtualPage::LocateBlockData(uint16_t block) const { return ReadBlock(block).data; }

BlockAddress VirtualPage::NextBlockLink(uint16_t block) const { return ReadBlock(block).next; }

BlockAddress VirtualPage::PrevBlockLink(uint16_t block) const { return ReadBlock(block).previous; }

void VirtualPage::SetNextBlockLink(uint16_t block, BlockAddress next) {
  page_[UsedBlockAt(block).offset] |= HAS_NEXT;
  StoreLink(page_, UsedBlockAt(block).End() - LINK_SIZE, next);
}

void VirtualPage::SetPrevBlockLink(uint16_t block, BlockAddress previous) {
  page_[UsedBlockAt(block).offset] |= HAS_PREVIOUS;
  StoreLink(page_, UsedBlockAt(block).Begin(), previous);
}

// A length that is wrong sends a walk into the middle of other blocks, where a free block may seem
// to lie. Such a page is read, but no block is taken from it or joined on it: that would write over
// the blocks that it holds. A wrong length shows in a free block with flags, a block too short for
// its links, or a walk that misses the largest free block.
//
// What the headers are compared with is read before the walk: `visit` writes bytes that, for all
// the compiler knows, may be those of the page.
template <typename Visit>
bool VirtualPage::WalkTiled(Visit visit) const {
  const size_t largest_length = LargestFree();
  const size_t largest_place = LoadU16(page_, LARGEST_PLACE_OFFSET);
  bool largest_met = largest_length == 0;
  for (size_t offset = FIRST_BLOCK; IsBlockPlace(offset);) {
    const Block block = HeaderAt(offset);
    const bool sound = block.IsFree()
                           ? block.flags == 0
                           : block.SizeOf(HAS_PREVIOUS) + block.SizeOf(HAS_NEXT) <= block.length;
    if (block.End() > DISK_PAGE_SIZE || !sound) return false;
    if (offset == largest_place) largest_met |= block.IsFree() && block.length == largest_length;
    visit(block);
    offset = block.End();
  }
  return largest_met;
}

bool VirtualPage::IsTiled() const {
  return WalkTiled([](const Block&) {});
}

// Plans over the free blocks that `walk` hands to its argument in page order, and answers whether
// the page is tiled. One walk finds both whether the page can take the size and how, so that the
// page is walked once for each block that it gives.
template <typename Walk>
VirtualPage::Allocation VirtualPage::Plan(size_t size, Walk walk) const {
  Allocation plan;
  if (LargestFree() < MIN_PIECE_LENGTH) return plan;
  size_t needed = size;
  bool complete = false;
  const auto keep_largest = [&plan](size_t offset, size_t length) {
    if (length <= plan.largest_length) return;
    plan.largest_offset = static_cast<uint16_t>(offset);
    plan.largest_length = static_cast<uint16_t>(length);
  };
  const bool tiled = walk([&](const Block& block) {
    if (!block.IsUsable()) return keep_largest(block.offset, block.length);
    plan.room += block.length - PIECE_OVERHEAD;
    if (complete) return keep_largest(block.offset, block.length);
    plan.pieces[plan.count++] = static_cast<uint16_t>(block.offset);
    complete = Completes(needed, block.length);
    if (!complete) {
      needed += PIECE_OVERHEAD - block.length;
    } else if (needed + HEADER_SIZE <= block.length) {
      keep_largest(block.Begin() + needed, block.length - needed - HEADER_SIZE);  // What is left.
    }
  });
  plan.possible = tiled && complete;
  return plan;
}

VirtualPage::Allocation VirtualPage::PlanAllocation(size_t size) const {
  return Plan(size, [this](const auto& take) {
    return WalkTiled([&](const Block& block) {
      if (block.IsFree()) take(block);
    });
  });
}

// The free blocks can take together what they hold beyond the links between their pieces. A block
// one byte short of a whole page is left to a new page.
bool VirtualPage::Fits(const Allocation& plan, size_t size) const {
  return plan.possible && (size + HEADER_SIZE <= LargestFree() || CanCut(size, plan.room));
}

bool VirtualPage::CanTake(size_t size) const { return Fits(PlanAllocation(size), size); }

// A tiled page can take what its largest free block holds.
bool VirtualPage::MayTake(size_t size) const {
  const size_t largest = LargestFree();
  return (largest >= MIN_PIECE_LENGTH && CanCut(size, largest)) || CanTake(size);
}

// Takes what is needed of a free block, or all of it. Returns what a further piece must hold.
size_t VirtualPage::TakePiece(Block& block, size_t needed) {
  const bool enough = Completes(needed, block.length);
  if (needed + HEADER_SIZE <= block.length) {
    SetHeader({block.Begin() + needed, block.length - needed - HEADER_SIZE});
  }
  if (enough) block.length = needed;
  block.flags = IN_USE;
  SetHeader(block);
  return enough ? 0 : needed + PIECE_OVERHEAD - block.length;
}

uint16_t VirtualPage::AllocBlock(size_t size) {
  const Allocation plan = PlanAllocation(size);
  return plan.possible ? TakePlanned(plan, size) : 0;
}

uint16_t VirtualPage::TakePlanned(const Allocation& plan, size_t size) {
  uint16_t last = 0;
  for (const uint16_t piece : std::span(plan.pieces).first(plan.count)) {
    Block block = HeaderAt(piece);
    const size_t still_needed = TakePiece(block, size);
    Trace(TRACE_VIRTUAL, "Vrtl Alloc%sBlock: %u:%u %zu, %zu", last ? "Chain" : "", number_, piece,
          size, block.length);
    if (last != 0) {
      SetNextBlockLink(last, {number_, piece});
      SetPrevBlockLink(piece, {number_, last});
    }
    last = piece;
    size = still_needed;
  }
  SetLargestFree({plan.largest_offset, plan.largest_length});
  return plan.pieces[0];
}

void VirtualPage::FreeBlock(uint16_t block) { page_[UsedBlockAt(block).offset] &= LENGTH_BITS; }

// The free blocks of a page once they are joined, in page order.
struct VirtualPage::Runs {
  struct Run {
    uint16_t offset;
    uint16_t length;
  };
  // Runs are parted by blocks in use, and every block has a header.
  std::array<Run, DISK_PAGE_SIZE / (2 * HEADER_SIZE)> runs;
  size_t count = 0;
};

// Each run of free blocks becomes its first block, once the walk has found the page tiled.
bool VirtualPage::Coalesce(Runs& runs) {
  bool in_run = false;
  const bool tiled = WalkTiled([&](const Block& block) {
    if (in_run && block.IsFree()) {
      runs.runs[runs.count - 1].length += static_cast<uint16_t>(HEADER_SIZE + block.length);
    } else if (block.IsFree()) {
      runs.runs[runs.count++] = {static_cast<uint16_t>(block.offset),
                                 static_cast<uint16_t>(block.length)};
    }
    in_run = block.IsFree();
  });
  if (!tiled) return false;  // The freed blocks stay as they are, and their room unused.

  Block largest;
  for (Runs::Run& run : std::span(runs.runs).first(runs.count)) {
    Block block = {run.offset, run.length};
    if (!IsBlockPlace(block.End())) block.length = DISK_PAGE_SIZE - block.Begin();
    run.length = static_cast<uint16_t>(block.length);
    SetBlockLength(block.offset, block.length);
    if (block.length > largest.length) largest = block;
  }
  SetLargestFree(largest);
  return true;
}

void VirtualPage::CoalesceBlocks() {
  Runs runs;
  Coalesce(runs);
}

VirtualPage::Allocation VirtualPage::CoalesceAndPlan(size_t size) {
  Runs runs;
  if (!Coalesce(runs)) return {};
  return Plan(size, [&runs](const auto& take) {
    for (const Runs::Run& run : std::span(runs.runs).first(runs.count)) {
      take(Block{run.offset, run.length});
    }
    return true;
  });
}

}  // namespace kestrune::engine
