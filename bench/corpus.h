// The text that is searched, cut into the same records as kbxmake cuts it.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Record {
  std::string text;                // UTF-8, without markup.
  std::vector<std::string> words;  // Windows-1252, in lower case.
};

using Corpus = std::vector<Record>;

// Words are found by the rule in the manual, with no help from the engine.
Corpus ReadCorpus(const std::string& markdown_path);

bool IsLetter(char c);

}  // namespace bench
