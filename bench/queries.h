// The queries that both engines answer, and the plain scan that judges the answers.
#pragma once

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/corpus.h"

namespace bench {

enum class Kind { WORD, AND, OR, NOT, PREFIX, PHRASE };

// How each engine writes a kind of query: 1 and 2 stand for its words.
struct Syntax {
  Kind kind;
  std::string_view name, kestrune, fts5;
};

inline constexpr std::array<Syntax, 6> SYNTAXES = {{
    {Kind::WORD, "word", "'1'", R"("1")"},
    {Kind::AND, "and", "'1' & '2'", R"("1" AND "2")"},
    {Kind::OR, "or", "'1' | '2'", R"("1" OR "2")"},
    {Kind::NOT, "not", "'1' ^ '2'", R"("1" NOT "2")"},
    {Kind::PREFIX, "prefix", "1*", R"("1"*)"},
    {Kind::PHRASE, "phrase", R"("1 2")", R"("1 2")"},
}};

struct Query {
  Kind kind;
  std::string first, second;

  std::string Spell(std::string_view syntax) const;
  size_t CountByScan(const Corpus& corpus) const;
};

// The records that hold the words of `phrase`, which are parted by single blanks, one behind the
// other.
size_t CountPhraseByScan(const Corpus& corpus, std::string_view phrase);

// Draws words of four letters or more from the running text, so that a frequent word is a frequent
// query. The same text gives the same queries. `corpus` must outlive the source.
class QuerySource {
 public:
  explicit QuerySource(const Corpus& corpus);

  Query Draw(Kind kind);

 private:
  const std::string* Pick(const std::vector<const std::string*>& places);

  std::vector<const std::string*> words_;
  std::vector<const std::string*> pairs_;  // Those words that another of them follows.
  std::mt19937 random_;
};

}  // namespace bench
