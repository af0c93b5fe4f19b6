// The payloads of links and embedded objects, in the form of the catalog's infobase. A link's
// payload begins with its style, which is the caller's to write and read.
//
// The older forms refer to names by ID. Writing creates the names. When the class of an object or
// the name behind an ID can't be found, the answer is false and the message is dropped.
#pragma once

#include <kbx.h>

#include <string>
#include <string_view>

#include "client/content/payload.h"
#include "client/core/catalog.h"

namespace kestrune::client {

void WriteJumpLink(Catalog& catalog, const JumpLinkData& link, PayloadWriter& out);
bool ReadJumpLink(Catalog& catalog, PayloadReader& in, JumpLinkData& link);

// Reading leaves the text in `query`, and `link` pointing at it.
void WriteQueryLink(Catalog& catalog, const QueryLinkData& link, PayloadWriter& out);
bool ReadQueryLink(Catalog& catalog, PayloadReader& in, QueryLinkData& link, std::string& query);

bool WriteObjectLink(Catalog& catalog, const ObjectLinkData& link, PayloadWriter& out);
bool ReadObjectLink(Catalog& catalog, PayloadReader& in, ObjectLinkData& link);

void WriteProgramLink(const Catalog& catalog, std::string_view text, PayloadWriter& out);
std::string ReadProgramLink(PayloadReader& in);

bool WriteEmbeddedObject(Catalog& catalog, const EmbeddedObjectData& object, PayloadWriter& out);
EmbeddedObjectData ReadEmbeddedObject(const Catalog& catalog, PayloadReader& in);

}  // namespace kestrune::client
