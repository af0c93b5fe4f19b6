#include "bench/corpus.h"

#include "examples/kbxmake/document.h"
#include "platform/system/code_page.h"

namespace bench {
namespace {

namespace platform = kestrune::platform;

constexpr size_t MAX_WORD = 127;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
char Lower(char c) { return IsLetter(c) && c != '\xDF' ? static_cast<char>(c | 0x20) : c; }

// "king's", "3.14", "e.g" and "a-4" are one word each; "well-known" is two.
bool BelongsToWord(char previous, char c, char next) {
  switch (c) {
    case '\'': return IsLetter(previous) && IsLetter(next);
    case '-': return IsDigit(previous) || IsDigit(next);
    case '.':
    case ',': return IsDigit(next) || (IsLetterOrDigit(previous) && IsLetter(next));
    default: return IsLetterOrDigit(c);
  }
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool belongs =
        i < text.size() && BelongsToWord(word.empty() ? ' ' : word.back(), text[i], text[i + 1]);
    if (belongs) word += Lower(text[i]);
    if (word.empty() || (belongs && word.size() < MAX_WORD)) continue;
    words.push_back(word);
    word.clear();
  }
  return words;
}

std::string PlainText(const kbxmake::Block& block) {
  using kbxmake::Span;
  std::string text;
  for (const Span& span : block.spans) {
    if (span.kind == Span::TEXT) text += span.text;
    if (span.kind == Span::LINE_BREAK || span.kind == Span::PARAGRAPH_BREAK) text += '\n';
  }
  return text;
}

}  // namespace

bool IsLetter(char c) {
  const auto byte = static_cast<unsigned char>(c | 0x20);
  return (byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte != 0xF7);
}

Corpus ReadCorpus(const std::string& markdown_path) {
  Corpus corpus;
  kbxmake::Notes ignored;
  kbxmake::ReadMarkdown(kbxmake::ReadWholeFile(markdown_path), ignored,
                        [&](kbxmake::Block&& block) {
                          const std::string text = PlainText(block);
                          corpus.push_back({platform::ToUtf8(text), Words(text)});
                        });
  return corpus;
}

}  // namespace bench
