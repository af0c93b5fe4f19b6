// The older forms store a name as the ID of a named resource that has no data. Writing creates the
// resource; reading gives nothing when it is gone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/core/catalog.h"

namespace kestrune::client {

// The typefaces of character formats.
inline uint32_t GetFontIdByName(Catalog& catalog, std::string_view face) {
  return catalog.FindOrCreateName(CLASS_OLDER_FONT, std::string(face));
}

// Throws instead: a style can't be read without its typeface.
inline std::string GetFontNameById(Catalog& catalog, uint32_t id) { return catalog.NameOf(id); }

// The second class of font names, in which links keep the names of other infobases.
inline uint32_t FindOrCreateFontName(Catalog& catalog, std::string_view name) {
  return catalog.FindOrCreateName(CLASS_FONT_NAME, std::string(name));
}

inline std::optional<std::string> GetFontName(Catalog& catalog, uint32_t id) {
  return catalog.TryNameOf(id);
}

}  // namespace kestrune::client
