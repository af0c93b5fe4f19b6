#include "engine/storage/index/leaf_walker.h"

#include <cstdlib>

#include "engine/storage/index/btree_pages.h"

namespace kestrune::engine {

int LeafWalker::Seek(PageStore& store, uint32_t root, SeekMode mode, const TypedRecord& record) {
  *this = {};
  store_ = &store;
  const BTree tree(store, root);
  BTree::Position position = mode == SeekMode::FIRST  ? tree.First()
                             : mode == SeekMode::LAST ? tree.Last()
                                                      : tree.Seek(record);
  leaf_ = std::move(position.leaf);
  index_ = position.index;
  if (position.comparison == 0) return 0;
  return position.comparison < 0 || Step(true) ? 1 : -1;
}

bool LeafWalker::IsOnEntry() const {
  return leaf_ && index_ >= 0 && index_ < LeafPage(leaf_.Data()).Count();
}

ByteSpan LeafWalker::Entry() const { return LeafPage(leaf_.Data()).Entry(index_); }

void LeafWalker::PinForWriting() { leaf_ = PinnedPage(*store_, PageAccess::WRITE, leaf_.Number()); }

bool LeafWalker::Step(bool forward) {
  if (!leaf_) return false;
  const LeafPage leaf(leaf_.Data());
  if (forward) {
    index_ = std::min(index_ + 1, leaf.Count());
    return index_ < leaf.Count() || HopTo(leaf.Next(), true);
  }
  index_ = std::max(std::min(index_, leaf.Count()) - 1, -1);
  return index_ >= 0 || HopTo(leaf.Previous(), false);
}

bool LeafWalker::HopTo(uint32_t number, bool forward) {
  if (number == 0) return false;
  if (std::exchange(last_hop_forward_, forward) != forward) loop_guard_ = {};
  loop_guard_.Visit(number);

  PinnedPage page(*store_, PageAccess::READ, number);
  const int count = LeafPage(page.Data()).Count();
  CheckSound(count > 0);
  leaf_ = std::move(page);
  index_ = forward ? 0 : count - 1;
  return true;
}

int32_t LeafWalker::Advance(int32_t steps) {
  const bool forward = steps > 0;
  int32_t taken = 0;
  for (; taken < std::abs(int64_t{steps}); ++taken) {
    if (Step(forward)) continue;
    Step(!forward);
    break;
  }
  return taken;
}

}  // namespace kestrune::engine
