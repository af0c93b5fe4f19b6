// The matchers that bound and filter walks over the model's indexes.
//
// Each reports a match and its running index to a function that returns true to end the walk. The
// function may be left out by a caller that steps the cursor itself and needs only Compare.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/name_pattern.h"
#include "engine/manager/model/record_entries.h"
#include "engine/manager/model/resource_entries.h"
#include "engine/manager/model/security_entry.h"
#include "engine/manager/model/term_entries.h"

namespace kestrune::engine {

// Hands the entries of one class to a function. On its own it matches them all.
template <typename Entry>
class CallbackMatcher : public KeyMatcher {
 public:
  using Report = std::function<bool(Entry& entry, int32_t index)>;

  explicit CallbackMatcher(Report report) : report_(std::move(report)) {}

  bool OnMatch(IndexRecord& entry, int32_t index) final {
    return report_(static_cast<Entry&>(entry), index);
  }
  KeyMatch Compare(IndexRecord& entry) final { return Place(static_cast<Entry&>(entry)); }

 private:
  virtual KeyMatch Place(const Entry&) const { return KeyMatch::MATCH; }

  Report report_;
};

// Matches the keys of one class against a NamePattern.
template <typename Entry>
class PatternMatcher : public CallbackMatcher<Entry> {
 public:
  explicit PatternMatcher(NamePattern pattern, typename CallbackMatcher<Entry>::Report report = {})
      : CallbackMatcher<Entry>(std::move(report)), pattern_(std::move(pattern)) {}

  const NamePattern& Pattern() const { return pattern_; }

 private:
  NamePattern pattern_;
};

// The pattern's kind is the account kind.
class RightsMaskMatcher final : public PatternMatcher<SecurityEntry> {
 public:
  // Which word of an account must share a bit with the mask.
  enum class Mode { MEMBERSHIP, GROUP_BIT };

  // With MEMBERSHIP, lets every account through.
  static constexpr uint32_t EVERY_ACCOUNT = 0xFFFFFFFF;

  RightsMaskMatcher(NamePattern pattern, Mode mode, uint32_t mask, Report report)
      : PatternMatcher(std::move(pattern), std::move(report)), mode_(mode), mask_(mask) {}

 private:
  KeyMatch Place(const SecurityEntry& account) const override;

  Mode mode_;
  uint32_t mask_;
};

// The pattern's kind is the item kind.
class FieldNameMatcher final : public PatternMatcher<ItemNameEntry> {
 public:
  static constexpr uint16_t ANY_VALUE_TYPE = 0;

  FieldNameMatcher(NamePattern pattern, uint16_t value_type, Report report)
      : PatternMatcher(std::move(pattern), std::move(report)), value_type_(value_type) {}

 private:
  KeyMatch Place(const ItemNameEntry& item) const override;

  uint16_t value_type_;
};

// The pattern's kind is the resource class.
class ResourceNameMatcher final : public PatternMatcher<ResourceNameEntry> {
 public:
  using PatternMatcher::PatternMatcher;

 private:
  KeyMatch Place(const ResourceNameEntry& resource) const override;
};

// Matches the words of one item. An escaped wildcard in the term is an ordinary character.
class TermPatternMatcher final : public PatternMatcher<FieldWordEntry> {
 public:
  TermPatternMatcher(const Language& language, uint32_t item_id, std::string_view term,
                     Relation relation, Report report = {})
      : PatternMatcher(NamePattern(language, term, item_id, NamePattern::Syntax::TERM, relation),
                       std::move(report)) {}

 private:
  KeyMatch Place(const FieldWordEntry& word) const override;
};

// Levels sort by their order and not by name, so a mismatch never ends the walk.
class LevelNameMatcher final : public CallbackMatcher<LevelDefinition> {
 public:
  LevelNameMatcher(const Language& language, std::string_view pattern, Report report);

 private:
  KeyMatch Place(const LevelDefinition& level) const override;

  const Language& language_;
  std::string pattern_;
};

// Finds a record by its ID in the formats that keep no RecordIdEntry.
class RecordIdMatcher final : public CallbackMatcher<RecordEntry> {
 public:
  RecordIdMatcher(uint32_t record_id, Report report)
      : CallbackMatcher(std::move(report)), record_id_(record_id) {}

 private:
  KeyMatch Place(const RecordEntry& record) const override;

  uint32_t record_id_;
};

// Matches the values of one item, and reports them as its picture writes them. A value that reads
// like the one before it is not reported again. `item` is bound, and must outlive the matcher.
template <typename Entry>
class ValueMatcher final : public KeyMatcher {
 public:
  using Value = typename Entry::Value;
  using Report = std::function<bool(const std::string& text, int32_t index)>;

  // Matches every value.
  ValueMatcher(const ItemDefinition& item, Report report)
      : item_(item), report_(std::move(report)) {}

  // Matches the values that stand in `relation` to `target`.
  ValueMatcher(const ItemDefinition& item, Relation relation, Value target, Report report = {})
      : item_(item), relation_(relation), target_(target), report_(std::move(report)) {}

  KeyMatch Compare(IndexRecord& record) override {
    const auto& entry = static_cast<Entry&>(record);
    if (entry.item_id != item_.item_id) {
      return PlaceOf(static_cast<int32_t>(entry.item_id), static_cast<int32_t>(item_.item_id));
    }
    return target_ ? ApplyRelation(relation_, PlaceOf(entry.value, *target_)) : KeyMatch::MATCH;
  }

  bool OnMatch(IndexRecord& record, int32_t index) override {
    std::string text = item_.FormatValue(static_cast<Entry&>(record).value);
    if (text == previous_) return false;
    previous_ = std::move(text);
    return report_(*previous_, index);
  }

 private:
  const ItemDefinition& item_;
  Relation relation_ = protocol::QN_EQUAL;
  std::optional<Value> target_;
  Report report_;
  std::optional<std::string> previous_;
};

using LongValueMatcher = ValueMatcher<FieldLongEntry>;
using DoubleValueMatcher = ValueMatcher<FieldNumberEntry>;

}  // namespace kestrune::engine
