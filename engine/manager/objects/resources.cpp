// Named resources, the byte streams that an infobase keeps under a class and a name.
#include "engine/manager/objects/resources.h"

#include "engine/manager/model/key_matchers.h"
#include "engine/manager/objects/resource_handle.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

ResourceEntry ResourceOfId(const VirezuduManager& manager, uint32_t id, Site site) {
  ResourceEntry resource;
  if (!FindResourceById(manager, id, resource)) Raise(Message::NOT_FOUND, site);
  return resource;
}

ResourceEntry ResourceOfName(const VirezuduManager& manager, std::string_view name,
                             uint16_t resource_class, Site site) {
  ResourceEntry resource;
  if (!FindResourceByName(manager, name, resource_class, resource)) Raise(Message::NOT_FOUND, site);
  return resource;
}

// The resource as it stands once no other connection can change it.
ResourceEntry ClaimResource(VirezuduManager& manager, uint32_t id, Site site) {
  manager.RefreshLayerCaches();
  ResourceEntry resource = ResourceOfId(manager, id, site);
  // Claims go by class and name, so the entry has to be found by its ID first to learn them.
  ClaimResourceName(manager, resource.name, resource.resource_class);
  return resource;
}

// The name is an entry of its own that leads to the resource's ID. It is built from the resource,
// so this must run after the name, class and ID are set.
void WriteName(VirezuduManager& manager, const ResourceEntry& resource) {
  ResourceNameEntry name(manager.GetLanguage());
  name.SetFromResource(resource);
  manager.WriteEntry(name);
}

// Replaces the name entry by a deletion marker that tells whose name it was.
void ReplaceEntry(VirezuduManager& manager, const ResourceEntry& resource) {
  ResourceNameEntry name(manager.GetLanguage());
  // The newest entry of a resource may carry only a data change, so the version that holds the
  // name is fetched to build the right key. Callers do this before they rename or remove the
  // resource itself.
  name.SetFromResource(manager.VersionWithPart(resource, CHANGED_NAME));
  manager.RemoveEntry(name, [&] { name.hidden_id = resource.resource_id; });
}

std::unique_ptr<ResourceHandle> OpenForReading(VirezuduManager& manager, ResourceEntry resource) {
  // A new resource has no data, not even empty data, until its first stream is closed.
  if (!manager.FindEntryPart(resource, CHANGED_DATA) || !resource.data) {
    Raise(Message::RESOURCE_REFUSED, Site{172});
  }
  return std::make_unique<ResourceHandle>(resource, manager.ScratchStore(),
                                          *manager.Layer(resource.layer));
}

void WriteBackResource(VirezuduManager& manager, ResourceHandle& stream) {
  ResourceEntry resource;
  // The resource is looked up again, since it may have been renamed or destroyed while the stream
  // was open. The claim below then uses its present name.
  if (!FindResourceById(manager, stream.ResourceId(), resource)) {
    ThrowTraced("imresour", 316, IMPOSSIBLE_ARGUMENT);
  }
  // The claim of the open has lapsed if there was a commit since.
  ClaimResourceName(manager, resource.name, resource.resource_class);
  // StoreData can be repeated, so a second run of this change copies the same finished data again.
  manager.ChangeEntry(resource, CHANGED_DATA,
                      [&] { stream.StoreData(resource, manager.TopStore()); });
}

}  // namespace

void AddResource(VirezuduManager& manager, ResourceEntry& resource) {
  // Both entries carry the ID, so it is assigned before either is written.
  resource.resource_id = manager.NextCounterValue(RESOURCE_ID_COUNTER);
  manager.WriteEntry(resource);
  WriteName(manager, resource);
}

void ClaimResourceName(VirezuduManager& manager, std::string_view name, uint16_t resource_class) {
  // The claim is on the lower-case name, so connections that use "Tools" and "TOOLS" compete for
  // the same one.
  ResourceNameClaim claim(resource_class, manager.GetLanguage().ToLower(name));
  manager.TakeClaim(claim);
}

bool FindResourceById(const VirezuduManager& manager, uint32_t id, ResourceEntry& entry) {
  entry.resource_id = id;
  return manager.FindEntry(entry);
}

bool FindResourceName(const VirezuduManager& manager, std::string_view name,
                      uint16_t resource_class, ResourceNameEntry& entry) {
  // An overlong name is answered as not found, before it reaches the entry's name field.
  if (name.size() >= NAME_SIZE) return false;
  // Callers may pass an entry made without a language, so it is bound before the name is set.
  entry.Bind(manager.GetLanguage());
  entry.resource_class = resource_class;
  entry.name.Set(name);
  return manager.FindEntry(entry);
}

bool FindResourceByName(const VirezuduManager& manager, std::string_view name,
                        uint16_t resource_class, ResourceEntry& entry) {
  ResourceNameEntry named;
  // The name leads to an ID and the ID to the resource. The second lookup runs only if the first
  // succeeded, so an unset ID is never used.
  return FindResourceName(manager, name, resource_class, named) &&
         FindResourceById(manager, named.resource_id, entry);
}

void feCreateResource(VirezuduManager& manager, CreateResourceBlock& block) {
  manager.RequireWriteAccess(Site{36});
  const std::string_view name = NameArgument(block.name);
  // Declared outside, because the stream must outlive the unit of work to be given to the handle.
  // If the work runs again, the new stream replaces the one from the earlier run.
  std::unique_ptr<ResourceHandle> stream;
  manager.RunUnitOfWork([&] {
    // The claim comes before the refresh and the search, so a resource of this name that another
    // connection added before the claim is still noticed.
    ClaimResourceName(manager, name, block.resource_class);
    manager.RefreshLayerCaches();
    if (ResourceEntry other; FindResourceByName(manager, name, block.resource_class, other)) {
      Raise(Message::ALREADY_EXISTS, Site{58});
    }
    ResourceEntry resource;
    resource.resource_class = block.resource_class;
    resource.name = name;
    resource.compressed = block.compressed != 0;
    AddResource(manager, resource);
    // The stream writes to the scratch store. The entry just added has no data until the handle is
    // closed, and OpenForReading refuses it until then.
    stream = std::make_unique<ResourceHandle>(resource, manager.ScratchStore());
  });
  block.resource_id = stream->ResourceId();
  block.handle = manager.NewObjectHandle(block.header.target, std::move(stream));
}

void feOpenResource(VirezuduManager& manager, OpenResourceBlock& block) {
  const bool writing = block.mode == OpenMode::WRITE;
  if (writing) manager.RequireWriteAccess(Site{127});
  const ResourceEntry resource = writing ? ClaimResource(manager, block.resource_id, Site{135})
                                         : ResourceOfId(manager, block.resource_id, Site{135});
  block.commit_stamp = resource.commit_stamp;
  block.handle = manager.NewObjectHandle(
      block.header.target, writing
                               ? std::make_unique<ResourceHandle>(resource, manager.ScratchStore())
                               : OpenForReading(manager, resource));
}

void feCloseResource(VirezuduManager& manager, MethodBlock& block) {
  auto& stream = ObjectOf<ResourceHandle>(block.target);
  // Nothing is stored for a stream that was only read or that has failed, so the resource keeps
  // the data it had.
  if (!stream.IsWriting() || stream.IsBroken()) return manager.FreeObjectHandle(block.target);
  manager.StoreAndFreeHandle(block.target, Site{127}, [&] { WriteBackResource(manager, stream); });
}

void feReadResource(VirezuduManager&, ReadBlock& block) {
  auto& stream = ObjectOf<ResourceHandle>(block.header.target);
  if (block.count > 0 && !block.buffer) Throw(IMPOSSIBLE_ARGUMENT);
  // Unlike feReadRecord, this passes a count of 0 on to the stream, so a broken handle is reported
  // even then.
  block.count =
      static_cast<uint16_t>(stream.Read({static_cast<uint8_t*>(block.buffer), block.count}));
}

void feWriteResource(VirezuduManager& manager, WriteBlock& block) {
  auto& stream = ObjectOf<ResourceHandle>(block.header.target);
  if (block.count > 0 && !block.data) Throw(IMPOSSIBLE_ARGUMENT);
  // The first write through a handle opened for reading takes the claim here; once something is
  // written, it is not repeated. A broken stream needs none, because Write refuses it anyway.
  if (!stream.IsWriting() && !stream.IsBroken())
    ClaimResource(manager, stream.ResourceId(), Site{135});
  stream.Write({static_cast<const uint8_t*>(block.data), block.count});
}

void feSeekResource(VirezuduManager&, SeekResourceBlock& block) {
  // The range is tested before the cast, so no unknown origin reaches the stream.
  if (block.origin > SEEK_FROM_END) Throw(IMPOSSIBLE_ARGUMENT);
  const auto origin = static_cast<SeekOrigin>(block.origin);
  // Relative to the current position, the value is signed: 0xFFFFFFFC means 4 bytes back. For the
  // other origins it is widened as it stands.
  const int64_t offset = origin == SeekOrigin::CURRENT
                             ? int64_t{static_cast<int32_t>(block.position)}
                             : int64_t{block.position};
  // The field that held the offset returns the new position.
  block.position = ObjectOf<ResourceHandle>(block.header.target).Seek(offset, origin);
}

void feDestroyResource(VirezuduManager& manager, ResourceIdBlock& block) {
  ResourceEntry resource = ClaimResource(manager, block.resource_id, Site{347});
  // The name entry goes first, since its key is built from the resource that the next line
  // removes.
  ReplaceEntry(manager, resource);
  manager.RemoveEntry(resource);
}

void feRenameResource(VirezuduManager& manager, RenameResourceBlock& block) {
  const std::string_view old_name = NameArgument(block.old_name);
  const std::string_view new_name = NameArgument(block.new_name);
  // Both names are claimed before the refresh, so the lookups below see what other connections
  // committed before the claims. The old name has to be held too, as its entry is about to be
  // replaced.
  ClaimResourceName(manager, new_name, block.new_class);
  ClaimResourceName(manager, old_name, block.old_class);
  manager.RefreshLayerCaches();

  ResourceEntry resource = ResourceOfName(manager, old_name, block.old_class, Site{519});
  ResourceEntry other;
  // Finding the resource itself under the new name is no conflict. So a rename that changes only
  // the case, such as "tools" to "Tools", is let through.
  if (FindResourceByName(manager, new_name, block.new_class, other) &&
      other.resource_id != resource.resource_id) {
    Raise(Message::ALREADY_EXISTS, Site{526});
  }
  // The order matters: the old name entry is built from the resource as it was, and the new one
  // from the resource after the change.
  ReplaceEntry(manager, resource);
  manager.ChangeEntry(resource, CHANGED_NAME, [&] {
    resource.name = new_name;
    resource.resource_class = block.new_class;
  });
  WriteName(manager, resource);
}

void feClaimResourceName(VirezuduManager& manager, ResourceIdBlock& block) {
  manager.RequireWriteAccess(Site{448});
  // Only the claim is wanted, so the entry returned is dropped. An unknown ID still raises an
  // error.
  ClaimResource(manager, block.resource_id, Site{457});
}

void feEnumResources(VirezuduManager& manager, EnumResourcesBlock& block) {
  const auto report = [&](ResourceNameEntry& entry, int32_t index) {
    // Returning true ends the walk. Without a callback the first match does so, and a callback
    // ends it with a nonzero answer.
    return !block.callback ||
           block.callback(entry.name.Get().c_str(), entry.resource_class, entry.resource_id,
                          static_cast<uint16_t>(index), block.user_value) != 0;
  };
  ResourceNameMatcher matcher(
      {manager.GetLanguage(), TextArgument(block.pattern), block.resource_class}, report);
  ResourceNameEntry start(manager.GetLanguage());
  start.resource_class = block.resource_class;
  start.name.key = matcher.Pattern().StartKey(block.start);
  // The step count goes in as the number asked for and is replaced by the result of the walk.
  block.steps = manager.Enumerate(start, matcher, block.steps, block.forward != 0);
}

void feGetResourceId(VirezuduManager& manager, GetResourceIdBlock& block) {
  block.resource_id =
      ResourceOfName(manager, TextArgument(block.name), block.resource_class, Site{372})
          .resource_id;
}

void feGetResourceSize(VirezuduManager& manager, GetResourceSizeBlock& block) {
  const ResourceEntry resource =
      manager.VersionWithPart(ResourceOfId(manager, block.resource_id, Site{384}), CHANGED_DATA);
  block.size = resource.size;
  block.compressed = resource.compressed;
}

void feGetResourceName(VirezuduManager& manager, GetResourceNameBlock& block) {
  const ResourceEntry resource =
      manager.VersionWithPart(ResourceOfId(manager, block.resource_id, Site{471}), CHANGED_NAME);
  CopyText(resource.name, block.name);
  block.resource_class = resource.resource_class;
}

void feGetResourceDataRef(VirezuduManager& manager, GetResourceDataRefBlock& block) {
  block.commit_stamp = ResourceOfId(manager, block.resource_id, Site{573}).commit_stamp;
}

}  // namespace kestrune::engine
