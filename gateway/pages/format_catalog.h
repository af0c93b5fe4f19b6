#pragma once

#include <map>
#include <optional>
#include <utility>

#include "gateway/pages/tokens.h"

namespace kestrune::gateway {

// The formats of an infobase's named items, each read once for all the records of a page. It needs
// the ClientLock.
class FormatCatalog {
 public:
  enum class Kind { LEVEL, PARAGRAPH_STYLE, CHARACTER_STYLE, LINK_STYLE, FIELD, HIGHLIGHTER };

  explicit FormatCatalog(VirezuduHandle* infobase) : infobase_(infobase) {}

  // Nothing when it cannot be read.
  std::optional<TextFormat> Find(Kind kind, const ItemId& id);
  // Plain text of ten points when it cannot be read.
  TextFormat FindOrDefault(Kind kind, const ItemId& id);

 private:
  KbxStatus Read(Kind kind, const ItemId& id, CharFormat& format) const;

  VirezuduHandle* infobase_;
  std::map<std::pair<Kind, uint32_t>, std::optional<TextFormat>> known_;
};

}  // namespace kestrune::gateway
