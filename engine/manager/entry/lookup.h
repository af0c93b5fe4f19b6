// lookup: finding an infobase by its ID or title, which is how a shadow finds its master.
//
// There is a local database, and a global one for network paths if the registry names it. They
// are open while the engine is started. One that cannot be opened is absent.
#pragma once

#include <string>
#include <vector>

#include "engine/manager/core/shared_virezudu.h"
#include "engine/protocol/lookup_requests.h"

namespace kestrune::engine {

void feLookupUilById(const protocol::LookupByIdBlock& block);
void feLookupUilByTitle(const protocol::LookupByTitleBlock& block);
void feRemoveLookupEntry(const protocol::RemoveLookupEntryBlock& block);
void feGetLookupEntry(const protocol::GetLookupEntryBlock& block);
void feEnumLookupEntries(protocol::EnumLookupEntriesBlock& block);
void fePutLookupEntry(const protocol::PutLookupEntryBlock& block);
void feRegisterVirezuduLocation(const protocol::OpenVirezuduBlock& block);

// Notes the infobase's title and location, or brings them up to date.
void RegisterLocation(SharedVirezudu& infobase);

// From the local database, or else the global one. Raises "not found".
std::string LocationOfId(const protocol::VirezuduId& id);

// The IDs whose text matches, the local ones first. A database that fails has none.
std::vector<protocol::VirezuduId> ListLookupIds(const std::string& pattern);

}  // namespace kestrune::engine
