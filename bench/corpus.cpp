/*
 * Turns a Markdown file into records, one for each block that the reader hands over, by joining
 * the text of the block's spans into one string.
 */
#include "bench/corpus.h"

#include "examples/kbxmake/document.h"
#include "platform/system/code_page.h"
#include "tests/support/english_words.h"

namespace bench {
namespace {

namespace platform = kestrune::platform;

std::string PlainText(const kbxmake::Block& block) {
  using kbxmake::Span;
  std::string text;
  for (const Span& span : block.spans) {
    if (span.kind == Span::TEXT) text += span.text;
    // A break leaves a newline, so that the words on its two sides do not run together.
    if (span.kind == Span::LINE_BREAK || span.kind == Span::PARAGRAPH_BREAK) text += '\n';
  }
  return text;
}

}  // namespace

bool IsLetter(char c) { return kestrune::test::IsEnglishLetter(c); }

Corpus ReadCorpus(const std::string& markdown_path) {
  Corpus corpus;
  kbxmake::Notes ignored;
  kbxmake::MarkdownFile markdown(markdown_path);
  markdown.Read([&](std::string_view part) {
    kbxmake::ReadMarkdown(part, ignored, [&](kbxmake::Block&& block) {
      const std::string text = PlainText(block);
      // Both fields come from the same string; the words are cut from its form before ToUtf8.
      corpus.push_back({platform::ToUtf8(text), kestrune::test::EnglishWords(text)});
    });
  });
  return corpus;
}

}  // namespace bench
