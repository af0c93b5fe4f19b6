/*
 * Creates, writes, reads, renames and destroys VMX items, each stored as a named resource of an
 * infobase. A handle exists only for writing: its constructor enters it in the infobase's
 * vmx_items, writes pass through its writer, and closing takes it off that list and finishes the
 * stream. Reading needs no handle and decodes the stored resource straight to a callback.
 * Destroying consults the list of open handles, so the list has to match the handles that are
 * alive.
 */
#include "client/items/vmx_item_handle.h"

#include "client/content/content_decoder.h"
#include "client/content/stream_writer.h"
#include "client/items/iterator_handle.h"

using namespace kestrune;
using namespace kestrune::client;
using namespace kestrune::protocol;

// The writer is opened on the member `stream`, since `data` has already been moved from by then.
VmxItemHandle::VmxItemHandle(VirezuduHandle& owner, uint32_t item_id, EngineResource data)
    : infobase(owner),
      id(MakeItemId(item_id)),
      stream(std::move(data)),
      writer(OpenContentWriter(*owner.catalog, FE_WRITE_RESOURCE, stream.get())) {
  // Comes last, so a writer that fails to open leaves no half-built handle in the list.
  infobase.vmx_items.Append(*this);
}

KbxStatus Kbx_CreateVmxItem(VirezuduHandle* infobase, const char* kind, const char* name,
                            ItemId* id, VmxItemHandle** item) {
  return Guarded([&] {
    NewResource created =
        CreateResourceStream(*infobase, name, infobase->vmx_kinds.NumberOfOrNew(kind));
    *item = new (infobase->pool) VmxItemHandle(*infobase, created.id, std::move(created.stream));
    // Create passes `id` through StoreIfWanted, whereas Kbx_GetVmxItemID writes to its `id`
    // directly and needs a real one.
    StoreIfWanted(id, MakeItemId(created.id));
    infobase->Announce(EVENT_VMX_ITEM_CREATED, kind, name);
  });
}

KbxStatus Kbx_OpenVmxItem(VirezuduHandle* infobase, const ItemId* id, VmxItemHandle** item) {
  return Guarded([&] {
    EngineResource stream = OpenResourceStream(*infobase, id->parts[0], OpenMode::WRITE);
    *item = new (infobase->pool) VmxItemHandle(*infobase, id->parts[0], std::move(stream));
    // Reached only once the handle exists, so a failed open isn't noted as a change.
    infobase->NoteChange();
  });
}

KbxStatus Kbx_WriteVmxItem(VmxItemHandle* item, int message, uintptr_t value1, uintptr_t value2) {
  return Guarded([&] { item->writer.WriteContentMessage(message, value1, value2); });
}

KbxStatus Kbx_CloseVmxItem(VmxItemHandle* item) {
  // The lambda owns the handle, which is therefore deleted when the call is over, even if closing
  // fails halfway. The caller must not use `item` again, whatever the status. A null item does
  // nothing.
  return Guarded([closing = std::unique_ptr<VmxItemHandle>(item)] {
    if (!closing) return;
    // Unlinked first, so a failure further down leaves no dying handle in the list.
    closing->ListUnlink();
    closing->infobase.NoteChange();
    CloseContentWriter(closing->writer, closing->stream);
    closing->infobase.Announce(EVENT_VMX_ITEM_WRITTEN, &closing->id);
  });
}

KbxStatus Kbx_ReadVmxItem(VirezuduHandle* infobase, const ItemId* id, ContentCallback callback,
                          void* user_value) {
  return Guarded([&] {
    const StreamData content = ReadNamedResource(*infobase, id->parts[0]);
    DecodeContent(*infobase->catalog, content, nullptr, {}, {}, callback, user_value);
  });
}

KbxStatus Kbx_DestroyVmxItem(VirezuduHandle* infobase, const char* kind, const char* name) {
  return Guarded([&] {
    const uint32_t id = infobase->vmx_kinds.MemberId(kind, name);
    const auto is_it = [id](const VmxItemHandle& open) { return open.id.parts[0] == id; };
    // Checked before the deletion, because an open handle still holds a stream on the resource.
    if (infobase->vmx_items.Find(is_it)) Fail(CLIENT_ERR_VMX_ITEM_OPEN, name);
    DeleteNamedResource(*infobase, id);
    infobase->Announce(EVENT_VMX_ITEM_DESTROYED, kind, name);
  });
}

KbxStatus Kbx_RenameVmxItem(VirezuduHandle* infobase, const char* kind, const char* old_name,
                            const char* new_name) {
  return Guarded([&] {
    // An open item may be renamed: its handle knows it by ID and keeps no name.
    RenameNamedResource(*infobase, old_name, infobase->vmx_kinds.NumberOf(kind), new_name);
    infobase->Announce(EVENT_VMX_ITEM_RENAMED, old_name, new_name);
  });
}

KbxStatus Kbx_GetVmxItemID(VirezuduHandle* infobase, const char* kind, const char* name,
                           ItemId* id) {
  return Guarded([&] { *id = MakeItemId(infobase->vmx_kinds.MemberId(kind, name)); });
}

KbxStatus Kbx_GetVmxItemName(VirezuduHandle* infobase, const ItemId* id, char* name) {
  return ExportResourceName(infobase, id, name);
}

KbxStatus Kbx_GetVmxItemClass(VirezuduHandle* infobase, const ItemId* id, char* kind) {
  // No size is passed for `kind`, so the caller must provide room for the longest class name.
  return Guarded([&] { CopyName(infobase->vmx_kinds.ClassOf(id->parts[0]).data(), kind); });
}

KbxStatus Kbx_CreateVmxItemIterator(VirezuduHandle* infobase, const char* kind, const char* pattern,
                                    IteratorHandle** iterator) {
  return Guarded([&] {
    *iterator = NewResourceIterator(*infobase, infobase->vmx_kinds.NumberOfOrNew(kind), pattern);
  });
}
