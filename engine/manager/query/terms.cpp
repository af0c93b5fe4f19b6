// Lookups in the term index for the operands of queries, and the enumeration of terms.
#include "engine/manager/query/terms.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/manager/model/key_matchers.h"
#include "engine/manager/objects/fields.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

// An equality names a single key, so callers can read one entry instead of scanning.
bool IsEquality(QueryNodeType comparison) {
  return comparison == QN_WORD || comparison == QN_EQUAL;
}

// For these comparisons, matching terms can sort before the operand, so a scan has to start at the
// first key of the item.
bool ReachesBelowOperand(QueryNodeType comparison) {
  return comparison == QN_LESS || comparison == QN_LESS_EQUAL || comparison == QN_NOT_EQUAL;
}

// The values between which all of an item's values lie.
template <typename Value>
constexpr Value FirstValue() {
  using Limits = std::numeric_limits<Value>;
  // For a double, lowest() is only the smallest finite value, and negative infinity sorts before
  // it.
  return Limits::has_infinity ? -Limits::infinity() : Limits::lowest();
}

template <typename Value>
constexpr Value LastValue() {
  return std::numeric_limits<Value>::max();
}

// An empty text is 0.
template <typename Value>
Value ParseValue(const ItemDefinition& item, std::string_view text) {
  if (text.empty()) return 0;
  if constexpr (std::is_same_v<Value, double>) {
    return item.ParseNumberValue(text);
  } else {
    return item.ParseInt32Value(text);
  }
}

// The union of the hits of the terms that match, from the key of `term` on.
template <typename Entry>
HitSet ScanTerms(VirezuduManager& manager, Entry term, KeyMatcher& matcher) {
  // The scan walks the entries of the index, so hits that are still pending have to be written out
  // before it starts.
  manager.Pending().Write();
  std::vector<HitSet> hits;
  manager.ForEachEntry(term, [&] {
    // ForEachEntry loads each entry into `term`, which is why the lambda takes no argument. SKIP
    // passes over one entry, while PAST ends the scan because no later key can match.
    const KeyMatch match = matcher.Compare(term);
    if (match == KeyMatch::MATCH) hits.push_back(manager.ReadEntryHits(term));
    // Cancelling ends the walk without a throw here, and the hits gathered so far are still
    // united.
    return match != KeyMatch::PAST && !manager.Cancelled();
  });
  return UnionHitSets(std::move(hits));
}

template <typename Entry>
HitSet FindValueHits(VirezuduManager& manager, const ItemDefinition& item, std::string_view text,
                     QueryNodeType comparison) {
  using Value = typename Entry::Value;
  const Value operand = ParseValue<Value>(item, text);
  if (IsEquality(comparison)) return manager.ReadEntryHits(Entry(item.item_id, operand));

  ValueMatcher<Entry> matcher(item, comparison, operand);
  // With operand 10, QN_LESS starts at the lowest value. A comparison that does not reach below
  // the operand starts at 10 and spares reading the smaller keys.
  const Value first = ReachesBelowOperand(comparison) ? FirstValue<Value>() : operand;
  return ScanTerms(manager, Entry(item.item_id, first), matcher);
}

// Hides the terms whose last hits an upper layer has removed. Their entries stay until the removal
// reaches the bottom layer.
template <typename Entry>
class TermsWithHits final : public KeyMatcher {
 public:
  TermsWithHits(VirezuduManager& manager, KeyMatcher& terms) : manager_(manager), terms_(terms) {}

  bool OnMatch(IndexRecord& entry, int32_t index) override {
    // When the callback ends the enumeration no further entry is read, so the write below is not
    // needed.
    if (terms_.OnMatch(entry, index)) return true;
    manager_.Pending().Write();  // The callback may have changed a record.
    return false;
  }

  KeyMatch Compare(IndexRecord& entry) override {
    const KeyMatch match = terms_.Compare(entry);
    const Entry& term = static_cast<Entry&>(entry);
    // An entry that has added hits of its own counts at once. Only the others cost a read of their
    // hits, and an empty result gives SKIP, not PAST, so that the enumeration goes on to the next
    // term.
    if (match != KeyMatch::MATCH || term.hits.added) return match;
    return manager_.ReadEntryHits(term).Empty() ? KeyMatch::SKIP : KeyMatch::MATCH;
  }

 private:
  VirezuduManager& manager_;
  KeyMatcher& terms_;
};

template <typename Entry>
void EnumerateTerms(VirezuduManager& manager, Entry start, KeyMatcher& terms,
                    EnumTermsBlock& block) {
  manager.Pending().Write();
  TermsWithHits<Entry> matcher(manager, terms);
  // The step count goes both ways: the request's number goes in, and what Enumerate answers
  // replaces it.
  block.steps = manager.Enumerate(start, matcher, block.steps, block.forward != 0);
}

// True ends the enumeration.
bool ReportTerm(const EnumTermsBlock& block, const std::string& term, int32_t index) {
  // Without a callback the first match ends the enumeration. The text may be a temporary of the
  // caller, so a callback must copy what it wants to keep after it returns.
  return !block.callback ||
         block.callback(term.c_str(), static_cast<uint16_t>(index), block.user_value) != 0;
}

void EnumerateWords(VirezuduManager& manager, EnumTermsBlock& block) {
  const Language& language = manager.GetLanguage();
  TermPatternMatcher matcher(language, block.item_id, TextArgument(block.pattern), QN_EQUAL,
                             [&](FieldWordEntry& word, int32_t index) {
                               return ReportTerm(block, language.WordOfKey(word.value), index);
                             });
  // The start key comes from the matcher's own pattern, so the matcher has to be built before the
  // entry.
  EnumerateTerms(manager, FieldWordEntry(block.item_id, matcher.Pattern().StartKey(block.start)),
                 matcher, block);
}

template <typename Entry>
void EnumerateValues(VirezuduManager& manager, const ItemDefinition& item, EnumTermsBlock& block) {
  using Value = typename Entry::Value;
  Value start = FirstValue<Value>();
  // The marker for the end is compared before the start is read as text. An absent or empty start
  // keeps the first value: ParseValue would turn it into 0, and a forward enumeration would then
  // miss the negative values.
  if (block.start == START_AT_END) {
    start = LastValue<Value>();
  } else if (!TextArgument(block.start).empty()) {
    start = ParseValue<Value>(item, block.start);
  }
  ValueMatcher<Entry> matcher(
      item, [&](const std::string& text, int32_t index) { return ReportTerm(block, text, index); });
  EnumerateTerms(manager, Entry(item.item_id, start), matcher, block);
}

}  // namespace

// The terms are separated by null characters, and an empty term or the end of the view closes the
// list. "red\0blue\0\0" gives "red" and "blue".
HitSet FindTermListHits(VirezuduManager& manager, uint32_t item_id, std::string_view terms) {
  std::vector<std::string_view> list;
  while (!terms.empty() && terms.front() != '\0') {
    list.push_back(terms.substr(0, terms.find('\0')));
    // The last term may lack its null character. For a remaining "blue" the size plus 1 is 5,
    // which is cut to the 4 characters that are left.
    terms.remove_prefix(std::min(list.back().size() + 1, terms.size()));
  }
  // A star on its own asks for the hits of the whole item, whatever its value type. Among other
  // terms it is looked up like any of them.
  if (list.size() == 1 && list.front() == "*") return GetItemHits(manager, item_id);

  std::vector<HitSet> hits;
  for (const std::string_view term : list)
    hits.push_back(FindFieldTermHits(manager, item_id, term, QN_EQUAL));
  return UnionHitSets(std::move(hits));
}

HitSet FindFieldTermHits(VirezuduManager& manager, uint32_t item_id, std::string_view text,
                         QueryNodeType comparison) {
  ItemDefinition item(manager.GetLanguage());
  // An unknown item finds nothing instead of throwing, unlike in feEnumFieldTerms.
  if (!FindItemById(manager, item_id, item)) return {};
  // The value type decides which kind of entry holds the item's terms. A type that is neither
  // text, number nor an int32 value has none to look up and gives an empty set.
  if (item.value_type == VALUE_TEXT) return FindTextTermHits(manager, item_id, text, comparison);
  if (item.value_type == VALUE_NUMBER) return FindNumberTermHits(manager, item, text, comparison);
  return item.HasInt32Values() ? FindLongTermHits(manager, item, text, comparison) : HitSet();
}

HitSet FindTextTermHits(VirezuduManager& manager, uint32_t item_id, std::string_view text,
                        QueryNodeType comparison) {
  TermPatternMatcher matcher(manager.GetLanguage(), item_id, text, comparison);
  const NamePattern& pattern = matcher.Pattern();
  // The scan starts at the pattern's prefix, or at the item's first word when words below the
  // operand can match too.
  FieldWordEntry word(item_id, ReachesBelowOperand(comparison) ? "" : pattern.PrefixKey());
  // Only an equality without a wildcard names one entry. Any other operand may match several words
  // and needs the scan.
  if (IsEquality(comparison) && !pattern.HasWildcard())
    return manager.ReadEntryHits(std::move(word));
  return ScanTerms(manager, std::move(word), matcher);
}

HitSet FindLongTermHits(VirezuduManager& manager, const ItemDefinition& item, std::string_view text,
                        QueryNodeType comparison) {
  return FindValueHits<FieldLongEntry>(manager, item, text, comparison);
}

HitSet FindNumberTermHits(VirezuduManager& manager, const ItemDefinition& item,
                          std::string_view text, QueryNodeType comparison) {
  return FindValueHits<FieldNumberEntry>(manager, item, text, comparison);
}

// A heading is indexed as one word, with the ID of its level in place of an item's.
HitSet FindTermUnitHits(VirezuduManager& manager, uint32_t level_id, std::string_view text,
                        QueryNodeType comparison) {
  // Two steps: the text picks out the matching headings, then the level turns them into the ranges
  // of the units they open, and the hits of the whole text are cut down to those ranges. Without a
  // matching heading the ranges are never worked out.
  const HitSet headings = FindTextTermHits(manager, level_id, text, comparison);
  if (headings.Empty()) return {};
  return HitSet::RestrictToRanges(GetWholeTextHits(manager),
                                  manager.Levels().GetTermUnitRanges(level_id, headings));
}

void feEnumFieldTerms(VirezuduManager& manager, EnumTermsBlock& block) {
  ItemDefinition item(manager.GetLanguage());
  // The definition is needed to choose the kind of entry. An item whose type has no terms is
  // accepted, but then no callback is made and the block's step count stays as it was.
  if (!FindItemById(manager, block.item_id, item)) Throw(IMPOSSIBLE_ARGUMENT);
  if (item.value_type == VALUE_TEXT) {
    EnumerateWords(manager, block);
  } else if (item.value_type == VALUE_NUMBER) {
    EnumerateValues<FieldNumberEntry>(manager, item, block);
  } else if (item.HasInt32Values()) {
    EnumerateValues<FieldLongEntry>(manager, item, block);
  }
}

void feEnumWordTerms(VirezuduManager& manager, EnumTermsBlock& block) {
  // No definition is looked up, so the ID need not be an item's: a level's ID reaches the
  // headings, which are indexed as words too. An ID of 0 does nothing and is no error.
  if (block.item_id != 0) EnumerateWords(manager, block);
}

}  // namespace kestrune::engine
