#include "engine/storage/streams/virtual_blocks.h"

#include <algorithm>

#include "engine/storage/pages/damage.h"
#include "engine/storage/streams/virtual_page.h"

namespace kestrune::engine {
namespace {

// A page is on its category's list while its largest free block is at least this long.
constexpr size_t MIN_LISTED_ROOM = 128;

// How far down the list a block looks for room. Pages with a little room pile up there, and walking
// them all for every block would make a large infobase quadratic. Fresh room goes to the head.
constexpr int MAX_PAGES_TRIED = 8;

VirtualPage View(const PinnedPage& page) { return {page.Data(), page.Number()}; }

// A block just taken, in its page.
struct Room {
  PinnedPage page;
  uint16_t block = 0;
};

// The pages of one category that still have room.
class PageList {
 public:
  PageList(PageStore& store, BlockCategory category)
      : store_(store), root_id_(ROOT_VIRTUAL_PAGES + static_cast<uint16_t>(category)) {}

  // A block of `size` bytes in a listed page, which stays pinned for writing; or no page.
  Room TakeRoom(size_t size) const {
    uint32_t number = store_.GetRoot(root_id_);
    for (int tried = 0; number != 0 && tried < MAX_PAGES_TRIED; ++tried) {
      PinnedPage page(store_, PageAccess::READ, number);
      if (!View(page).MayTake(size)) {
        number = View(page).Next();
        continue;
      }
      // The first write may bring in what others have committed: unless it hands over the very
      // bytes that were read, which the read pin keeps from going, the page is checked again.
      PinnedPage writable = ForWriting(number);
      const bool as_read = writable.Data().data() == page.Data().data();
      page.Release();
      if (as_read || DiskPage(writable.Data()).Kind() == PageKind::VIRTUAL) {
        if (const uint16_t block = View(writable).AllocBlock(size)) {
          return {std::move(writable), block};
        }
      }
      number = as_read ? View(writable).Next() : store_.GetRoot(root_id_);
    }
    return {};
  }

  // Lists or unlists a page whose room has changed. An empty one on no list goes to the store,
  // and its pin with it.
  void Update(PinnedPage& page) {
    const VirtualPage view = View(page);
    const bool listed = view.Previous() != VirtualPage::ON_NO_LIST;
    const bool roomy = view.LargestFree() >= MIN_LISTED_ROOM;
    if (listed == roomy) return;
    if (listed) return Remove(page);
    if (view.LargestFree() == VirtualPage::MAX_BLOCK_LENGTH) return page.Free();
    AddAtHead(page);
  }

  // Update for a page that has gained room, which must not stay too far down the list to be found.
  void Offer(PinnedPage& page) {
    const uint32_t previous = View(page).Previous();
    if (previous == 0 || previous == VirtualPage::ON_NO_LIST) return Update(page);
    Remove(page);
    AddAtHead(page);
  }

 private:
  PinnedPage ForWriting(uint32_t number) const { return {store_, PageAccess::WRITE, number}; }

  void AddAtHead(const PinnedPage& page) {
    const uint32_t head = store_.GetRoot(root_id_);
    if (head != 0) View(ForWriting(head)).SetPrevious(page.Number());
    View(page).SetPrevious(0);
    View(page).SetNext(head);
    store_.SetRoot(root_id_, page.Number());
  }

  void Remove(const PinnedPage& page) {
    const uint32_t previous = View(page).Previous();
    const uint32_t next = View(page).Next();
    if (previous == 0) {
      store_.SetRoot(root_id_, next);
    } else {
      View(ForWriting(previous)).SetNext(next);
    }
    if (next != 0) View(ForWriting(next)).SetPrevious(previous);
    View(page).SetPrevious(VirtualPage::ON_NO_LIST);
    View(page).SetNext(0);
  }

  PageStore& store_;
  uint16_t root_id_;
};

// Streams continue only blocks that fill a page, so a continued block does not try the list.
Room TakeBlock(PageStore& store, const PageList& list, size_t size, bool continued) {
  if (size > VirtualPage::MAX_BLOCK_LENGTH) Throw(IMPOSSIBLE_ARGUMENT);
  if (size < VirtualPage::MAX_BLOCK_LENGTH && !continued) {
    if (Room listed = list.TakeRoom(size); listed.page) return listed;
  }
  PinnedPage page = PinnedPage::New(store);
  const uint16_t block = VirtualPage::InitVirtualPage(page.Data(), page.Number()).AllocBlock(size);
  return {std::move(page), block};
}

// Copies `data` into the pieces of a new block. Returns the last piece.
uint16_t FillPieces(const VirtualPage& page, uint16_t piece, ByteView data) {
  for (;;) {
    const ByteSpan payload = page.LocateBlockData(piece);
    StoreBytes(payload, 0, Slice(data, 0, payload.size()));
    data = data.subspan(payload.size());
    const BlockAddress next = page.NextBlockLink(piece);
    if (next.IsNull()) return piece;
    piece = next.offset;
  }
}

}  // namespace

WrittenBlock WriteBlockChain(PageStore& store, BlockAddress previous, bool continued, ByteView data,
                             BlockCategory category) {
  const size_t links = (previous ? 1 : 0) + (continued ? 1 : 0);
  const size_t size = data.size() + links * VirtualPage::LINK_SIZE;
  PageList list(store, category);
  auto [page, first] = TakeBlock(store, list, size, continued);

  VirtualPage view = View(page);
  if (previous) view.SetPrevBlockLink(first, previous);
  if (continued) view.SetNextBlockLink(first, {});
  const WrittenBlock written{{page.Number(), first},
                             {page.Number(), FillPieces(view, first, data)}};
  list.Update(page);
  return written;
}

void FinishBlockChain(PageStore& store, BlockAddress last, BlockAddress next) {
  View(PinnedPage(store, PageAccess::WRITE, last.page)).SetNextBlockLink(last.offset, next);
}

BlockAddress WriteBlocks(PageStore& store, BlockAddress previous, ByteView data,
                         BlockCategory category) {
  const BlockAddress address = WriteBlockChain(store, previous, false, data, category).first;
  if (previous) FinishBlockChain(store, previous, address);
  return address;
}

// A chain that loops comes back to a block that is free by then, which is refused as damage. The
// back links keep a wrong link from freeing the blocks of another chain.
void FreeBlockChain(PageStore& store, BlockAddress address, BlockCategory category) {
  BlockAddress previous;
  while (address) {
    PinnedPage page(store, PageAccess::WRITE, address.page);
    VirtualPage view = View(page);
    while (address.page == page.Number()) {
      CheckSound(view.PrevBlockLink(address.offset) == previous);
      previous = std::exchange(address, view.NextBlockLink(address.offset));
      view.FreeBlock(previous.offset);
    }
    view.CoalesceBlocks();
    PageList(store, category).Offer(page);
  }
}

// The new block takes the room that the old one leaves, where its page can take it then: one walk
// over the page both joins the freed room and finds the place.
BlockAddress ReplaceBlocks(PageStore& store, BlockAddress old, ByteView data,
                           BlockCategory category) {
  const size_t size = data.size();
  const auto apart = [&] {
    FreeBlockChain(store, old, category);
    return WriteBlocks(store, {}, data, category);
  };
  if (!old || size >= VirtualPage::MAX_BLOCK_LENGTH) return apart();
  PinnedPage page(store, PageAccess::WRITE, old.page);
  VirtualPage view = View(page);
  CheckSound(!view.PrevBlockLink(old.offset));
  if (view.NextBlockLink(old.offset)) {
    page.Release();
    return apart();  // A chain of several blocks.
  }

  view.FreeBlock(old.offset);
  const VirtualPage::Allocation plan = view.CoalesceAndPlan(size);
  PageList list(store, category);
  if (!view.Fits(plan, size)) {
    list.Offer(page);
    page.Release();
    return WriteBlocks(store, {}, data, category);
  }
  const BlockAddress written = {page.Number(), view.TakePlanned(plan, size)};
  FillPieces(view, written.offset, data);
  list.Update(page);
  return written;
}

}  // namespace kestrune::engine
