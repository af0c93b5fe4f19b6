// The requests on named resources, and the lookups of resources that other requests use.
#pragma once

#include "engine/manager/core/imanager.h"
#include "engine/manager/model/resource_entries.h"

namespace kestrune::engine {

// Data written through a handle reaches the resource only here, and only if no operation on the
// stream has failed.
void feCloseResource(VirezuduManager& manager, protocol::MethodBlock& block);
void feDestroyResource(VirezuduManager& manager, protocol::ResourceIdBlock& block);
void feGetResourceId(VirezuduManager& manager, protocol::GetResourceIdBlock& block);
void feGetResourceSize(VirezuduManager& manager, protocol::GetResourceSizeBlock& block);
void feEnumResources(VirezuduManager& manager, protocol::EnumResourcesBlock& block);
void feClaimResourceName(VirezuduManager& manager, protocol::ResourceIdBlock& block);
void feGetResourceName(VirezuduManager& manager, protocol::GetResourceNameBlock& block);
void feCreateResource(VirezuduManager& manager, protocol::CreateResourceBlock& block);
// Opening for reading fails for a resource that has no data yet, while opening for writing does
// not need any.
void feOpenResource(VirezuduManager& manager, protocol::OpenResourceBlock& block);
void feReadResource(VirezuduManager& manager, protocol::ReadBlock& block);
void feRenameResource(VirezuduManager& manager, protocol::RenameResourceBlock& block);
void feSeekResource(VirezuduManager& manager, protocol::SeekResourceBlock& block);
void feGetResourceDataRef(VirezuduManager& manager, protocol::GetResourceDataRefBlock& block);
void feWriteResource(VirezuduManager& manager, protocol::WriteBlock& block);

// Gives the resource a new ID, and writes its entry and its name, which must be free.
void AddResource(VirezuduManager& manager, ResourceEntry& resource);

// Call this before the lookup that decides whether a name is free. A claim lapses at a commit, so
// later work has to take it again.
void ClaimResourceName(VirezuduManager& manager, std::string_view name, uint16_t resource_class);
// When the answer is false, `entry` still holds the ID that was looked for, and its other fields
// say nothing about a resource.
bool FindResourceById(const VirezuduManager& manager, uint32_t id, ResourceEntry& entry);
// Finds only the name entry, which gives the resource's ID but not its data or size.
bool FindResourceName(const VirezuduManager& manager, std::string_view name,
                      uint16_t resource_class, ResourceNameEntry& entry);
// Follows the name entry to the resource itself. False if either of the two is not found.
bool FindResourceByName(const VirezuduManager& manager, std::string_view name,
                        uint16_t resource_class, ResourceEntry& entry);

}  // namespace kestrune::engine
