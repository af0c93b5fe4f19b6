// An infobase's properties: small named resources that describe it.
#pragma once

#include <kbx.h>

namespace kestrune::client {

constexpr char REVISION_DATE[] = "Revision Date";

// Creates or rewrites a property with `text` and its NUL.
void StoreTextProperty(VirezuduHandle& infobase, const char* property, const char* text);

}  // namespace kestrune::client
