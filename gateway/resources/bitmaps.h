// The gateway's own pictures: icons, depth bars, button bars and the logo.
#pragma once

#include "platform/system/bytes.h"

namespace kestrune::gateway {

enum class BitmapId {
  EMPTY = 1,
  PLUS = 2,
  MINUS = 3,
  HIT_LEFT = 4,
  HIT_RIGHT = 5,
  FIRST_DEPTH_BAR = 101,  // One for each of the depths 1 to 9, then one for all levels.
  LAST_DEPTH_BAR = 110,
  LOGO = 111,
  QUERY_BAR = 200,
  SHORT_QUERY_BAR = 201,
  INFORMATION_BAR = 202,
  DOCUMENT_BAR = 203,
  DOCUMENT_HITS_BAR = 204,
  CONTENTS_BAR = 205,
  CONTENTS_HITS_BAR = 206,
  NOTE = 300,
  HELP_BUTTON = 301,
  NEXT_HIT_BUTTON = 302,
  PREVIOUS_HIT_BUTTON = 303,
};

// A plain bitmap (see platform::Dib).
Bytes LoadBitmapResource(BitmapId id);

}  // namespace kestrune::gateway
