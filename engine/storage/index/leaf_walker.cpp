/*
 * Walks the entries of a B+tree while holding one leaf. Seek finds a place from the root and must
 * come first, since it sets the store; Step and SearchForward then move within the leaf and use
 * HopTo at its edge. Each change of leaf passes through Hold, so count, index and cached entry
 * stay in agreement.
 */
#include "engine/storage/index/leaf_walker.h"

#include <cstdlib>

namespace kestrune::engine {

int LeafWalker::Seek(PageStore& store, uint32_t root, SeekMode mode, const TypedRecord& record) {
  *this = {};
  store_ = &store;
  const BTree tree(store, root);
  BTree::Position position = mode == SeekMode::FIRST  ? tree.First()
                             : mode == SeekMode::LAST ? tree.Last()
                                                      : tree.Seek(record);
  Hold(std::move(position.leaf), position.index);
  if (position.comparison == 0) return 0;
  // A positive comparison means that the place found still lies before the key, so one step
  // forward reaches the first later entry or ends past the last.
  return position.comparison < 0 || Step(true) ? 1 : -1;
}

void LeafWalker::PinForWriting() {
  Hold(PinnedPage(*store_, PageAccess::WRITE, leaf_.Number()), index_);
}

bool LeafWalker::Step(bool forward) {
  if (!leaf_) return false;
  if (forward) {
    // The index goes no further than one past the edge, so at an end of the tree a step the other
    // way lands on the end entry again.
    MoveTo(std::min(index_ + 1, count_));
    return index_ < count_ || HopTo(LeafPage(leaf_.Data()).Next(), true);
  }
  MoveTo(std::max(std::min(index_, count_) - 1, -1));
  return index_ >= 0 || HopTo(LeafPage(leaf_.Data()).Previous(), false);
}

std::optional<int> LeafWalker::SearchForward(const TypedRecord& record) {
  LeafPage::Stop probe = LeafPage(leaf_.Data()).SearchFrom(record, index_ + 1);
  if (probe.index == count_) {
    if (!HopTo(LeafPage(leaf_.Data()).Next(), true)) return std::nullopt;
    probe = LeafPage(leaf_.Data()).SearchFrom(record, 0);
    if (probe.index == count_) return std::nullopt;
  }
  MoveTo(probe.index);
  entry_ = probe.entry;
  return probe.comparison;
}

bool LeafWalker::HopTo(uint32_t number, bool forward) {
  if (number == 0) return false;
  // A turn leads back over leaves already visited, so the guard starts afresh.
  if (std::exchange(last_hop_forward_, forward) != forward) loop_guard_ = {};
  loop_guard_.Visit(number);

  PinnedPage page(*store_, PageAccess::READ, number);
  const int count = LeafPage(page.Data()).Count();
  CheckSound(count > 0);
  Hold(std::move(page), forward ? 0 : count - 1);
  return true;
}

void LeafWalker::Hold(PinnedPage leaf, int index) {
  // The count must be read before `leaf` is moved from.
  count_ = leaf ? LeafPage(leaf.Data()).Count() : 0;
  leaf_ = std::move(leaf);
  MoveTo(index);
}

int32_t LeafWalker::Advance(int32_t steps) {
  const bool forward = steps > 0;
  int32_t taken = 0;
  for (; taken < std::abs(int64_t{steps}); ++taken) {
    // From the first of three entries, five steps return 2: the third attempt leaves the entries,
    // and the step back regains the last.
    if (Step(forward)) continue;
    Step(!forward);
    break;
  }
  return taken;
}

}  // namespace kestrune::engine
