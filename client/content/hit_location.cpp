#include "client/content/hit_location.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "client/content/word_walk.h"
#include "platform/system/ascii.h"

namespace kestrune::client {

using namespace protocol;
namespace {

struct Range {
  uint32_t begin, end;
};

// Finds the single terms, the values and the whole ranges of all scopes in one walk.
class TermFinder : public WordListener {
 public:
  TermFinder(Catalog& catalog, const HitTermLists& scopes, std::vector<Range>& hits)
      : catalog_(catalog), scopes_(scopes), hits_(hits), text_(ScopeOf(catalog.BuiltIn().text)) {}

  void OnWord(std::string_view word, uint32_t begin, uint32_t end) {
    const auto accepts = [word](const HitScope* scope) {
      return scope && scope->is_text && scope->AcceptsWord(word);
    };
    if (accepts(text_) || std::ranges::any_of(open_, accepts)) hits_.push_back({begin, end});
  }

  void OnText(ByteView text) {
    if (value_) value_->text += AsText(text).substr(0, MAX_KEPT_TEXT - value_->text.size());
  }

  void OnUnit(const Unit& unit, uint32_t position) {
    if (unit.lead == TOKEN_END_OF_CONTENT) {
      if (value_) EndValue(position);
      open_.clear();
      FollowWholeRange(position);
    } else if (unit.lead == TAG_ITEM_RANGE && !catalog_.BuiltIn().IsName(unit.item)) {
      const HitScope* scope = ScopeOf(unit.item);
      if (scope && unit.sub == RANGE_BEGIN) Begin(*scope, position);
      if (scope && unit.sub == RANGE_END) End(*scope, position);
    }
  }

 private:
  static constexpr size_t MAX_OPEN_SCOPES = 127;  // Besides that of the text.

  // The text of a typed item, while it is being collected.
  struct Value {
    const HitScope* scope;
    uint32_t begin;
    std::string text;
  };

  const HitScope* ScopeOf(uint32_t item) const {
    const auto scope = std::ranges::find(scopes_, item, &HitScope::item);
    return scope == scopes_.end() ? nullptr : &*scope;
  }

  void Begin(const HitScope& scope, uint32_t position) {
    if (!scope.is_text && !value_) {
      value_ = {&scope, position, ""};
    } else if (open_.size() < MAX_OPEN_SCOPES) {
      open_.push_back(&scope);
      FollowWholeRange(position);
    }
  }

  void End(const HitScope& scope, uint32_t position) {
    if (value_ && value_->scope == &scope) return EndValue(position);
    const auto entry = std::ranges::find(open_, &scope);
    if (entry != open_.end()) open_.erase(entry);
    FollowWholeRange(position);
  }

  void EndValue(uint32_t position) {
    if (IsHit(*value_->scope, value_->text)) hits_.push_back({value_->begin, position});
    value_.reset();
  }

  // The index holds the value that the engine reads from the text without its blanks, whatever
  // that text is, and nothing for a text of blanks.
  bool IsHit(const HitScope& scope, const std::string& text) const {
    if (scope.all) return true;
    const std::string_view value_text = Trim(text);
    if (value_text.empty()) return false;
    const std::optional<double> value = catalog_.ParseValue(scope.item, std::string(value_text));
    return value && scope.AcceptsValue(*value);
  }

  // A hit lasts for as long as any item is open that is wanted whole.
  void FollowWholeRange(uint32_t position) {
    const bool wanted = std::ranges::any_of(open_, &HitScope::all);
    if (wanted == in_whole_range_) return;
    in_whole_range_ = wanted;
    if (wanted) {
      whole_range_begin_ = position;
    } else {
      hits_.push_back({whole_range_begin_, position});
    }
  }

  Catalog& catalog_;
  const HitTermLists& scopes_;
  std::vector<Range>& hits_;
  const HitScope* text_;
  std::vector<const HitScope*> open_;
  std::optional<Value> value_;
  bool in_whole_range_ = false;
  uint32_t whole_range_begin_ = 0;
};

// Finds one phrase. The walk notes where the phrase's words occur, and those are then chained.
class PhraseFinder : public WordListener {
 public:
  PhraseFinder(const HitPhrase& phrase, uint32_t item, bool is_whole_text)
      : phrase_(phrase), item_(item), is_whole_text_(is_whole_text) {}

  void OnWord(std::string_view word, uint32_t begin, uint32_t end) {
    Note(word, {begin, end}, ++Current().word_count);
  }

  void OnCharacter(char character, uint32_t position) {
    if (character == ' ') return;
    Note({&character, 1}, {position, position + 1}, Current().word_count + 1);
  }

  void OnUnit(const Unit& unit, uint32_t /*position*/) {
    if (unit.OpensGroup()) ++group_depth_;
    if (unit.lead == TOKEN_GROUP_END && group_depth_ > 0) --group_depth_;
    if (unit.lead != TAG_ITEM_RANGE || unit.item != item_ || !unit.name.empty()) return;
    if (unit.sub <= RANGE_END) in_item_ = unit.sub == RANGE_BEGIN;
  }

  void AddHits(std::vector<Range>& hits) const {
    Chain(in_text_.found, hits);
    Chain(in_groups_.found, hits);
  }

 private:
  struct Occurrence {
    Range range;
    uint64_t words;  // A bit for each word of the phrase that it equals.
    // For a word, both are its number. Punctuation lies between two numbers.
    int64_t words_so_far, next_word;
  };

  // As in the index, a note or popup does not come between the words on its two sides.
  struct Sequence {
    int64_t word_count = 0;
    std::vector<Occurrence> found;
  };

  Sequence& Current() { return group_depth_ == 0 ? in_text_ : in_groups_; }

  // From each occurrence of the first word, takes the nearest occurrence of each further one.
  // Those only move forward as the start does, so no word's search ever goes back.
  void Chain(const std::vector<Occurrence>& found, std::vector<Range>& hits) const {
    const size_t length = phrase_.words.size();
    size_t chain[HitPhrase::MAX_WORDS] = {};
    while (true) {
      for (size_t word = 0; word < length; ++word) {
        size_t& at = chain[word];
        if (word > 0) at = std::max(at, chain[word - 1] + 1);
        while (at < found.size() && !(found[at].words >> word & 1)) ++at;
        if (at == found.size()) return;
      }
      const size_t last = chain[length - 1];
      if (found[last].words_so_far - found[chain[0]].next_word > phrase_.distance) {
        ++chain[0];
        continue;
      }
      for (size_t word = 0; word < length; ++word) hits.push_back(found[chain[word]].range);
      chain[0] = last + 1;
    }
  }

  void Note(std::string_view text, Range range, int64_t next_word) {
    if (!is_whole_text_ && !in_item_) return;
    uint64_t words = 0;
    for (size_t word = 0; word < phrase_.words.size(); ++word) {
      if (phrase_.words[word] == text) words |= uint64_t{1} << word;
    }
    if (words != 0) Current().found.push_back({range, words, Current().word_count, next_word});
  }

  const HitPhrase& phrase_;
  const uint32_t item_;
  const bool is_whole_text_;
  bool in_item_ = false;
  size_t group_depth_ = 0;
  Sequence in_text_, in_groups_;
};

RangeList Unite(std::vector<Range>& ranges) {
  std::ranges::sort(ranges, {}, &Range::begin);
  RangeList united;
  united.reserve(2 * ranges.size());
  for (const auto& [begin, end] : ranges) {
    if (!united.empty() && begin <= united.back()) {
      united.back() = std::max(united.back(), end);
    } else {
      united.insert(united.end(), {begin, end});
    }
  }
  return united;
}

}  // namespace

RangeList LocateHits(Catalog& catalog, ByteView content, const HitTermLists& terms) {
  std::vector<Range> hits;
  const auto has_terms = [](const HitScope& scope) { return scope.all || !scope.terms.empty(); };
  if (std::ranges::any_of(terms, has_terms)) {
    TermFinder finder(catalog, terms, hits);
    WordWalk(catalog, content, finder).Run();
  }
  for (const HitScope& scope : terms) {
    for (const HitPhrase& phrase : scope.phrases) {
      PhraseFinder finder(phrase, scope.item, scope.item == catalog.BuiltIn().text);
      WordWalk(catalog, content, finder).Run();
      finder.AddHits(hits);
    }
  }
  return Unite(hits);
}

}  // namespace kestrune::client
