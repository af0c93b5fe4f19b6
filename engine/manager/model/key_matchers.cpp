#include "engine/manager/model/key_matchers.h"

#include "engine/protocol/wildcard.h"

namespace kestrune::engine {
namespace {

// A filter turns down matches only: an entry outside the range still ends the walk.
KeyMatch Filtered(KeyMatch place, bool wanted) {
  return place == KeyMatch::MATCH && !wanted ? KeyMatch::SKIP : place;
}

KeyMatch MatchOrSkip(bool wanted) { return Filtered(KeyMatch::MATCH, wanted); }

}  // namespace

KeyMatch RightsMaskMatcher::Place(const SecurityEntry& account) const {
  const bool wanted = mode_ == Mode::GROUP_BIT
                          ? (account.group_bit & mask_) != 0
                          : mask_ == EVERY_ACCOUNT || (account.membership & mask_) != 0;
  return Filtered(Pattern().Compare(account.kind, account.name.key), wanted);
}

KeyMatch FieldNameMatcher::Place(const ItemNameEntry& item) const {
  return Filtered(Pattern().Compare(item.kind, item.name.key),
                  value_type_ == ANY_VALUE_TYPE || item.value_type == value_type_);
}

KeyMatch ResourceNameMatcher::Place(const ResourceNameEntry& resource) const {
  return Pattern().Compare(resource.resource_class, resource.name.key);
}

KeyMatch TermPatternMatcher::Place(const FieldWordEntry& word) const {
  return Pattern().Compare(word.item_id, word.value);
}

LevelNameMatcher::LevelNameMatcher(const Language& language, std::string_view pattern,
                                   Report report)
    : CallbackMatcher(std::move(report)),
      language_(language),
      pattern_(language.ToLower(pattern)) {}

KeyMatch LevelNameMatcher::Place(const LevelDefinition& level) const {
  return MatchOrSkip(protocol::MatchWildcardFolded(pattern_, language_.ToLower(level.name)) == 0);
}

KeyMatch RecordIdMatcher::Place(const RecordEntry& record) const {
  return MatchOrSkip(record.record_id == record_id_);
}

}  // namespace kestrune::engine
