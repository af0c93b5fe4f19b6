#include "engine/manager/model/resource_entries.h"

namespace kestrune::engine {

const RecordLayout& ResourceEntry::Layout() {
  return LAYOUT<Field<'L', &ResourceEntry::resource_id>, Field<'s', &ResourceEntry::resource_class>,
                Field<'p', &ResourceEntry::name>, Field<'R', &ResourceEntry::data>,
                Field<'l', &ResourceEntry::size>, Field<'l', &ResourceEntry::commit_stamp>,
                Field<'s', &ResourceEntry::compressed>>;
}

bool ResourceEntry::Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) {
  const auto& resource = static_cast<const ResourceEntry&>(other);
  if (Carries(resource, CHANGED_DATA)) {
    CopyBlockChain(other_store, resource.data, store, data, BlockCategory::RESOURCE_DATA);
    size = resource.size;
    compressed = resource.compressed;
  }
  if (Carries(resource, CHANGED_NAME)) {
    name = resource.name;
    resource_class = resource.resource_class;
  }
  commit_stamp = resource.commit_stamp;
  return true;
}

const RecordLayout& ResourceNameEntry::Layout() {
  return LAYOUT<Field<'S', &ResourceNameEntry::resource_class>,
                Field<'N', &ResourceNameEntry::name, &NameKey::key>,
                Field<'b', &ResourceNameEntry::name, &NameKey::case_mask>,
                Field<'l', &ResourceNameEntry::resource_id>,
                Field<'l', &ResourceNameEntry::hidden_id>>;
}

void ResourceNameEntry::SetFromResource(const ResourceEntry& resource) {
  resource_class = resource.resource_class;
  name.Set(resource.name);
  resource_id = resource.resource_id;
}

}  // namespace kestrune::engine
