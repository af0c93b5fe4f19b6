#include "engine/manager/query/text_scan.h"

#include "engine/manager/content/content_scanner.h"
#include "engine/manager/content/record_reader.h"
#include "engine/manager/entry/imanager.h"
#include "engine/manager/query/hit_set_writer.h"
#include "engine/manager/query/phrase_matchers.h"
#include "engine/manager/query/retry.h"
#include "engine/storage/index/request_globals.h"

namespace kestrune::engine {
namespace {

template <typename Matcher>
HitSet KeepMatches(VirezuduManager& manager, HitSet& operand, const Phrase& phrase,
                   uint32_t distance) {
  Matcher matcher(phrase, distance, [&manager](uint32_t id) { return manager.IndexingOf(id); });
  ContentScanner scanner(matcher, manager.GetLanguage(), manager.GetTextModel(),
                         RetryWhenDisturbed([&] { return manager.WholeTextItemId(); }),
                         CurrentFormatNumber());
  scanner.ReportSingleCharacters(phrase.HasPunctuation());
  RecordReader reader(manager.Dictionary(), manager.GetLanguage());

  HitSetWriter matches;
  for (operand.Rewind(); !operand.AtEnd() && !manager.Cancelled(); operand.Skip(1)) {
    const Tumbler position = operand.Current();
    RetryWhenDisturbed([&] {
      matcher.Reset();
      reader.Close();
      if (!manager.Cancelled() && manager.OpenRecordContent(position, reader)) scanner.Scan(reader);
    });
    if (matcher.Satisfied()) matches.Add(position);
  }
  return matches.Close();
}

}  // namespace

HitSet TextScanMatch(VirezuduManager& manager, HitSet operand, std::span<const PhraseNode> nodes,
                     uint32_t distance, bool ordered) {
  const Phrase phrase(nodes, manager.GetLanguage());
  if (phrase.WordCount() == 0 || operand.Empty()) return {};
  return ordered ? KeepMatches<PhraseMatcher>(manager, operand, phrase, distance)
                 : KeepMatches<ProximityMatcher>(manager, operand, phrase, distance);
}

}  // namespace kestrune::engine
