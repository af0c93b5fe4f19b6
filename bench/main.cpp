// kbxbench: the part of bench/run that needs the libraries. Given a Markdown text, the infobase
// made from it and a work folder, it
//   - builds the FTS5 table, times both engines at each kind of query, and checks our counts;
//   - times both at phrases of common words, on the text and on the text eight times over;
//   - leaves the pages for kiwix-serve in pages/ and the words for the web searches in words.txt;
//   - prints what it found as lines "name value", times in seconds.
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <numeric>
#include <set>
#include <stdexcept>

#include "bench/fts5.h"
#include "bench/infobase.h"
#include "bench/queries.h"
#include "platform/system/code_page.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using kestrune::platform::ToUtf8;

constexpr size_t QUERY_COUNT = 200;
constexpr int BUILD_ROUNDS = 5;
constexpr int SEARCH_ROUNDS = 15;
constexpr size_t PAGE_RECORDS = 20;
constexpr int COMMON_ROUNDS = 3;

// Phrases whose words nearly every record holds, so that the index leaves almost all to the scan.
constexpr std::array<std::string_view, 10> COMMON_PHRASES = {
    "of the",      "and the",    "in the",    "unto the",  "the lord",
    "and he said", "the son of", "of israel", "said unto", "and it came to pass"};

// The shortest of several runs of the same work: the one that was disturbed least.
class BestTime {
 public:
  void Run(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    seconds_ = std::min(seconds_, taken.count());
  }
  double Seconds() const { return seconds_; }

 private:
  double seconds_ = std::numeric_limits<double>::infinity();
};

// One engine's spelling of the queries, with its answers and its time.
struct Trial {
  std::vector<std::string> queries;
  std::vector<size_t> counts = std::vector<size_t>(QUERY_COUNT);
  BestTime time;

  void Run(auto& engine) {
    time.Run([&] {
      for (size_t i = 0; i < QUERY_COUNT; ++i) counts[i] = engine.Count(queries[i]);
    });
  }

  void Print(const std::string& name) const {
    std::cout << name << ' ' << time.Seconds() / QUERY_COUNT << '\n'
              << name << "_hits " << std::reduce(counts.begin(), counts.end()) << '\n';
  }
};

// Only the loading counts: the peer is spared the Markdown, and optimising is not timed.
void MeasureFts5Build(const Corpus& corpus, const fs::path& path) {
  BestTime time;
  for (int round = 0; round < BUILD_ROUNDS; ++round) {
    Fts5 peer(path);
    time.Run([&] { peer.Load(corpus); });
  }
  std::cout << "peer_build " << time.Seconds() << '\n';
}

void MeasureSearch(const Syntax& syntax, const Corpus& corpus, QuerySource& source,
                   Infobase& infobase, Fts5& fts5) {
  Trial ours, peer;
  std::vector<size_t> scanned;
  for (size_t i = 0; i < QUERY_COUNT; ++i) {
    const Query query = source.Draw(syntax.kind);
    ours.queries.push_back(query.Spell(syntax.kestrune));
    peer.queries.push_back(ToUtf8(query.Spell(syntax.fts5)));
    scanned.push_back(query.CountByScan(corpus));
  }
  // In turns, so that both meet the same moods of the machine.
  for (int round = 0; round < SEARCH_ROUNDS; ++round) {
    ours.Run(infobase);
    peer.Run(fts5);
  }
  for (size_t i = 0; i < QUERY_COUNT; ++i) {
    if (ours.counts[i] == scanned[i]) continue;
    throw std::runtime_error(ToUtf8(ours.queries[i]) + " finds " + std::to_string(ours.counts[i]) +
                             " records, but a scan " + std::to_string(scanned[i]));
  }
  ours.Print("our_" + std::string(syntax.name));
  peer.Print("peer_" + std::string(syntax.name));
}

// Different words, so that no server has a search in its cache, each with a full page of hits. A
// web address carries only ASCII to the gateway.
void WriteSearchWords(QuerySource& source, Infobase& infobase, const fs::path& path) {
  constexpr size_t MAX_DRAWS = 100 * QUERY_COUNT;
  std::ofstream file(path);
  std::set<std::string> words;
  for (size_t draw = 0; draw < MAX_DRAWS && words.size() < QUERY_COUNT; ++draw) {
    const std::string word = source.Draw(Kind::WORD).first;
    if (ToUtf8(word) != word || infobase.Count(word) < PAGE_RECORDS) continue;
    if (words.insert(word).second) file << word << '\n';
  }
  if (words.size() < QUERY_COUNT) throw std::runtime_error("the text has too few frequent words");
}

void WritePages(const Corpus& corpus, const fs::path& folder) {
  fs::create_directories(folder);
  for (size_t page = 1; page <= (corpus.size() + PAGE_RECORDS - 1) / PAGE_RECORDS; ++page) {
    std::ofstream file(folder / (std::to_string(page) + ".html"));
    file << "<html><head><meta charset=\"utf-8\"><title>Page " << page << "</title></head><body>\n";
    for (size_t i = (page - 1) * PAGE_RECORDS; i < std::min(page * PAGE_RECORDS, corpus.size());) {
      file << "<p>";
      for (const char c : corpus[i++].text) {
        file << (c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string{c});
      }
      file << "</p>\n";
    }
    file << "</body></html>\n";
  }
}

// Both engines count all the common phrases: gives the seconds that the faster round took.
struct CommonTimes {
  double ours, peer;
};

CommonTimes MeasureCommonPhrases(const Corpus& corpus, Infobase& infobase, Fts5& fts5) {
  std::vector<std::string> phrases;
  std::vector<size_t> scanned;
  for (const std::string_view phrase : COMMON_PHRASES) {
    phrases.push_back('"' + std::string(phrase) + '"');
    scanned.push_back(CountPhraseByScan(corpus, phrase));
  }
  std::vector<size_t> counts(phrases.size());
  BestTime ours, peer;
  for (int round = 0; round < COMMON_ROUNDS; ++round) {
    ours.Run([&] {
      for (size_t i = 0; i < phrases.size(); ++i) counts[i] = infobase.Count(phrases[i]);
    });
    peer.Run([&] {
      for (const std::string& phrase : phrases) fts5.Count(phrase);
    });
  }
  for (size_t i = 0; i < phrases.size(); ++i) {
    if (counts[i] == scanned[i]) continue;
    throw std::runtime_error(phrases[i] + " finds " + std::to_string(counts[i]) +
                             " records, but a scan " + std::to_string(scanned[i]));
  }
  return {ours.Seconds(), peer.Seconds()};
}

void MeasureEightfold(const fs::path& text, const fs::path& infobase_path, const fs::path& work) {
  const Corpus corpus = ReadCorpus(text);
  Fts5 fts5(work / "fts5-eightfold.db");
  fts5.Load(corpus);
  fts5.PrepareForSearch();
  Infobase infobase(infobase_path);
  const CommonTimes times = MeasureCommonPhrases(corpus, infobase, fts5);
  std::cout << "our_common_eightfold " << times.ours << "\npeer_common_eightfold " << times.peer
            << '\n';
}

void Measure(const fs::path& text, const fs::path& infobase_path, const fs::path& work) {
  const Corpus corpus = ReadCorpus(text);
  const fs::path table = work / "fts5.db";
  MeasureFts5Build(corpus, table);
  Fts5 fts5(table);
  fts5.Load(corpus);
  fts5.PrepareForSearch();
  std::cout << "records " << corpus.size() << "\npeer_size " << fs::file_size(table) << '\n';

  Infobase infobase(infobase_path);
  QuerySource source(corpus);
  for (const Syntax& syntax : SYNTAXES) MeasureSearch(syntax, corpus, source, infobase, fts5);
  std::cout << "our_common " << MeasureCommonPhrases(corpus, infobase, fts5).ours << '\n';
  WriteSearchWords(source, infobase, work / "words.txt");
  WritePages(corpus, work / "pages");
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  try {
    if (argc != 6) {
      throw std::runtime_error(
          "usage: kbxbench TEXT.md TEXT.kbx EIGHTFOLD.md EIGHTFOLD.kbx WORK_FOLDER");
    }
    bench::Measure(argv[1], argv[2], argv[5]);
    bench::MeasureEightfold(argv[3], argv[4], argv[5]);
    return EXIT_SUCCESS;
  } catch (const std::exception& failure) {
    std::cerr << "kbxbench: " << failure.what() << '\n';
    return EXIT_FAILURE;
  }
}
