#include "client/items/object_handle.h"

#include "client/core/failure_words.h"
#include "client/items/iterator_handle.h"

using namespace kestrune;
using namespace kestrune::client;
using namespace kestrune::protocol;

KbxStatus Kbx_CreateObject(VirezuduHandle* infobase, const char* class_name, const char* name,
                           ItemId* id, ObjectHandle** object) {
  return Guarded([&] {
    const FailureSubject subject("create " + ObjectWords(name), infobase->path);
    NewResource created =
        CreateResourceStream(*infobase, name, infobase->object_classes.NumberOfOrNew(class_name));
    if (object != nullptr) {
      *object = new (infobase->pool) ObjectHandle(*infobase, created.id, std::move(created.stream));
      (*object)->created = true;
    } else {
      CloseOrThrow(created.stream);  // Nobody could close it later.
    }
    StoreIfWanted(id, MakeItemId(created.id));
    infobase->Announce(EVENT_OBJECT_CREATED, class_name, name);
  });
}

KbxStatus Kbx_OpenObject(VirezuduHandle* infobase, const ItemId* id, ObjectHandle** object) {
  return Guarded([&] {
    const FailureSubject subject("open " + ObjectWords(id->parts[0]), infobase->path);
    EngineResource stream = OpenResourceStream(*infobase, id->parts[0], OpenMode::READ);
    *object = new (infobase->pool) ObjectHandle(*infobase, id->parts[0], std::move(stream));
  });
}

KbxStatus Kbx_ReadObject(ObjectHandle* object, void* buffer, uint32_t size, uint32_t* size_read) {
  return Guarded([&] {
    const FailureSubject subject("read " + ObjectWords(object->id.parts[0]), object->infobase.path);
    const size_t count =
        ReadResourceStream(object->stream.get(), {static_cast<uint8_t*>(buffer), size});
    StoreIfWanted(size_read, static_cast<uint32_t>(count));
  });
}

KbxStatus Kbx_WriteObject(ObjectHandle* object, const void* data, uint32_t size) {
  return Guarded([&] {
    const FailureSubject subject("write " + ObjectWords(object->id.parts[0]),
                                 object->infobase.path);
    object->written = true;
    object->infobase.NoteChange();
    WriteResourceStream(object->stream.get(), {static_cast<const uint8_t*>(data), size});
  });
}

KbxStatus Kbx_CloseObject(ObjectHandle* object) {
  return Guarded([closing = std::unique_ptr<ObjectHandle>(object)] {
    if (!closing) return;
    closing->ListUnlink();
    if (closing->created || closing->written) closing->infobase.NoteChange();
    CloseOrThrow(closing->stream);
    if (closing->written) closing->infobase.Announce(EVENT_OBJECT_WRITTEN, &closing->id);
  });
}

KbxStatus Kbx_GetObjectSize(ObjectHandle* object, uint32_t* size) {
  return Guarded([&] {
    const FailureSubject subject("read the size of " + ObjectWords(object->id.parts[0]),
                                 object->infobase.path);
    *size = GetNamedResourceSize(object->infobase, object->id.parts[0]);
  });
}

KbxStatus Kbx_DestroyObject(VirezuduHandle* infobase, const char* class_name, const char* name) {
  return Guarded([&] {
    const FailureSubject subject("destroy " + ObjectWords(name), infobase->path);
    const uint32_t id = infobase->object_classes.MemberId(class_name, name);
    const auto is_it = [id](const ObjectHandle& open) { return open.id.parts[0] == id; };
    if (infobase->objects.Find(is_it)) Fail(CLIENT_ERR_OBJECT_OPEN, name);
    DeleteNamedResource(*infobase, id);
    infobase->Announce(EVENT_OBJECT_DESTROYED, class_name, name);
  });
}

KbxStatus Kbx_RenameObject(VirezuduHandle* infobase, const char* class_name, const char* old_name,
                           const char* new_name) {
  return Guarded([&] {
    const FailureSubject subject("rename " + ObjectWords(old_name), infobase->path);
    RenameNamedResource(*infobase, old_name, infobase->object_classes.NumberOf(class_name),
                        new_name);
    infobase->Announce(EVENT_OBJECT_RENAMED, old_name, new_name);
  });
}

KbxStatus Kbx_GetObjectID(VirezuduHandle* infobase, const char* class_name, const char* name,
                          ItemId* id) {
  return Guarded([&] {
    const FailureSubject subject("find " + ObjectWords(name), infobase->path);
    *id = MakeItemId(infobase->object_classes.MemberId(class_name, name));
  });
}

KbxStatus Kbx_GetObjectName(VirezuduHandle* infobase, const ItemId* id, char* name) {
  return Guarded([&] {
    const FailureSubject subject("find the name of " + ObjectWords(id->parts[0]), infobase->path);
    Check(ExportResourceName(infobase, id, name));
  });
}

KbxStatus Kbx_GetObjectClass(VirezuduHandle* infobase, const ItemId* id, char* class_name) {
  return Guarded([&] {
    const FailureSubject subject("find the class of " + ObjectWords(id->parts[0]), infobase->path);
    CopyName(infobase->object_classes.ClassOf(id->parts[0]).data(), class_name);
  });
}

KbxStatus Kbx_CreateObjectIterator(VirezuduHandle* infobase, const char* class_name,
                                   const char* pattern, IteratorHandle** iterator) {
  return Guarded([&] {
    *iterator =
        NewResourceIterator(*infobase, infobase->object_classes.NumberOf(class_name), pattern);
  });
}
