#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/pages/format_catalog.h"
#include "gateway/pages/query_view.h"
#include "gateway/pages/tokens.h"

namespace kestrune::gateway {

// Turns records into tokens. It needs the ClientLock.
class RecordCollector {
 public:
  RecordCollector(const DocumentView& view, std::span<const std::string> browsers)
      : view_(view), browsers_(browsers), formats_(view.Infobase()) {}

  // The record with the links to its notes and popups, but not their contents.
  TokenList ReadRecord(uint32_t position) { return Read(position, 0, 648); }
  // The contents of one of them. They are numbered from 1, in the order in which they open.
  TokenList ReadPopup(uint32_t position, int64_t number) { return Read(position, number, 751); }
  // The numbers of the notes and popups in which the last read passed over a hit.
  std::vector<int64_t> PopupsWithHits() const { return record_.popups_with_hits; }

 private:
  static int CollectRecordContent(void* collector, int message, uintptr_t value1, uintptr_t value2);

  TokenList Read(uint32_t position, int64_t wanted_popup, int line);
  // False when the wanted popup has ended.
  bool Receive(int message, uintptr_t value1, uintptr_t value2);
  void Collect(int message, uintptr_t value1, uintptr_t value2);
  void CollectFormat(int message, uintptr_t value1, uintptr_t value2);
  void CollectLink(int message, const ItemId& style, uintptr_t data);
  void CollectHit(bool begin);
  void StartParagraph(Token start);
  void AddToParagraphStart(Token token);
  std::string DecodedQuery(const char* encoded) const;

  const DocumentView& view_;
  std::span<const std::string> browsers_;
  FormatCatalog formats_;

  struct Progress {
    TokenList tokens;
    int64_t wanted_popup = 0;
    int64_t popups_opened = 0;
    int64_t skip_depth = 0;            // Messages are collected while this is 0.
    std::vector<int64_t> open_popups;  // The numbers of those passed over, the innermost last.
    std::vector<int64_t> popups_with_hits;
    size_t paragraph_start = 0;  // The index after the last level or paragraph break.
    size_t paragraph_text = 0;   // The index after that paragraph's own style and format.
    bool has_hit_anchor = false;
  } record_;
};

// The address of a program link such as "browser http://example.org/". Nothing unless the program
// is one of `browsers`, and the address is relative or has a scheme that only fetches or mails.
std::optional<std::string> WebAddress(std::string_view command_line,
                                      std::span<const std::string> browsers);

}  // namespace kestrune::gateway
