#include "engine/manager/query/coded_phrase_finder.h"

#include <algorithm>

#include "engine/manager/content/code_stream.h"
#include "engine/manager/content/content_scanner.h"
#include "engine/manager/language/language.h"
#include "engine/protocol/content_stream.h"

namespace kestrune::engine {
namespace {

constexpr uint8_t NO_BLANK = WordDictionary::MarkerBit(MARKER_NO_BLANK);
constexpr uint8_t CAPITALISED = WordDictionary::MarkerBit(MARKER_CAPITALISED);
constexpr uint8_t CAPITALS = WordDictionary::MarkerBit(MARKER_CAPITALS);

// More than this is spelled out for one place only where the text has no byte that ends words.
constexpr size_t MAX_SPELLED = 4096;

}  // namespace

std::optional<CodedPhraseFinder> CodedPhraseFinder::For(const Phrase& phrase, uint32_t distance,
                                                        uint32_t text_item,
                                                        const WordDictionary& dictionary,
                                                        const Language& language) {
  const std::optional<std::vector<std::string_view>> first = phrase.FirstWordTexts();
  const bool adjacent = distance + size_t{1} <= phrase.WordCount();
  if (!first || !adjacent || phrase.HasPunctuation() || phrase.Item() != text_item ||
      !dictionary.Model().Rule().IsNeverInWord(' ')) {
    return std::nullopt;
  }
  return CodedPhraseFinder(phrase, *first, dictionary, language);
}

// A word of the first text begins with a literal byte that lowers to its first letter, or with a
// dictionary word whose letters, in some form, begin it. A dictionary word whose letters are not
// all bound to words may hold the beginning of a word anywhere.
CodedPhraseFinder::CodedPhraseFinder(const Phrase& phrase,
                                     std::span<const std::string_view> first_texts,
                                     const WordDictionary& dictionary, const Language& language)
    : phrase_(phrase),
      dictionary_(dictionary),
      language_(language),
      table_size_(dictionary.TableSize()),
      actions_(2 * (table_size_ + 1)),
      code_notes_(size_t{UINT16_MAX} + 1),
      first_texts_(first_texts.begin(), first_texts.end()),
      word_notes_(FORM_COUNT * table_size_) {
  const protocol::WordRule& rule = dictionary.Model().Rule();
  const uint8_t* const lower = language.LowerCaseMap().data();
  std::array<bool, 256> begins{};  // By lowered byte: whether a text begins with it.
  for (const std::string_view text : first_texts) begins[static_cast<uint8_t>(text[0])] = true;
  // A code that is noted nowhere never stops: code 0, which switches the mode, and those that the
  // tables leave empty or that lie beyond them.
  code_notes_[0] = BOTH_MODES << MODE_SWITCH_SHIFT;
  const auto note_stops = [this](size_t code, bool word_mode, Action action) {
    uint8_t& note = code_notes_[code];
    if (action & STOPS) note |= ModeBit(word_mode);
    if (word_mode) return;
    if (action & STOPS && !(action & NOT_TEXT)) note |= TEXT_BYTE_STOP;
    if (action & ALWAYS_IN_WORD) note |= LITERAL_LETTER;
    if (action & ENDS_WORDS) note |= LITERAL_BREAK;
  };

  const std::span<const WordDictionary::Entry> entries = dictionary.Entries();
  for (size_t code = 1; code < LiteralCodeEnd(); ++code) {
    const WordDictionary::Entry& literal = entries[code];
    Action& action = actions_[code];
    action = literal.marker_bit;
    if (literal.length != 0) {
      const auto byte = static_cast<uint8_t>(literal.letters[0]);
      if (!protocol::IsTextByte(byte)) action |= NOT_TEXT;
      if (protocol::IsTextByte(byte) && rule.IsNeverInWord(byte)) action |= ENDS_WORDS;
      if (protocol::IsTextByte(byte) && rule.IsAlwaysInWord(byte)) action |= ALWAYS_IN_WORD;
      if (begins[lower[byte]]) action |= MAY_BEGIN;
      action |= IS_BYTE;
    }
    note_stops(code, false, action);
  }
  for (size_t code = 1; code < table_size_; ++code) {
    const WordDictionary::Entry& word = entries[table_size_ + code];
    if (!word.is_word) continue;
    const Action letters =
        (word.letters_are & WordDictionary::ALWAYS_IN_WORD ? ALWAYS_IN_WORD : 0) |
        (word.letters_are & WordDictionary::SAME_IN_EVERY_FORM ? SAME_IN_EVERY_FORM : 0);
    Action action = IS_WORD | letters;
    if (!(letters & ALWAYS_IN_WORD)) action |= MAY_BEGIN;
    // A word that lowers alike in every form is spelled only where its first letter may begin.
    if (!(letters & SAME_IN_EVERY_FORM) || begins[lower[static_cast<uint8_t>(word.letters[0])]]) {
      action |= BeginningsOf(word, letters & SAME_IN_EVERY_FORM);
    }
    actions_[table_size_ + 1 + code] = action;
    note_stops(code, true, action);
  }
}

// Whether a dictionary word, in a form that the reader writes, is the first word or may grow into
// it: MAY_BEGIN, MAY_GROW or both.
CodedPhraseFinder::Action CodedPhraseFinder::BeginningsOf(const WordDictionary::Entry& word,
                                                          bool same_in_every_form) const {
  Action beginnings = 0;
  for (const Form form : {AS_STORED, CAPITALISED, IN_CAPITALS}) {
    if (form != AS_STORED && same_in_every_form) break;
    std::array<char, TextModel::MAX_WORD_WIDTH> letters;
    const std::string_view spelled = Spell(word, form, letters);
    for (const std::string_view text : first_texts_) {
      if (text == spelled) beginnings |= MAY_BEGIN;
      if (text.size() > spelled.size() && text.starts_with(spelled)) beginnings |= MAY_GROW;
    }
  }
  return beginnings;
}

// A dictionary word's letters as the reader writes them in `form`, lowered as the scan lowers them.
std::string_view CodedPhraseFinder::Spell(
    const WordDictionary::Entry& word, Form form,
    std::array<char, TextModel::MAX_WORD_WIDTH>& letters) const {
  const uint8_t* const lower = language_.LowerCaseMap().data();
  for (size_t at = 0; at < word.length; ++at) {
    auto letter = static_cast<uint8_t>(word.letters[at]);
    if (form == IN_CAPITALS || (form == CAPITALISED && at == 0)) letter = language_.Upper(letter);
    letters[at] = static_cast<char>(lower[letter]);
  }
  return {letters.data(), word.length};
}

// As the reader lets the markers decide: capitals before a capital.
CodedPhraseFinder::Form CodedPhraseFinder::FormOf(uint8_t markers) {
  if (markers & CAPITALS) return IN_CAPITALS;
  return markers & CAPITALISED ? CAPITALISED : AS_STORED;
}

// The words of the phrase that a dictionary word in `form` can stand for, found once.
Phrase::WordSet CodedPhraseFinder::WordSetOf(Form form, uint16_t code) {
  if (actions_[table_size_ + 1 + code] & SAME_IN_EVERY_FORM) form = AS_STORED;
  WordNote& note = word_notes_[form * table_size_ + code];
  if (!(note & KNOWN)) {
    std::array<char, TextModel::MAX_WORD_WIDTH> letters;
    const WordDictionary::Entry& word = dictionary_.Entries()[table_size_ + code];
    note = static_cast<WordNote>(KNOWN | phrase_.Match(Spell(word, form, letters)));
  }
  return static_cast<Phrase::WordSet>(note & ~KNOWN);
}

// The codes are read as the walk needs them, so that a record that holds the phrase early is not
// read to its end.
CodedPhraseFinder::Verdict CodedPhraseFinder::Judge(CodeStream& codes) {
  codes_.clear();
  stream_ = &codes;
  ended_ = too_long_ = false;
  // Only the mode is followed: what stands before a place that may begin the phrase is looked at
  // when the walk comes to it.
  const uint8_t* const notes = code_notes_.data();
  uint8_t mode_bit = ModeBit(false);
  for (size_t at = 0; at < codes_.size() || ReadMore();) {
    const uint16_t* const walked = codes_.data();
    const size_t end = codes_.size();
    for (; at < end; ++at) {
      const uint8_t note = notes[walked[at]];
      // A literal byte of text begins no word where it follows letters of one.
      if (note & mode_bit && !(note & TEXT_BYTE_STOP && mode_bit == ModeBit(false) && at > 0 &&
                               notes[walked[at - 1]] & LITERAL_LETTER && InsideShortWord(at))) {
        break;
      }
      mode_bit ^= note >> MODE_SWITCH_SHIFT;
    }
    if (at == end) continue;
    const Action action = ActionOf(mode_bit == ModeBit(true), codes_[at]);
    if (action & NOT_TEXT) return Verdict::UNDECIDED;
    const Verdict verdict = JudgeCandidate(at++, action);
    if (too_long_) return Verdict::UNDECIDED;
    if (verdict != Verdict::LACKS) return verdict;
  }
  return too_long_ ? Verdict::UNDECIDED : Verdict::LACKS;
}

bool CodedPhraseFinder::ReadMore() {
  if (ended_) return false;
  if (codes_.size() > MAX_CODES) {
    too_long_ = true;
  } else if (stream_->ReadMoreCodes(codes_)) {
    return true;
  }
  ended_ = true;
  return false;
}

// LACKS when no occurrence of the phrase begins at the code `at`.
CodedPhraseFinder::Verdict CodedPhraseFinder::JudgeCandidate(size_t at, Action action) {
  if (!(action & IS_WORD)) {
    // The walk has passed over those that follow letters of the same word.
    if (SpellsNoFirstText(at)) return Verdict::LACKS;
    if (action & ALWAYS_IN_WORD) {
      if (const std::optional<Verdict> verdict = JudgeLettersByCodes(at)) return *verdict;
    }
    const std::optional<FreshStart> fresh = FreshStartAt(at, false);
    return fresh ? JudgeFrom(*fresh, at) : Verdict::UNDECIDED;
  }
  if (!(action & MAY_BEGIN) && !LettersFollow(at)) return Verdict::LACKS;
  if (action & ALWAYS_IN_WORD && NextWordIsNotSecond(at)) return Verdict::LACKS;
  // Most often the word before took the markers, and this one stands behind its blank.
  const bool behind_word =
      at > 0 && codes_[at - 1] != 0 && ActionOf(true, codes_[at - 1]) & IS_WORD;
  const std::optional<Before> before = behind_word ? Before{0, true} : BeforeCode(at, true);
  if (!before) return Verdict::UNDECIDED;
  if (before->afresh && action & ALWAYS_IN_WORD && action & MAY_BEGIN) {
    const Phrase::WordSet words = WordSetOf(FormOf(before->markers), codes_[at]);
    if (const std::optional<Verdict> verdict = JudgeByCodes({at + 1, true, true, true}, words)) {
      return *verdict;
    }
  }
  if (!(before->markers & NO_BLANK)) return JudgeFrom({at, true, before->markers}, at);
  const std::optional<FreshStart> fresh = FreshStartAt(at, true);
  return fresh ? JudgeFrom(*fresh, at) : Verdict::UNDECIDED;
}

// Whether the code after the dictionary word at `at` is a dictionary word too, which stands behind
// its blank as stored, and is not the phrase's second word. Then the phrase begins nowhere in the
// word at `at`, whatever stands before it and however that spells it.
bool CodedPhraseFinder::NextWordIsNotSecond(size_t at) {
  constexpr Phrase::WordSet SECOND = 1 << 1;
  if (phrase_.WordCount() < 2 || Ends(at + 1) || codes_[at + 1] == 0) return false;
  const Action next = ActionOf(true, codes_[at + 1]);
  return next & IS_WORD && next & ALWAYS_IN_WORD &&
         !(WordSetOf(AS_STORED, codes_[at + 1]) & SECOND);
}

// From a word that begins at `cursor` and may stand for `words` of the phrase, the words that
// follow are read by their codes while they are dictionary words behind their blanks, or literal
// letters between bytes that are never part of a word. None when the codes do not tell.
std::optional<CodedPhraseFinder::Verdict> CodedPhraseFinder::JudgeByCodes(Cursor cursor,
                                                                          Phrase::WordSet words) {
  for (size_t k = 0;; ++k) {
    const bool holds = words >> k & 1;
    if (!holds || k + 1 == phrase_.WordCount()) {
      // A word told by its code alone is whole unless letters follow it.
      if (cursor.behind_dictionary_word && LettersFollow(cursor.next - 1)) return std::nullopt;
      return holds ? Verdict::HOLDS : Verdict::LACKS;
    }
    switch (NextWord(cursor, words)) {
      case Step::WORD: break;
      case Step::END: return Verdict::LACKS;
      case Step::UNDECIDED: return std::nullopt;
    }
  }
}

// From literal letters that begin a word of their own: first, or behind a byte that is never part
// of a word, with no markers held for a dictionary word after them. None when the codes do not
// tell.
std::optional<CodedPhraseFinder::Verdict> CodedPhraseFinder::JudgeLettersByCodes(size_t at) {
  if (at > 0 && (codes_[at - 1] == 0 || !(ActionOf(false, codes_[at - 1]) & ENDS_WORDS))) {
    return std::nullopt;
  }
  const std::optional<Before> before = BeforeCode(at, false);
  if (!before || before->markers != 0) return std::nullopt;
  Cursor cursor{at, false, false, false};
  Phrase::WordSet words = 0;
  if (NextWord(cursor, words) != Step::WORD) return std::nullopt;
  return JudgeByCodes(cursor, words);
}

// Reads the next word at `cursor` by its codes, and gives the words of the phrase that it can stand
// for. Of a word whose first letter begins none of them, the rest is not read, and the cursor is
// left inside it.
CodedPhraseFinder::Step CodedPhraseFinder::NextWord(Cursor& cursor, Phrase::WordSet& words) {
  const uint8_t* const lower = language_.LowerCaseMap().data();
  std::array<char, MAX_JUDGED_WORD> spelled;
  size_t length = 0;
  uint8_t markers = 0;
  const auto literal_word = [&] {
    words = phrase_.Match({spelled.data(), length});
    cursor.behind_letters = true;
    cursor.behind_dictionary_word = false;
    return Step::WORD;
  };
  const auto none_of_the_phrase = [&] {
    words = 0;
    cursor.behind_dictionary_word = false;
    return Step::WORD;
  };
  for (;; ++cursor.next) {
    if (Ends(cursor.next)) return length != 0 ? literal_word() : Step::END;
    const uint16_t code = codes_[cursor.next];
    if (code == 0) {
      cursor.word_mode = !cursor.word_mode;
      continue;
    }
    const Action action = ActionOf(cursor.word_mode, code);
    if (cursor.word_mode) {
      if (!(action & IS_WORD && action & ALWAYS_IN_WORD)) return Step::UNDECIDED;
      if (markers & NO_BLANK && (length != 0 || cursor.behind_letters)) return Step::UNDECIDED;
      if (length != 0) return literal_word();
      words = WordSetOf(FormOf(markers), code);
      ++cursor.next;
      cursor.behind_letters = cursor.behind_dictionary_word = true;
      return Step::WORD;
    }
    if (action & ENDS_WORDS || (DependsOnNeighbours(action) && PartsWords(cursor.next))) {
      if (length != 0) return literal_word();
      cursor.behind_letters = false;
    } else if (action & MARKER_BITS) {
      if (length != 0) return MarkersEndLetters(cursor.next) ? literal_word() : Step::UNDECIDED;
      markers |= action & MARKER_BITS;
    } else {
      // A letter behind a dictionary word or behind markers, or a byte whose place in a word
      // depends on its neighbours, is left to the spelling.
      if (!(action & ALWAYS_IN_WORD) || cursor.behind_letters || markers != 0) {
        return Step::UNDECIDED;
      }
      if (length == MAX_JUDGED_WORD) return Step::UNDECIDED;
      const auto letter =
          static_cast<char>(lower[static_cast<uint8_t>(dictionary_.Entries()[code].letters[0])]);
      // The word begins here, so that however it goes on, its first letter may tell that it is
      // none of the phrase's.
      if (length == 0 && !phrase_.MayStartWith(letter)) return none_of_the_phrase();
      spelled[length++] = letter;
    }
  }
}

// Whether what follows the dictionary word at `word` may be letters that join it. Another word
// stands behind a blank, unless markers say otherwise; so does a byte that is never part of a word.
bool CodedPhraseFinder::LettersFollow(size_t word) {
  if (Ends(word + 1)) return false;
  if (codes_[word + 1] != 0) return !(ActionOf(true, codes_[word + 1]) & IS_WORD);
  return !MarkersEndLetters(word + 2);
}

// Whether the literal letter at `at`, which follows another, follows one of the same word, which
// the full scan does not cut there: the letters before it go back to a byte that ends words, or to
// the start, and are fewer than the longest word that the scan takes.
bool CodedPhraseFinder::InsideShortWord(size_t at) const {
  size_t letters = 1;
  for (size_t k = at - 1; k-- > 0;) {
    const uint8_t note = code_notes_[codes_[k]];
    if (note & LITERAL_BREAK) break;
    if (!(note & LITERAL_LETTER) || ++letters == ContentScanner::MAX_WORD) return false;
  }
  return true;
}

// Whether the literal byte at `at`, which belongs to words by its neighbours, belongs to none
// because of what follows it: a byte, a blank before a dictionary word, or the end. Markers between
// are not spelled.
bool CodedPhraseFinder::PartsWords(size_t at) {
  const protocol::WordRule& rule = dictionary_.Model().Rule();
  const auto byte = static_cast<uint8_t>(dictionary_.Entries()[codes_[at]].letters[0]);
  uint8_t markers = 0;
  size_t next = at + 1;
  for (; !Ends(next) && codes_[next] != 0; ++next) {
    const Action action = ActionOf(false, codes_[next]);
    if (action & NOT_TEXT) return false;
    if (action & IS_BYTE) {
      const auto following = static_cast<uint8_t>(dictionary_.Entries()[codes_[next]].letters[0]);
      return rule.IsNeverInWordBefore(byte, following);
    }
    if (!(action & MARKER_BITS)) return false;
    markers |= action & MARKER_BITS;
  }
  if (Ends(next)) return rule.IsNeverInWordBefore(byte, 0);
  const bool word_follows =
      !Ends(next + 1) && codes_[next + 1] != 0 && ActionOf(true, codes_[next + 1]) & IS_WORD;
  return word_follows && !(markers & NO_BLANK) && rule.IsNeverInWordBefore(byte, ' ');
}

// Whether letters end at the literal markers from `at` on. The reader holds markers for the next
// dictionary word, so letters that follow them join those before; a dictionary word stands behind
// its blank unless the markers say otherwise, and so does a byte that parts words there.
bool CodedPhraseFinder::MarkersEndLetters(size_t at) {
  uint8_t markers = 0;
  for (; !Ends(at); ++at) {
    if (codes_[at] == 0) return !(markers & NO_BLANK);
    const Action action = ActionOf(false, codes_[at]);
    if (action & ENDS_WORDS || (DependsOnNeighbours(action) && PartsWords(at))) return true;
    if (!(action & MARKER_BITS)) return false;
    markers |= action & MARKER_BITS;
  }
  return true;
}

// Whether the literal letters from `at` on part from every text of the first word, or end before
// it does, while each of them is sure to belong to the word.
bool CodedPhraseFinder::SpellsNoFirstText(size_t at) {
  const uint8_t* const lower = language_.LowerCaseMap().data();
  for (const std::string& text : first_texts_) {
    bool parts = false;
    for (size_t k = 0; k < text.size() && !parts; ++k) {
      const bool ends = Ends(at + k);
      const Action action = ends ? ENDS_WORDS : ActionOf(false, codes_[at + k]);
      if (!ends && codes_[at + k] == 0) return false;
      if (action & ENDS_WORDS) {
        parts = true;
      } else if (!(action & ALWAYS_IN_WORD)) {
        return false;
      } else {
        const auto byte = static_cast<uint8_t>(dictionary_.Entries()[codes_[at + k]].letters[0]);
        parts = lower[byte] != static_cast<uint8_t>(text[k]);
      }
    }
    // All its letters agree: then the word must end where the text does.
    const size_t end = at + text.size();
    if (!parts && !Ends(end) && codes_[end] != 0) {
      parts = ActionOf(false, codes_[end]) & ALWAYS_IN_WORD;
    }
    if (!parts) return false;
  }
  return true;
}

// What stands before the code `at`, in the mode `word_mode`, back to the dictionary word before
// it. None when that lies too far back.
std::optional<CodedPhraseFinder::Before> CodedPhraseFinder::BeforeCode(size_t at,
                                                                       bool word_mode) const {
  const size_t limit = at - std::min(at, MAX_WALK_BACK);
  uint8_t markers = 0;
  bool behind_break = true;  // Whether the nearest text before it ends words.
  // The nearest byte tells whether it stands behind a break; markers are gathered back to the word.
  size_t k = at;
  while (k > limit) {
    word_mode ^= codes_[--k] == 0;
    const Action action = ActionOf(word_mode, codes_[k]);
    if (action & IS_WORD) return Before{markers, !(markers & NO_BLANK)};
    markers |= action & MARKER_BITS;
    if (action & IS_BYTE) {
      behind_break = (action & ENDS_WORDS) != 0;
      break;
    }
  }
  while (k > limit) {
    word_mode ^= codes_[--k] == 0;
    const Action action = ActionOf(word_mode, codes_[k]);
    if (action & IS_WORD) return Before{markers, !(markers & NO_BLANK) || behind_break};
    markers |= action & MARKER_BITS;
  }
  if (at >= MAX_WALK_BACK) return std::nullopt;
  return Before{markers, !(markers & NO_BLANK) || behind_break};
}

// The nearest place at or before the code `at`, in the mode `word_mode`, from which the full scan
// parts the text as if nothing stood before: behind a byte that is never part of a word, or at a
// dictionary word that stands behind its blank.
std::optional<CodedPhraseFinder::FreshStart> CodedPhraseFinder::FreshStartAt(size_t at,
                                                                             bool word_mode) const {
  for (size_t k = at + 1, steps = 0; k-- > 0;) {
    if (k < at) word_mode ^= codes_[k] == 0;
    const Action action = ActionOf(word_mode, codes_[k]);
    if (action & ENDS_WORDS && k < at) {
      const std::optional<Before> before = BeforeCode(k + 1, word_mode);
      if (!before) return std::nullopt;
      return FreshStart{k + 1, word_mode, before->markers};
    }
    if (action & IS_WORD) {
      const std::optional<Before> before = BeforeCode(k, word_mode);
      if (!before) return std::nullopt;
      if (before->afresh) return FreshStart{k, word_mode, before->markers};
    }
    if (++steps == MAX_WALK_BACK) return std::nullopt;
  }
  return FreshStart{};
}

// Spells the codes out from `start` as the reader would, and parts the text as the full scan
// would, until a word after those of `candidate` begins with no part of the phrase still open.
CodedPhraseFinder::Verdict CodedPhraseFinder::JudgeFrom(const FreshStart& start, size_t candidate) {
  const protocol::WordRule& rule = dictionary_.Model().Rule();
  const std::span<const WordDictionary::Entry> entries = dictionary_.Entries();
  text_.clear();
  size_t next = start.code;
  bool word_mode = start.word_mode;
  uint8_t markers = start.markers;
  size_t candidate_end = SIZE_MAX;
  std::optional<size_t> last_break;  // The last byte spelled that is never part of a word.

  const auto append = [&](uint8_t byte) {
    if (rule.IsNeverInWord(byte)) last_break = text_.size();
    text_.push_back(byte);
  };
  // False at the end of the record.
  const auto spell_next = [&] {
    if (next == candidate + 1) candidate_end = text_.size();
    if (Ends(next)) return false;
    const uint16_t code = codes_[next++];
    if (code == 0) {
      word_mode = !word_mode;
      return true;
    }
    if (code >= table_size_) return true;
    const WordDictionary::Entry& entry = entries[word_mode * table_size_ + code];
    if (!entry.is_word) {
      markers |= entry.marker_bit;
      if (entry.length != 0) append(static_cast<uint8_t>(entry.letters[0]));
      return true;
    }
    if (!(markers & NO_BLANK)) append(' ');
    for (size_t at = 0; at < entry.length; ++at) {
      const auto letter = static_cast<uint8_t>(entry.letters[at]);
      const bool upper = markers & CAPITALS || (markers & CAPITALISED && at == 0);
      append(upper ? language_.Upper(letter) : letter);
    }
    markers = 0;
    return true;
  };

  const uint8_t* const lower = language_.LowerCaseMap().data();
  const Phrase::WordSet whole = static_cast<Phrase::WordSet>(1 << (phrase_.WordCount() - 1));
  Phrase::WordSet open = 0;  // Bit k: the words so far end the phrase's words 0 to k.
  std::array<char, MAX_JUDGED_WORD> word;
  bool ended = false;
  for (size_t at = 0;;) {
    // A word is whole once a byte that ends words stands behind its start, or the record ends.
    while (!ended && (!last_break || *last_break < at) && text_.size() - at <= MAX_JUDGED_WORD) {
      if (!Ends(next) && ActionOf(word_mode, codes_[next]) & NOT_TEXT) {
        return Verdict::UNDECIDED;
      }
      ended = !spell_next();
    }
    if (at == text_.size()) return Verdict::LACKS;
    if (text_.size() > MAX_SPELLED) return Verdict::UNDECIDED;
    if (at >= candidate_end && open == 0) return Verdict::LACKS;
    const size_t length = rule.WordLength(ByteView(text_).subspan(at));
    if (length >= MAX_JUDGED_WORD) return Verdict::UNDECIDED;
    if (length == 0) {
      ++at;
      continue;
    }
    for (size_t i = 0; i < length; ++i) word[i] = static_cast<char>(lower[text_[at + i]]);
    open = static_cast<Phrase::WordSet>(((open << 1) | 1) & phrase_.Match({word.data(), length}));
    if (open & whole) return Verdict::HOLDS;
    at += length;
  }
}

}  // namespace kestrune::engine
