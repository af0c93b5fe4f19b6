// Seeks a phrase in the stored codes of a record without expanding all of them into text. The codes
// are walked once to find where the phrase's first word can begin; only there is the text spelled
// out and parted into words, from the nearest place where the full scan would start a word afresh.
// Whatever the walk cannot judge as the full scan would is left to it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/content/code_stream.h"
#include "engine/manager/language/word_dictionary.h"
#include "engine/manager/query/phrase.h"

namespace kestrune::engine {

class Language;

class CodedPhraseFinder {
 public:
  enum class Verdict { HOLDS, LACKS, UNDECIDED };

  // A finder for the words of `phrase` in this order and next to each other, in the item that
  // covers every record; none when the phrase is not of that kind. Everything passed must outlive
  // it.
  static std::optional<CodedPhraseFinder> For(const Phrase& phrase, uint32_t distance,
                                              uint32_t text_item, const WordDictionary& dictionary,
                                              const Language& language);

  // Reads what `codes` has left of a record. UNDECIDED when the record holds anything but text,
  // a word too long to be judged here, or more codes than are held at once: the full scan, which
  // reads as it goes, must read it.
  Verdict Judge(CodeStream& codes);

 private:
  // What a code, in the mode where it stands, means to the walk: the markers that it sets, and
  using Action = uint16_t;
  static constexpr Action MARKER_BITS = 0x07;
  // a dictionary word, which takes the markers and stands behind a blank unless they say otherwise;
  static constexpr Action IS_WORD = 0x08;
  // a byte that is never part of a word, so that the next byte begins afresh;
  static constexpr Action ENDS_WORDS = 0x10;
  // the first letters of a word that the first term can be, or of one that may grow into it when
  // letters follow without a blank;
  static constexpr Action MAY_BEGIN = 0x20;
  static constexpr Action MAY_GROW = 0x40;
  // a token, a tagged item or the heading's toggle;
  static constexpr Action NOT_TEXT = 0x80;
  // a byte that is always part of a word, or a dictionary word of such letters alone;
  static constexpr Action ALWAYS_IN_WORD = 0x100;
  // a literal byte;
  static constexpr Action IS_BYTE = 0x200;
  // a dictionary word whose letters lower alike in every form.
  static constexpr Action SAME_IN_EVERY_FORM = 0x400;
  // Where the walk stops to look closer.
  static constexpr Action STOPS = NOT_TEXT | MAY_BEGIN | MAY_GROW;

  // How a dictionary word is spelled: by its markers, as stored, capitalised or in capitals.
  enum Form : uint8_t { AS_STORED, CAPITALISED, IN_CAPITALS, FORM_COUNT };

  // What stands before a dictionary word: the markers that it takes, and whether the full scan
  // parts the text afresh from it, because it stands behind its blank, behind a byte that is never
  // part of a word, or first.
  struct Before {
    uint8_t markers;
    bool afresh;
  };

  // Where the words are read by their codes alone: the next code, and whether it stands right
  // behind letters, which letters there would join, and behind a dictionary word.
  struct Cursor {
    size_t next;
    bool word_mode;
    bool behind_letters;
    bool behind_dictionary_word;
  };
  enum class Step { WORD, END, UNDECIDED };

  // Where the walk may start spelling: what follows is parted as if nothing stood before it.
  struct FreshStart {
    size_t code = 0;
    bool word_mode = false;
    uint8_t markers = 0;
  };

  // A record's codes are held, up to this many (2 MB).
  static constexpr size_t MAX_CODES = size_t{1} << 20;
  // Words longer than this are left to the full scan, whose window they might fill.
  static constexpr size_t MAX_JUDGED_WORD = 100;
  // So many codes at most are walked back from a place to learn what stands before it.
  static constexpr size_t MAX_WALK_BACK = 256;

  CodedPhraseFinder(const Phrase& phrase, std::span<const std::string_view> first_texts,
                    const WordDictionary& dictionary, const Language& language);

  Action BeginningsOf(const WordDictionary::Entry& word, bool same_in_every_form) const;
  // Literal bytes and markers have the codes below this; the literal table is empty beyond.
  size_t LiteralCodeEnd() const { return std::min(table_size_, TextModel::LITERAL_CODE_COUNT); }
  Action ActionOf(bool word_mode, uint16_t code) const {
    return actions_[word_mode * (table_size_ + 1) + std::min<size_t>(code, table_size_)];
  }

  // Reads more of the record's codes; false at its end, or once too many are held.
  bool ReadMore();
  // Whether the record has no code at `at`, reading on to see.
  bool Ends(size_t at) {
    while (at >= codes_.size()) {
      if (!ReadMore()) return true;
    }
    return false;
  }

  Verdict JudgeCandidate(size_t at, Action action);
  bool NextWordIsNotSecond(size_t at);
  std::string_view Spell(const WordDictionary::Entry& word, Form form,
                         std::array<char, TextModel::MAX_WORD_WIDTH>& letters) const;
  static Form FormOf(uint8_t markers);
  Phrase::WordSet WordSetOf(Form form, uint16_t code);
  std::optional<Verdict> JudgeByCodes(Cursor cursor, Phrase::WordSet words);
  std::optional<Verdict> JudgeLettersByCodes(size_t at);
  Step NextWord(Cursor& cursor, Phrase::WordSet& words);
  bool InsideShortWord(size_t at) const;
  bool LettersFollow(size_t word);
  bool MarkersEndLetters(size_t at);
  // A literal byte that belongs to words or not by its neighbours.
  static bool DependsOnNeighbours(Action action) {
    return action & IS_BYTE && !(action & (ENDS_WORDS | ALWAYS_IN_WORD | NOT_TEXT));
  }
  bool PartsWords(size_t at);
  bool SpellsNoFirstText(size_t at);
  std::optional<Before> BeforeCode(size_t at, bool word_mode) const;
  std::optional<FreshStart> FreshStartAt(size_t at, bool word_mode) const;
  Verdict JudgeFrom(const FreshStart& start, size_t candidate);

  const Phrase& phrase_;
  const WordDictionary& dictionary_;
  const Language& language_;
  const size_t table_size_;
  std::vector<Action> actions_;  // By mode and code; the last of each mode for codes beyond.
  // By code, for every code that can be stored, a bit for each mode in which its action STOPS, so
  // that the walk takes each code with one look and follows the mode as that bit;
  static constexpr uint8_t ModeBit(bool word_mode) { return word_mode ? 2 : 1; }
  static constexpr uint8_t BOTH_MODES = 3;
  // whether a literal byte that stops stands for text, so that the walk may pass over it;
  static constexpr uint8_t TEXT_BYTE_STOP = 4;
  // a literal byte that is always part of a word, or never;
  static constexpr uint8_t LITERAL_LETTER = 8;
  static constexpr uint8_t LITERAL_BREAK = 16;
  // and, for code 0, both mode bits again above these, so that the walk follows the mode by
  // shifting the note down, without a test.
  static constexpr int MODE_SWITCH_SHIFT = 5;
  std::vector<uint8_t> code_notes_;
  std::vector<std::string> first_texts_;
  // By form and code: KNOWN once the words of the phrase that it can stand for are found.
  using WordNote = uint16_t;
  static constexpr WordNote KNOWN = 0x8000;
  static_assert(Phrase::MAX_WORDS < 15);
  std::vector<WordNote> word_notes_;

  // The record being judged: its codes, those read so far, and whether they are all read, or more
  // than are held.
  CodeStream* stream_ = nullptr;
  CodeStream::Codes codes_;
  bool ended_ = false;
  bool too_long_ = false;
  // The text spelled out around one place in it.
  std::vector<uint8_t> text_;
};

}  // namespace kestrune::engine
