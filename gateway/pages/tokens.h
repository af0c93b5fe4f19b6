// A record's content as a document page needs it: complete in itself, so that it can be written
// without the client library.
#pragma once

#include <kbx.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrune::gateway {

// What HTML can show of a CharFormat.
struct TextFormat {
  static TextFormat Of(const CharFormat& format);
  // Takes from `lower` each attribute that this format does not set.
  void Inherit(const TextFormat& lower);

  uint32_t mask = 0;  // The CHAR_ bits of the attributes that it sets.
  uint32_t on = 0;    // Those of them that are switched on.
  int32_t twips = 0;
};

namespace token {

// These change how what follows is shown.
struct Level {
  TextFormat format;
};
struct ParagraphBreak {};
struct ParagraphStyle {
  TextFormat format;
};
struct ParagraphFormat {};
struct FieldBegin {
  uint32_t field;
  TextFormat format;
};
struct FieldEnd {
  uint32_t field;
};
struct Highlighter {
  TextFormat format;
};  // Empty at its end.
struct CharacterStyle {
  TextFormat format;
};
struct CharacterFormat {
  TextFormat format;
};

// These are shown.
struct Text {
  std::string text;
};
struct Tab {};
struct LineBreak {};
struct Hit {
  bool begin;
};
struct HitAnchor {};  // Before the paragraph of a hit.
struct Object {
  ItemId id;
  int32_t width, height;
};
struct Note {
  int64_t number;
};
struct LinkEnd {};

struct Link {
  struct Jump {
    std::string destination;
  };
  struct Query {
    std::string query;
    bool hits_only;
  };
  struct OwnObject {
    ItemId id;
  };
  struct NamedObject {
    std::string object_class, name;
  };
  struct Popup {
    int64_t number;
  };
  struct Web {
    std::string address;
  };

  TextFormat format;
  std::optional<std::string> infobase_title;  // Of a target in another infobase.
  std::variant<Jump, Query, OwnObject, NamedObject, Popup, Web> target;
};

}  // namespace token

using Token =
    std::variant<token::Level, token::ParagraphBreak, token::ParagraphStyle, token::ParagraphFormat,
                 token::FieldBegin, token::FieldEnd, token::Highlighter, token::CharacterStyle,
                 token::CharacterFormat, token::Text, token::Tab, token::LineBreak, token::Hit,
                 token::HitAnchor, token::Object, token::Note, token::LinkEnd, token::Link>;
using TokenList = std::vector<Token>;

}  // namespace kestrune::gateway
