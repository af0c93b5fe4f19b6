// The formats of styles, levels, fields and highlighters, as their named resources hold them.
#pragma once

#include <kbx.h>

#include "client/core/named_resources.h"
#include "client/core/virezudu_handle.h"

namespace kestrune::client {

// The format of a paragraph style or a level.
struct ParagraphRecord {
  ParaStyleHeader header;
  ParaFormat paragraph;
  CharFormat character;
};

// The three records that a caller wants filled, checked for their sizes.
class ParagraphOutputs {
 public:
  ParagraphOutputs(ParaStyleHeader* header, ParaFormat* paragraph, CharFormat* character);
  void Fill(const ParagraphRecord& record) const;

 private:
  ParaStyleHeader& header_;
  ParaFormat& paragraph_;
  CharFormat& character_;
};

// In the form of the infobase's version. `format_class` is CLASS_PARA_STYLE or CLASS_LEVEL_FORMAT.
// Unpacking too few bytes throws.
Bytes PackParagraphRecord(VirezuduHandle& infobase, ResourceClass format_class,
                          const ParagraphRecord& record);
ParagraphRecord UnpackParagraphRecord(VirezuduHandle& infobase, ResourceClass format_class,
                                      ByteView stored);
CharFormat UnpackCharacterRecord(VirezuduHandle& infobase, ByteView stored);

// The bytes to store for a caller's formats. Their sizes and masks are checked first, and then the
// right: in the older forms, packing may add a font to the infobase.
Bytes PackIfAllowed(VirezuduHandle& infobase, Right right, const CharFormat* format);
Bytes PackIfAllowed(VirezuduHandle& infobase, Right right, ResourceClass format_class,
                    const ParaStyleHeader* header, const ParaFormat* paragraph,
                    const CharFormat* character);

}  // namespace kestrune::client
