/*
 * Merges two versions of a record's content into one stream, with range marks around what each
 * side added or deleted. Clean first rids every input of old marks. Without a base the two texts
 * are then simply put one after the other. With one, Compare turns each side's differences from
 * the base into events at base positions, and one sorted walk over the base writes them between
 * the stretches of text it copies.
 */
#include "engine/manager/shadow/smartmer.h"

#include <algorithm>

#include "engine/manager/content/content_sink.h"
#include "engine/manager/core/imanager.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/shadow/balanced_writer.h"
#include "engine/manager/shadow/merge_fields.h"
#include "engine/manager/shadow/word_diff.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

// Something to write at a position of the base text.
struct Event {
  // At one position they come in this order.
  enum Kind { DELETION_END, INSERTION, DELETION_BEGIN };

  size_t position;
  // Ends sort before insertions and begins after them, so inserted text stays outside a deletion
  // that merely touches its position.
  Kind kind;
  MergeField field;
  // A view, not a copy: the bytes must stay alive until the walk in MergeThreeWay is over.
  ByteView text = {};

  // The shadow's insertion comes first, but the master's deletion.
  auto Order() const {
    return std::tuple(position, kind, kind == DELETION_BEGIN ? -field : +field);
  }
};

// Good for one merge only, since events_ and merged_ gather its output and are never reset. Clean
// touches neither.
class Merger {
 public:
  explicit Merger(VirezuduManager& manager)
      : manager_(manager),
        rule_(manager.GetTextModel().Rule()),
        fields_(FindOrAddMergeFields(manager)),
        merged_(rule_) {}

  // Without the marks of earlier merges, and with nothing left open that could swallow a new one.
  Bytes Clean(ByteView text) const;

  Bytes MergeTwoWay(ByteView master, ByteView shadow);
  Bytes MergeThreeWay(ByteView base, ByteView master, ByteView shadow, uint32_t omissions);

 private:
  WordScanner ScannerOf(ByteView text) const;
  void Compare(ByteView base, ByteView side, MergeField additions, MergeField deletions,
               bool omit_additions);
  void WriteMarked(MergeField field, ByteView text);

  VirezuduManager& manager_;
  // Must stay declared before merged_, which is constructed from it.
  const WordRule& rule_;
  const MergeFieldIds fields_;
  std::vector<Event> events_;
  BalancedWriter merged_;
};

Bytes Merger::Clean(ByteView text) const {
  Bytes unmarked;
  ForEachUnit(text, [&](const ContentUnit& unit, ByteView bytes) {
    // Begin and end marks both go, but the text between them stays, even where an earlier merge
    // had marked it as deleted.
    if (unit.lead == TAG_ITEM_RANGE && std::ranges::count(fields_, ReadShortId(unit.payload)))
      return;
    AppendBytes(unmarked, bytes);
  });
  BalancedWriter writer(rule_);
  writer.Write(unmarked);
  return writer.Finish();
}

// Compares nothing, so even equal texts come out twice.
Bytes Merger::MergeTwoWay(ByteView master, ByteView shadow) {
  const uint8_t paragraph_break[] = {TOKEN_PARAGRAPH_BREAK};
  WriteMarked(MASTER_ADDITIONS, master);
  merged_.Write(paragraph_break);
  WriteMarked(LOCAL_ADDITIONS, shadow);
  return merged_.Finish();
}

Bytes Merger::MergeThreeWay(ByteView base, ByteView master, ByteView shadow, uint32_t omissions) {
  Compare(base, master, MASTER_ADDITIONS, MASTER_DELETIONS, omissions & OMIT_MASTER_ADDITIONS);
  Compare(base, shadow, LOCAL_ADDITIONS, LOCAL_DELETIONS, omissions & OMIT_LOCAL_ADDITIONS);
  // The walk relies on ascending positions: event.position - copied would wrap around otherwise.
  std::ranges::stable_sort(events_, {}, &Event::Order);

  size_t copied = 0;
  for (const Event& event : events_) {
    // Deleted text is copied too, between its marks. If the master deletes bytes 5 to 9 of the
    // base and the shadow inserts at 9, this gives 0 to 5, begin mark, 5 to 9, end mark, the
    // marked insertion, then the rest.
    merged_.Write(base.subspan(copied, event.position - copied));
    copied = event.position;
    if (event.kind == Event::INSERTION) {
      WriteMarked(event.field, event.text);
    } else {
      merged_.WriteMark(event.kind == Event::DELETION_END ? RANGE_END : RANGE_BEGIN,
                        fields_[event.field]);
    }
  }
  merged_.Write(base.subspan(copied));
  return merged_.Finish();
}

WordScanner Merger::ScannerOf(ByteView text) const {
  const auto is_separate = [this](uint32_t item_id) {
    ItemDefinition item;
    // An ID without a definition counts as not separate.
    if (!FindItemById(manager_, item_id, item)) return false;
    const bool has_flags = manager_.FormatNumber() >= NEWEST_FILE_FORMAT;
    // In older formats any index option at all makes the item separate.
    return (has_flags ? item.index_options & INDEX_SEPARATE : item.index_options) != 0;
  };
  return {rule_, is_separate, text};
}

void Merger::Compare(ByteView base, ByteView side, MergeField additions, MergeField deletions,
                     bool omit_additions) {
  for (const auto& [position, deleted, inserted] : CompareTexts(ScannerOf(base), ScannerOf(side))) {
    if (!inserted.empty() && !omit_additions) {
      events_.push_back({position, Event::INSERTION, additions, inserted});
    }
    if (deleted == 0) continue;
    // A replacement at 5 of 3 bytes yields an insertion at 5, a begin at 5 and an end at 8, so the
    // new text precedes the old.
    events_.push_back({position, Event::DELETION_BEGIN, deletions});
    events_.push_back({position + deleted, Event::DELETION_END, deletions});
  }
}

void Merger::WriteMarked(MergeField field, ByteView text) {
  merged_.WriteMark(RANGE_BEGIN, fields_[field]);
  merged_.Write(text);
  merged_.WriteMark(RANGE_END, fields_[field]);
}

}  // namespace

Bytes SmartMergeRecord(VirezuduManager& manager, const std::optional<Bytes>& base, ByteView master,
                       ByteView shadow, const MergeOptions& options) {
  Merger merger(manager);
  if (!options.three_way || !base) {
    return merger.MergeTwoWay(merger.Clean(master), merger.Clean(shadow));
  }
  // The cleaned temporaries live until this whole statement ends, which keeps the views in events_
  // valid.
  return merger.MergeThreeWay(merger.Clean(*base), merger.Clean(master), merger.Clean(shadow),
                              options.omissions);
}

}  // namespace kestrune::engine
