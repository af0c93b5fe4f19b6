// The layers through which an infobase is read, and the only ways to change an entry in them.
//
//   2  in memory: every change since the last outermost commit
//   1  a shadow's file (absent for an ordinary infobase)
//   0  the infobase's file, or a shadow's master
//
// The flags of an entry in an upper layer say how it stands to the layers below:
//
//   WRITTEN           A whole entry, with no live entry of its key below.
//   WRITTEN | HIDES   A whole entry in place of the one below, whose hit lists and chains no longer
//                     count.
//   HIDES             A deletion marker.
//   neither           A change to the entry below. Its change bits name the parts that it sets. Its
//                     other plain fields repeat the values below; its other chains are null, and
//                     its hit lists hold only the positions added and removed.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "engine/manager/core/layered_cursor.h"
#include "engine/storage/index/index_record.h"
#include "engine/storage/pages/page_store.h"

namespace kestrune::engine {

inline constexpr size_t LAYER_COUNT = 3;

class LayerStack {
 public:
  // While one exists, the layers above `top` are out of sight, and `top` takes the changes.
  class Window {
   public:
    Window(LayerStack& layers, uint16_t writable, uint16_t top)
        : layers_(layers),
          writable_(std::exchange(layers.writable_index_, writable)),
          top_(std::exchange(layers.top_index_, top)) {}
    Window(const Window&) = delete;
    ~Window() {
      layers_.writable_index_ = writable_;
      layers_.top_index_ = top_;
    }

   private:
    LayerStack& layers_;
    const uint16_t writable_;
    const uint16_t top_;
  };

  // Null for an absent layer.
  PageStore* Layer(uint16_t index) const { return layers_[index]; }

  // The layer that a commit writes to, and the one that takes changes until then.
  uint16_t WritableIndex() const { return writable_index_; }
  uint16_t TopIndex() const { return top_index_; }
  PageStore& WritableStore() const { return *layers_[writable_index_]; }
  PageStore& TopStore() const { return *layers_[top_index_]; }

  // Loads the highest version of the entry's key and sets its layer. False when there is none, or
  // a deletion marker. Plain fields are up to date; chains and hit lists are that layer's alone.
  bool FindEntry(IndexRecord& entry) const { return FindEntryFrom(top_index_, entry); }
  bool FindEntryFrom(uint16_t layer, IndexRecord& entry) const;

  // Loads the highest version that sets the part `change_bit`, such as the content chain. The
  // entry's layer then names the store that the chain lies in.
  bool FindEntryPart(IndexRecord& entry, uint16_t change_bit) const;

  // The version of a found `entry` from which to read the part `change_bit`. The copy that an
  // amendment has of it goes out of date when another connection, or a master, changes that part.
  template <typename Entry>
  Entry VersionWithPart(const Entry& entry, uint16_t change_bit) const {
    Entry version = entry;
    return SetsPart(entry, change_bit) || FindEntryPart(version, change_bit) ? version : entry;
  }

  // Stands on the first entry at or after the key of `entry` that is not a deletion marker, or
  // failing that on the last one before it. The cursor loads its entries into `entry`.
  void SeekLayers(LayeredCursor& cursor, IndexRecord& entry, SeekMode mode = SeekMode::KEY) const;

  // The same without the fallback: false when no live entry lies at or after the key.
  bool SeekForward(LayeredCursor& cursor, IndexRecord& entry) const;

  // Seeks, passes over `steps` matches, and reports the following ones to the matcher. Answers the
  // steps that were left over.
  int16_t SeekAndStep(IndexRecord& entry, KeyMatcher& matcher, int16_t steps, bool forward,
                      SeekMode mode = SeekMode::KEY) const;

  // The same for a matcher that reports to a caller's callback, which may send any request, even
  // one that changes these entries or ends the transaction. No page is held while it runs.
  int16_t Enumerate(IndexRecord& entry, KeyMatcher& matcher, int16_t steps, bool forward,
                    SeekMode mode = SeekMode::KEY) const;

  // Loads each live entry at or after the key of `entry` into it, in key order, for as long as
  // `visit()` answers true. `visit` must not change entries of this type.
  template <typename Visit>
  void ForEachEntry(IndexRecord& entry, Visit&& visit) const {
    LayeredCursor cursor;
    bool more = SeekForward(cursor, entry);
    while (more && cursor.Top()->Record() && visit()) more = cursor.Top()->NextLive();
  }

  // Writes a whole entry into the top layer, in place of any entry of its key. Its chains must lie
  // in the top store, and be new.
  void WriteEntry(IndexRecord& entry);

  // Changes the parts `change_bits` of the entry with this key. `edit()` finds the top layer's
  // version in `entry`, or else the plain fields of the version below with null chains. It frees
  // any chain that it replaces. False, with nothing done, when the key has no live entry.
  template <typename Edit>
  bool ChangeEntry(IndexRecord& entry, uint16_t change_bits, Edit&& edit) {
    if (!TakeForChange(entry)) return false;
    edit();
    entry.flags |= change_bits;
    entry.Put(TopStore());
    return true;
  }

  // Removes the key from the view, and frees what the top layer holds for it. `mark()` may fill in
  // the deletion marker, if one is needed, before it is stored. False when there was no live entry.
  template <typename Mark>
  bool RemoveEntry(IndexRecord& entry, Mark&& mark) {
    if (!FindEntry(entry)) return false;
    if (RemoveFromLayer(top_index_, entry)) {
      mark();
      InsertMarker(top_index_, entry);
    }
    return true;
  }
  bool RemoveEntry(IndexRecord& entry) {
    return RemoveEntry(entry, [] {});
  }

  // Whether a change may stand with no entry below it. So it is with terms, which consist of their
  // hit lists alone. A change to anything else dies with the entry that it changed.
  enum class Orphans { DROP, KEEP };

  // Carries `source`, an entry of the top layer, into the writable one. `entry` is a spare of the
  // same class.
  void FlushEntry(IndexRecord& entry, IndexRecord& source, Orphans orphans = Orphans::DROP);

 protected:
  LayerStack() = default;
  ~LayerStack() = default;

  std::array<PageStore*, LAYER_COUNT> layers_ = {};
  uint16_t writable_index_ = BASE_LAYER;
  uint16_t top_index_ = MEMORY_LAYER;

 private:
  static bool SetsPart(const IndexRecord& entry, uint16_t change_bit) {
    return entry.layer == BASE_LAYER || (entry.flags & (ENTRY_WRITTEN | change_bit));
  }

  int OpenCursors(LayeredCursor& cursor, IndexRecord& entry, SeekMode mode) const;
  bool TakeForChange(IndexRecord& entry) const;
  bool IsLiveBelow(uint16_t layer, IndexRecord& entry) const;

  // Deletes what `layer` holds for the key. True when a lower entry would now show through. Where
  // there was nothing to delete, `trail` is left to an Insert of the key that follows.
  bool RemoveFromLayer(uint16_t layer, IndexRecord& entry, BTree::Trail* trail = nullptr);
  void InsertMarker(uint16_t layer, IndexRecord& entry);
};

}  // namespace kestrune::engine
