#pragma once

#include <array>

#include "engine/storage/pages/disk_page.h"
#include "engine/storage/streams/block_address.h"

namespace kestrune::engine {

// A page that is tiled with virtual blocks, as a view of a pinned page. Blocks are named by their
// offsets. A length or offset that cannot be right raises "damaged page".
//
//   0        8          12     16             18             20
//   | header | previous | next | largest free | its offset   | block | block ...
//
// `previous` and `next` link the pages of a category that still have room. A block is
//
//   | flags (4 bits), length (12 bits) | back link? | payload | continuation link? |
//
// with the high byte first, and the length counting all that follows it.
class VirtualPage {
 public:
  static constexpr uint32_t ON_NO_LIST = 0xFFFFFFFF;  // As `previous`.
  static constexpr size_t FIRST_BLOCK = 20;           // Right after `its offset`.
  static constexpr size_t BLOCK_HEADER_SIZE = 2;
  // An empty page is one free block, which reaches to the end of the page.
  static constexpr size_t MAX_BLOCK_LENGTH = DISK_PAGE_SIZE - FIRST_BLOCK - BLOCK_HEADER_SIZE;
  static constexpr size_t LINK_SIZE = 6;
  // A free block hardly longer than the two links of a middle piece is passed over.
  static constexpr size_t MIN_PIECE_LENGTH = 16;

  VirtualPage(PageBytes page, uint32_t number);

  // Makes the page one free block, on no list.
  static VirtualPage InitVirtualPage(PageBytes page, uint32_t number);

  uint32_t Previous() const { return LoadU32(page_, PREVIOUS_OFFSET); }
  uint32_t Next() const { return LoadU32(page_, NEXT_OFFSET); }
  void SetPrevious(uint32_t number) { StoreU32(page_, PREVIOUS_OFFSET, number); }
  void SetNext(uint32_t number) { StoreU32(page_, NEXT_OFFSET, number); }
  size_t LargestFree() const { return LoadU16(page_, LARGEST_LENGTH_OFFSET); }

  // A block in use, read at once: its payload and its links.
  struct UsedBlock {
    ByteSpan data;
    BlockAddress previous;
    BlockAddress next;
  };

  // These six are for a block in use. A link that the block lacks is null.
  UsedBlock ReadBlock(uint16_t block) const;
  ByteSpan LocateBlockData(uint16_t block) const;
  BlockAddress NextBlockLink(uint16_t block) const;
  BlockAddress PrevBlockLink(uint16_t block) const;
  void SetNextBlockLink(uint16_t block, BlockAddress next);
  void SetPrevBlockLink(uint16_t block, BlockAddress previous);

  // Whether the blocks follow each other to the end of the page as their lengths say. A page
  // that is not tiled takes no block.
  bool IsTiled() const;

  // Where an allocation takes its pieces, as one walk over the page plans it: the first free blocks
  // that hold the size, and the largest block that stays free.
  struct Allocation {
    // Every piece but the last is a free block longer than its links, between blocks in use.
    static constexpr size_t MAX_PIECES =
        DISK_PAGE_SIZE / (BLOCK_HEADER_SIZE + MIN_PIECE_LENGTH) + 1;

    bool possible = false;  // The page is tiled, and the pieces hold the size.
    size_t room = 2 * LINK_SIZE;
    std::array<uint16_t, MAX_PIECES> pieces;
    size_t count = 0;
    uint16_t largest_offset = 0;
    uint16_t largest_length = 0;
  };

  // Whether the page is tiled and its free blocks can take an allocation of `size` together.
  bool CanTake(size_t size) const;

  // What CanTake answers, without a walk where the largest free block alone holds the size; the
  // walk of AllocBlock sees to the tiling then.
  bool MayTake(size_t size) const;

  // Takes free blocks from the front of the page until they hold `size` bytes besides the links
  // between them, and returns the first. Returns 0 and changes nothing where the page is not tiled
  // or its free blocks cannot hold the size.
  uint16_t AllocBlock(size_t size);

  // CoalesceBlocks joins the free blocks that this leaves side by side.
  void FreeBlock(uint16_t block);
  void CoalesceBlocks();

  // CoalesceBlocks, and in the same walk the plan of AllocBlock(size) for the page as it is then.
  Allocation CoalesceAndPlan(size_t size);
  // Whether CanTake says yes to a page so planned.
  bool Fits(const Allocation& plan, size_t size) const;
  // Takes the blocks that were planned for `size` on the page as it stands. Returns the first.
  uint16_t TakePlanned(const Allocation& plan, size_t size);

 private:
  static constexpr size_t PREVIOUS_OFFSET = 8;
  static constexpr size_t NEXT_OFFSET = 12;
  static constexpr size_t LARGEST_LENGTH_OFFSET = 16;
  static constexpr size_t LARGEST_PLACE_OFFSET = 18;

  struct Block;
  struct Runs;

  // Calls `visit` with each block on the walk that IsTiled makes, and answers as it does.
  template <typename Visit>
  bool WalkTiled(Visit visit) const;
  Block HeaderAt(size_t offset) const;
  Block BlockAt(size_t offset) const;
  Block UsedBlockAt(size_t offset) const;
  void SetHeader(const Block& block);
  void SetBlockLength(size_t offset, size_t length);
  void SetLargestFree(const Block& block);
  template <typename Walk>
  Allocation Plan(size_t size, Walk walk) const;
  Allocation PlanAllocation(size_t size) const;
  bool Coalesce(Runs& runs);
  size_t TakePiece(Block& block, size_t needed);

  PageBytes page_;
  uint32_t number_;
};

}  // namespace kestrune::engine
