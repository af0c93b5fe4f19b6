#include "engine/manager/query/text_scan.h"

#include <array>
#include <optional>
#include <utility>

#include "engine/manager/content/content_scanner.h"
#include "engine/manager/content/record_reader.h"
#include "engine/manager/core/imanager.h"
#include "engine/manager/core/layered_cursor.h"
#include "engine/manager/hits/hit_set_writer.h"
#include "engine/manager/hits/retry.h"
#include "engine/manager/model/record_entries.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/objects/records.h"
#include "engine/manager/query/coded_phrase_finder.h"
#include "engine/manager/query/phrase_matchers.h"

namespace kestrune::engine {
namespace {

// Opens the content of records that are asked for in key order. A record near the last is reached
// from where the cursor stands, not by a search from the root. The stores' stamps tell when a
// commit may have changed the entries, which are then sought afresh; so does Forget.
class ContentOpener {
 public:
  explicit ContentOpener(const VirezuduManager& manager)
      : manager_(manager), entry_(manager.FormatNumber()), target_(manager.FormatNumber()) {}

  // False when the record has no content.
  bool Open(const Tumbler& position, RecordReader& reader) {
    if (!Reach(position)) return OpenRecordContent(manager_, position, reader);
    if (entry_.tumbler != position || !entry_.content) return false;
    reader.OpenNext(*manager_.Layer(BASE_LAYER), entry_.content);
    return true;
  }

  void Forget() { placed_ = false; }

 private:
  // Whether the cursor now stands on the first live entry at or after `position`, and that entry
  // is the whole record, as a base entry with no other version above it is. The entries passed
  // over are compared as they are stored, without being read, and of the one reached only what
  // leads up to the content is read.
  bool Reach(const Tumbler& position) {
    target_.tumbler = position;
    const bool placed = placed_ && Stamps() == stamps_ && entry_.tumbler < position &&
                        cursor_.Top()->StepToward(target_).has_value();
    if (placed) {
      placed_ = cursor_.Top()->Record(RecordEntry::FIELDS_THROUGH_CONTENT) != nullptr;
    } else {
      Seek(position);
    }
    return placed_ && Stamps() == stamps_ && entry_.layer == BASE_LAYER;
  }

  void Seek(const Tumbler& position) {
    stamps_ = Stamps();
    entry_.tumbler = position;
    placed_ = manager_.SeekForward(cursor_, entry_) && cursor_.Top()->Record();
  }

  std::array<uint32_t, LAYER_COUNT> Stamps() const {
    std::array<uint32_t, LAYER_COUNT> stamps{};
    for (uint16_t layer = 0; layer < LAYER_COUNT; ++layer) {
      if (const PageStore* store = manager_.Layer(layer)) stamps[layer] = store->Stamp();
    }
    return stamps;
  }

  const VirezuduManager& manager_;
  LayeredCursor cursor_;
  RecordEntry entry_;   // Where the cursor stands.
  RecordEntry target_;  // The key sought.
  std::array<uint32_t, LAYER_COUNT> stamps_{};
  bool placed_ = false;
};

template <typename Matcher>
HitSet KeepMatches(VirezuduManager& manager, HitSet& operand, const Phrase& phrase,
                   uint32_t distance) {
  Matcher matcher(phrase, distance, [&manager](uint32_t id) { return IndexingOf(manager, id); });
  const uint32_t text_item = RetryWhenDisturbed([&] { return WholeTextItemId(manager); });
  ContentScanner scanner(matcher, manager.GetLanguage(), manager.GetTextModel(), text_item,
                         manager.FormatNumber());
  scanner.ReportSingleCharacters(phrase.HasPunctuation());
  RecordReader reader(manager.Dictionary(), manager.GetLanguage());
  ContentOpener opener(manager);
  // Words in any order are left to the full scan.
  std::optional<CodedPhraseFinder> finder =
      std::is_same_v<Matcher, PhraseMatcher>
          ? CodedPhraseFinder::For(phrase, distance, text_item, manager.Dictionary(),
                                   manager.GetLanguage())
          : std::nullopt;

  HitSetWriter matches;
  for (operand.Rewind(); !operand.AtEnd() && !manager.Cancelled(); operand.Skip(1)) {
    const Tumbler position = operand.Current();
    bool again = false, holds = false;
    RetryWhenDisturbed([&] {
      holds = false;
      // The reader keeps the page of the last record for the next, which often begins there.
      // Only a commit changes the records while the scan goes on: it gives the stores a new
      // version, which the reader and the opener notice, or the record is read again from here.
      if (std::exchange(again, true)) {
        reader.Close();
        opener.Forget();
      }
      if (manager.Cancelled() || !opener.Open(position, reader)) return;
      if (finder) {
        const CodedPhraseFinder::Verdict verdict = finder->Judge(reader.Codes());
        if (verdict != CodedPhraseFinder::Verdict::UNDECIDED) {
          holds = verdict == CodedPhraseFinder::Verdict::HOLDS;
          return;
        }
        opener.Open(position, reader);
      }
      matcher.Reset();
      scanner.Scan(reader);
      holds = matcher.Satisfied();
    });
    if (holds) matches.Add(position);
  }
  return matches.Close();
}

}  // namespace

HitSet TextScanMatch(VirezuduManager& manager, HitSet operand, std::span<const PhraseNode> nodes,
                     uint32_t distance, bool ordered) {
  const Phrase phrase(nodes, manager.GetLanguage());
  if (phrase.WordCount() == 0 || operand.Empty()) return {};
  return ordered ? KeepMatches<PhraseMatcher>(manager, operand, phrase, distance)
                 : KeepMatches<ProximityMatcher>(manager, operand, phrase, distance);
}

}  // namespace kestrune::engine
