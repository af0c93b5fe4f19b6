#include "engine/storage/index/btree.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "engine/storage/index/btree_pages.h"
#include "engine/storage/index/leaf_walker.h"

namespace kestrune::engine {
namespace {

// With its row, an entry or a separator takes less than half a page, so a split always makes room.
constexpr size_t MAX_ENTRY_SIZE = NodePage::CAPACITY / 2 - NodePage::ROW_SIZE - 1;

void PinForWriting(PageStore& store, PinnedPage& page) {
  const uint32_t number = page.Number();
  page.Release();
  page = PinnedPage(store, PageAccess::WRITE, number);
}

// A search in a leaf out of order finds an entry or misses it by where it happens to look, and a
// change to the leaf moves where it looks: entries that were found would be lost. So a leaf read
// from the file is seen to be in order when the store first copies it to change it. One that it
// pins for writing where it was pinned for reading is its own already, checked or made in order.
void PinLeafForWriting(PageStore& store, PinnedPage& page, const TypedRecord& record) {
  const uint8_t* const read = page.Data().data();
  PinForWriting(store, page);
  CheckSound(page.Data().data() == read || LeafPage(page.Data()).IsInOrder(record));
}

// How many of `items` stay in the left page: `wanted`, unless very unequal sizes would leave a page
// empty or overfull. `promoted` items after those go into neither page.
size_t SplitPoint(std::span<const ByteView> items, size_t wanted, size_t promoted, size_t row_size,
                  size_t capacity) {
  const auto fits = [&](std::span<const ByteView> part) {
    const auto add = [&](size_t sum, ByteView item) { return sum + item.size() + row_size; };
    return std::accumulate(part.begin(), part.end(), size_t{0}, add) <= capacity;
  };
  CheckSound(items.size() >= 2 + promoted);
  const size_t most = items.size() - 1 - promoted;
  size_t left = std::clamp<size_t>(wanted, 1, most);
  while (left < most && !fits(items.subspan(left + promoted))) ++left;
  while (left > 1 && !fits(items.first(left))) --left;
  return left;
}

LeafPage FillLeaf(const PinnedPage& page, std::span<const ByteView> entries) {
  LeafPage leaf = LeafPage::Init(page.Data());
  for (const ByteView entry : entries) leaf.InsertAt(leaf.Count(), entry);
  return leaf;
}

void FillNode(const PinnedPage& page, std::span<const uint32_t> children,
              std::span<const ByteView> separators) {
  NodePage node = NodePage::Init(page.Data(), children[0]);
  for (size_t i = 0; i < separators.size(); ++i) {
    node.InsertAt(static_cast<int>(i), children[i + 1], separators[i]);
  }
}

// Shares a full node's separators and a new one with `right`. Returns the one that moves up.
Bytes SplitNode(const PinnedPage& page, const PinnedPage& right, int index, ByteView separator,
                uint32_t child) {
  PageImage image = ImageOf(page.Data());
  const NodePage old(image);
  std::vector<uint32_t> children;
  std::vector<ByteView> separators;
  for (int i = 0; i < old.Count(); ++i) children.push_back(old.Child(i));
  for (int i = 0; i < old.Count() - 1; ++i) separators.push_back(old.Separator(i));
  children.insert(children.begin() + index + 1, child);
  separators.insert(separators.begin() + index, separator);

  const int middle = old.MiddleItem();
  const size_t up = SplitPoint(separators, index <= middle ? middle + 1 : middle, 1,
                               NodePage::ROW_SIZE, NodePage::CAPACITY);
  FillNode(page, children, std::span(separators).first(up));
  FillNode(right, std::span(children).subspan(up + 1), std::span(separators).subspan(up + 1));
  return {separators[up].begin(), separators[up].end()};
}

}  // namespace

// `choose` is given each node and its number, and answers the index of a child.
template <typename ChooseChild>
PinnedPage BTree::Descend(ChooseChild choose) const {
  uint32_t number = root_;
  for (size_t depth = 0; depth < Path::MAX_DEPTH; ++depth) {
    PinnedPage page(store_, PageAccess::READ, number);
    if (DiskPage(page.Data()).Kind() == PageKind::BTREE_LEAF) {
      CheckSound(LeafPage(page.Data()).Count() > 0);
      return page;
    }
    const NodePage node(page.Data());
    number = node.Child(choose(node, number));
  }
  RaiseDamaged();
}

PinnedPage BTree::DescendTo(const TypedRecord& record, Path& path) const {
  return Descend([&](const NodePage& node, uint32_t number) {
    const int index = node.Search(record);
    path.Push({number, index});
    return index;
  });
}

BTree::Position BTree::Seek(const TypedRecord& record) const {
  if (root_ == 0) return {};
  PinnedPage leaf = Descend([&](const NodePage& node, uint32_t) { return node.Search(record); });
  const auto [index, comparison] = LeafPage(leaf.Data()).Search(record);
  return {std::move(leaf), index, comparison};
}

BTree::Position BTree::First() const {
  if (root_ == 0) return {};
  return {Descend([](const NodePage&, uint32_t) { return 0; }), 0, 0};
}

BTree::Position BTree::Last() const {
  if (root_ == 0) return {};
  PinnedPage leaf = Descend([](const NodePage& node, uint32_t) { return node.Count() - 1; });
  const int index = LeafPage(leaf.Data()).Count() - 1;
  return {std::move(leaf), index, 0};
}

bool BTree::Find(TypedRecord& record, Trail* trail) const {
  if (!trail) {
    const Position position = Seek(record);
    if (position.comparison != 0) return false;
    record.Unpack(LeafPage(position.leaf.Data()).Entry(position.index), store_.Form());
    return true;
  }
  *trail = {};
  if (root_ == 0) return false;
  const PinnedPage leaf = DescendTo(record, trail->path);
  trail->root = root_;
  trail->leaf = leaf.Number();
  const auto [index, comparison] = LeafPage(leaf.Data()).Search(record);
  trail->index = index;
  trail->comparison = comparison;
  if (comparison != 0) return false;
  record.Unpack(LeafPage(leaf.Data()).Entry(index), store_.Form());
  return true;
}

// The leaf that a trail names holds the record's place as long as the tree has kept its root.
bool BTree::FollowOrDescend(const TypedRecord& record, const Trail* trail, Path& path,
                            PinnedPage& leaf) const {
  if (!trail || trail->root != root_) {
    leaf = DescendTo(record, path);
    return false;
  }
  path = trail->path;
  leaf = PinnedPage(store_, PageAccess::READ, trail->leaf);
  CheckSound(DiskPage(leaf.Data()).Kind() == PageKind::BTREE_LEAF);
  return true;
}

void BTree::Store(const TypedRecord& record, bool replace, const Trail* trail) {
  if (record.PackedSize(store_.Form()) > MAX_ENTRY_SIZE) Throw(IMPOSSIBLE_ARGUMENT);
  std::array<uint8_t, MAX_ENTRY_SIZE> buffer;
  const ByteView entry(buffer.data(), record.Pack(buffer, store_.Form()));

  if (root_ == 0) {
    const PinnedPage page = PinnedPage::New(store_);
    FillLeaf(page, {&entry, 1});
    root_ = page.Number();
    return;
  }

  Path path;
  PinnedPage page;
  const bool followed = FollowOrDescend(record, trail, path, page);
  const uint8_t* const read = page.Data().data();
  PinLeafForWriting(store_, page, record);
  LeafPage leaf(page.Data());
  // The leaf that the trail's search saw is the leaf as it stands while it has the same bytes.
  auto [index, comparison] = followed && page.Data().data() == read
                                 ? LeafPage::Probe{trail->index, trail->comparison}
                                 : leaf.Search(record);
  if (comparison > 0) ++index;
  if (comparison == 0 && replace) {
    const ByteSpan old = leaf.Entry(index);
    if (old.size() == entry.size()) return StoreBytes(old, 0, entry);
    leaf.RemoveAt(index);
  }
  if (leaf.HasRoomFor(entry.size())) return leaf.InsertAt(index, entry);
  SplitLeaf(std::move(page), index, entry, record, path);
}

void BTree::SplitLeaf(PinnedPage page, int index, ByteView entry, const TypedRecord& record,
                      Path& path) {
  PageImage image = ImageOf(page.Data());
  const LeafPage old(image);
  std::vector<ByteView> entries;
  for (int i = 0; i < old.Count(); ++i) entries.push_back(old.Entry(i));
  entries.insert(entries.begin() + index, entry);

  // Keys that arrive in order leave full leaves behind them.
  const bool appending = old.Next() == 0 && index == old.Count();
  const int middle = appending ? index : old.MiddleItem();
  const size_t kept = SplitPoint(entries, index < middle ? middle + 1 : middle, 0,
                                 LeafPage::SLOT_SIZE, LeafPage::CAPACITY);

  const PinnedPage added = PinnedPage::New(store_);
  LeafPage left = FillLeaf(page, std::span(entries).first(kept));
  LeafPage right = FillLeaf(added, std::span(entries).subspan(kept));
  left.SetPrevious(old.Previous());
  left.SetNext(added.Number());
  right.SetPrevious(page.Number());
  right.SetNext(old.Next());
  if (old.Next() != 0) {
    LeafPage(PinnedPage(store_, PageAccess::WRITE, old.Next()).Data()).SetPrevious(added.Number());
  }
  AddToParent(path, record.MakeSeparator(entries[kept - 1], entries[kept]), added.Number());
}

// The page at the end of `path` has got a right neighbour.
void BTree::AddToParent(Path& path, ByteView separator, uint32_t child) {
  if (path.IsEmpty()) {
    const PinnedPage page = PinnedPage::New(store_);
    NodePage::Init(page.Data(), root_).InsertAt(0, child, separator);
    root_ = page.Number();
    return;
  }
  const auto [number, index] = path.Pop();
  const PinnedPage page(store_, PageAccess::WRITE, number);
  NodePage node(page.Data());
  CheckSound(index < node.Count());
  if (node.HasRoomFor(separator.size())) return node.InsertAt(index, child, separator);

  const PinnedPage right = PinnedPage::New(store_);
  AddToParent(path, SplitNode(page, right, index, separator, child), right.Number());
}

bool BTree::Delete(const TypedRecord& record, const Trail* trail) {
  if (root_ == 0) return false;
  Path path;
  PinnedPage page;
  FollowOrDescend(record, trail, path, page);
  if (LeafPage(page.Data()).Search(record).comparison != 0) return false;

  // The first write may bring in what others have committed, so the leaf is searched again.
  PinLeafForWriting(store_, page, record);
  LeafPage leaf(page.Data());
  const auto [index, comparison] = leaf.Search(record);
  if (comparison != 0) return false;
  leaf.RemoveAt(index);
  if (leaf.Count() > 0) return true;

  UnlinkLeaf(page);
  page.Free();
  RemoveFromParent(path);
  return true;
}

void BTree::UnlinkLeaf(const PinnedPage& page) {
  const LeafPage leaf(page.Data());
  if (const uint32_t previous = leaf.Previous()) {
    LeafPage(PinnedPage(store_, PageAccess::WRITE, previous).Data()).SetNext(leaf.Next());
  }
  if (const uint32_t next = leaf.Next()) {
    LeafPage(PinnedPage(store_, PageAccess::WRITE, next).Data()).SetPrevious(leaf.Previous());
  }
}

// The page at the end of `path` has been freed.
void BTree::RemoveFromParent(Path& path) {
  if (path.IsEmpty()) {
    root_ = 0;
    return;
  }
  const auto [number, index] = path.Pop();
  PinnedPage page(store_, PageAccess::WRITE, number);
  NodePage node(page.Data());
  if (node.Count() == 1) {
    page.Free();
    return RemoveFromParent(path);
  }
  node.RemoveAt(index);
  if (node.Count() > 1) return;

  // A node with a single child gives way to it.
  const uint32_t child = node.Child(0);
  page.Free();
  if (path.IsEmpty()) {
    root_ = child;
  } else {
    const Path::Step above = path.Pop();
    NodePage(PinnedPage(store_, PageAccess::WRITE, above.node).Data()).SetChild(above.index, child);
  }
}

void BTree::Scan(SeekMode start, TypedRecord& record, const ScanCallback& callback,
                 PageAccess access) const {
  LeafWalker walker;
  walker.Seek(store_, root_, start, record);
  int32_t moved = 1;
  while (walker.IsOnEntry()) {
    if (access == PageAccess::WRITE) walker.PinForWriting();
    record.Unpack(walker.Entry(), store_.Form());
    bool rewrite = false;
    const int32_t steps = callback(moved, rewrite);
    if (rewrite) {
      walker.PinForWriting();
      if (record.PackedSize(store_.Form()) != walker.Entry().size()) Throw(IMPOSSIBLE_ARGUMENT);
      record.Pack(walker.Entry(), store_.Form());
    }
    if (steps == 0) return;
    moved = walker.Advance(steps);
  }
}

}  // namespace kestrune::engine
