// imresour: named resources, the byte streams that an infobase keeps under a class and a name.
#include "engine/manager/entry/imanager.h"
#include "engine/manager/model/key_matchers.h"
#include "engine/manager/model/resource_handle.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

ResourceEntry ResourceOfId(const VirezuduManager& manager, uint32_t id, Site site) {
  ResourceEntry resource;
  if (!manager.FindResourceById(id, resource)) Raise(Message::NOT_FOUND, site);
  return resource;
}

ResourceEntry ResourceOfName(const VirezuduManager& manager, std::string_view name,
                             uint16_t resource_class, Site site) {
  ResourceEntry resource;
  if (!manager.FindResourceByName(name, resource_class, resource)) Raise(Message::NOT_FOUND, site);
  return resource;
}

// The resource as it stands once no other connection can change it.
ResourceEntry ClaimResource(VirezuduManager& manager, uint32_t id, Site site) {
  manager.RefreshLayerCaches();
  ResourceEntry resource = ResourceOfId(manager, id, site);
  manager.ClaimResourceName(resource.name, resource.resource_class);
  return resource;
}

void WriteName(VirezuduManager& manager, const ResourceEntry& resource) {
  ResourceNameEntry name(manager.GetLanguage());
  name.SetFromResource(resource);
  manager.WriteEntry(name);
}

// Replaces the name entry by a deletion marker that tells whose name it was.
void ReplaceEntry(VirezuduManager& manager, const ResourceEntry& resource) {
  ResourceNameEntry name(manager.GetLanguage());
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
  if (!manager.FindResourceById(stream.ResourceId(), resource)) {
    ThrowTraced("imresour", 316, IMPOSSIBLE_ARGUMENT);
  }
  // The claim of the open has lapsed if there was a commit since.
  manager.ClaimResourceName(resource.name, resource.resource_class);
  manager.ChangeEntry(resource, CHANGED_DATA,
                      [&] { stream.StoreData(resource, manager.TopStore()); });
}

}  // namespace

void VirezuduManager::AddResource(ResourceEntry& resource) {
  resource.resource_id = NextCounterValue(RESOURCE_ID_COUNTER);
  WriteEntry(resource);
  WriteName(*this, resource);
}

void VirezuduManager::ClaimResourceName(std::string_view name, uint16_t resource_class) {
  ResourceNameClaim claim(resource_class, GetLanguage().ToLower(name));
  TakeClaim(claim);
}

bool VirezuduManager::FindResourceById(uint32_t id, ResourceEntry& entry) const {
  entry.resource_id = id;
  return FindEntry(entry);
}

bool VirezuduManager::FindResourceName(std::string_view name, uint16_t resource_class,
                                       ResourceNameEntry& entry) const {
  if (name.size() >= NAME_SIZE) return false;
  entry.Bind(GetLanguage());
  entry.resource_class = resource_class;
  entry.name.Set(name);
  return FindEntry(entry);
}

bool VirezuduManager::FindResourceByName(std::string_view name, uint16_t resource_class,
                                         ResourceEntry& entry) const {
  ResourceNameEntry named;
  return FindResourceName(name, resource_class, named) &&
         FindResourceById(named.resource_id, entry);
}

void VirezuduManager::feCreateResource(CreateResourceBlock& block) {
  RequireWriteAccess(Site{36});
  const std::string_view name = NameArgument(block.name);
  std::unique_ptr<ResourceHandle> stream;
  RunUnitOfWork([&] {
    ClaimResourceName(name, block.resource_class);
    RefreshLayerCaches();
    if (ResourceEntry other; FindResourceByName(name, block.resource_class, other)) {
      Raise(Message::ALREADY_EXISTS, Site{58});
    }
    ResourceEntry resource;
    resource.resource_class = block.resource_class;
    resource.name = name;
    resource.compressed = block.compressed != 0;
    AddResource(resource);
    stream = std::make_unique<ResourceHandle>(resource, ScratchStore());
  });
  block.resource_id = stream->ResourceId();
  block.handle = NewObjectHandle(block.header.target, std::move(stream));
}

void VirezuduManager::feOpenResource(OpenResourceBlock& block) {
  const bool writing = block.mode == OpenMode::WRITE;
  if (writing) RequireWriteAccess(Site{127});
  const ResourceEntry resource = writing ? ClaimResource(*this, block.resource_id, Site{135})
                                         : ResourceOfId(*this, block.resource_id, Site{135});
  block.commit_stamp = resource.commit_stamp;
  block.handle = NewObjectHandle(
      block.header.target, writing ? std::make_unique<ResourceHandle>(resource, ScratchStore())
                                   : OpenForReading(*this, resource));
}

void VirezuduManager::feCloseResource(MethodBlock& block) {
  auto& stream = ObjectOf<ResourceHandle>(block.target);
  if (!stream.IsWriting() || stream.IsBroken()) return FreeObjectHandle(block.target);
  StoreAndFreeHandle(block.target, Site{127}, [&] { WriteBackResource(*this, stream); });
}

void VirezuduManager::feReadResource(ReadBlock& block) {
  auto& stream = ObjectOf<ResourceHandle>(block.header.target);
  if (block.count > 0 && !block.buffer) Throw(IMPOSSIBLE_ARGUMENT);
  block.count =
      static_cast<uint16_t>(stream.Read({static_cast<uint8_t*>(block.buffer), block.count}));
}

void VirezuduManager::feWriteResource(WriteBlock& block) {
  auto& stream = ObjectOf<ResourceHandle>(block.header.target);
  if (block.count > 0 && !block.data) Throw(IMPOSSIBLE_ARGUMENT);
  if (!stream.IsWriting() && !stream.IsBroken())
    ClaimResource(*this, stream.ResourceId(), Site{135});
  stream.Write({static_cast<const uint8_t*>(block.data), block.count});
}

void VirezuduManager::feSeekResource(SeekResourceBlock& block) {
  if (block.origin > SEEK_FROM_END) Throw(IMPOSSIBLE_ARGUMENT);
  const auto origin = static_cast<SeekOrigin>(block.origin);
  const int64_t offset = origin == SeekOrigin::CURRENT
                             ? int64_t{static_cast<int32_t>(block.position)}
                             : int64_t{block.position};
  block.position = ObjectOf<ResourceHandle>(block.header.target).Seek(offset, origin);
}

void VirezuduManager::feDestroyResource(ResourceIdBlock& block) {
  ResourceEntry resource = ClaimResource(*this, block.resource_id, Site{347});
  ReplaceEntry(*this, resource);
  RemoveEntry(resource);
}

void VirezuduManager::feRenameResource(RenameResourceBlock& block) {
  const std::string_view old_name = NameArgument(block.old_name);
  const std::string_view new_name = NameArgument(block.new_name);
  ClaimResourceName(new_name, block.new_class);
  ClaimResourceName(old_name, block.old_class);
  RefreshLayerCaches();

  ResourceEntry resource = ResourceOfName(*this, old_name, block.old_class, Site{519});
  ResourceEntry other;
  if (FindResourceByName(new_name, block.new_class, other) &&
      other.resource_id != resource.resource_id) {
    Raise(Message::ALREADY_EXISTS, Site{526});
  }
  ReplaceEntry(*this, resource);
  ChangeEntry(resource, CHANGED_NAME, [&] {
    resource.name = new_name;
    resource.resource_class = block.new_class;
  });
  WriteName(*this, resource);
}

void VirezuduManager::feClaimResourceName(ResourceIdBlock& block) {
  RequireWriteAccess(Site{448});
  ClaimResource(*this, block.resource_id, Site{457});
}

void VirezuduManager::feEnumResources(EnumResourcesBlock& block) {
  const auto report = [&](ResourceNameEntry& entry, int32_t index) {
    return !block.callback ||
           block.callback(entry.name.Get().c_str(), entry.resource_class, entry.resource_id,
                          static_cast<uint16_t>(index), block.user_value) != 0;
  };
  ResourceNameMatcher matcher({GetLanguage(), TextArgument(block.pattern), block.resource_class},
                              report);
  ResourceNameEntry start(GetLanguage());
  start.resource_class = block.resource_class;
  start.name.key = matcher.Pattern().StartKey(block.start);
  block.steps = Enumerate(start, matcher, block.steps, block.forward != 0);
}

void VirezuduManager::feGetResourceId(GetResourceIdBlock& block) {
  block.resource_id =
      ResourceOfName(*this, TextArgument(block.name), block.resource_class, Site{372}).resource_id;
}

void VirezuduManager::feGetResourceSize(GetResourceSizeBlock& block) {
  const ResourceEntry resource =
      VersionWithPart(ResourceOfId(*this, block.resource_id, Site{384}), CHANGED_DATA);
  block.size = resource.size;
  block.compressed = resource.compressed;
}

void VirezuduManager::feGetResourceName(GetResourceNameBlock& block) {
  const ResourceEntry resource =
      VersionWithPart(ResourceOfId(*this, block.resource_id, Site{471}), CHANGED_NAME);
  CopyText(resource.name, block.name);
  block.resource_class = resource.resource_class;
}

void VirezuduManager::feGetResourceDataRef(GetResourceDataRefBlock& block) {
  block.commit_stamp = ResourceOfId(*this, block.resource_id, Site{573}).commit_stamp;
}

}  // namespace kestrune::engine
