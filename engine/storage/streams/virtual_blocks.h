// Chains of virtual blocks: where data of any length lives that does not belong in a B+tree entry.
// A block is a piece of a page. Each category keeps a list of its pages that still have room.
#pragma once

#include "engine/storage/pages/page_store.h"
#include "engine/storage/streams/block_address.h"

namespace kestrune::engine {

// A block may be made of several pieces of one page, which are linked like any other blocks.
struct WrittenBlock {
  BlockAddress first;
  BlockAddress last;
};

// Writes `data` as one block, linked back to `previous` unless that is null. A `continued` block
// keeps room for a link to the next. The data and the links must fit a page.
WrittenBlock WriteBlockChain(PageStore& store, BlockAddress previous, bool continued, ByteView data,
                             BlockCategory category);

// Links `last`, the last piece of a continued block, to the block after it.
void FinishBlockChain(PageStore& store, BlockAddress last, BlockAddress next);

// Writes the last block of a chain, or the only one when `previous` is null, and links it both
// ways. Returns its address.
BlockAddress WriteBlocks(PageStore& store, BlockAddress previous, ByteView data,
                         BlockCategory category);

// Frees every block of the chain that begins at `address`, which may be null.
void FreeBlockChain(PageStore& store, BlockAddress address, BlockCategory category);

// Frees the chain at `old` and writes `data` as one block, in the page of `old` if that was one
// block and its page can now take the data, else as WriteBlocks does. Returns the new address.
BlockAddress ReplaceBlocks(PageStore& store, BlockAddress old, ByteView data,
                           BlockCategory category);

}  // namespace kestrune::engine
