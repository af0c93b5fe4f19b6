/*
 * Turns work on named resources into engine requests, either on the whole data or piece by piece
 * through a stream. Deleting by name first looks up the ID and then goes on by ID. Writing opens
 * or creates a stream, sends the data in pieces and closes the stream; reading whole data opens a
 * stream for each attempt, since the data can change meanwhile. Whatever alters a resource calls
 * NoteChange on the handle. Item formats are ordinary named resources whose names are made from
 * numbers.
 */
#include "client/core/named_resources.h"

#include <algorithm>
#include <string>

#include "client/core/virezudu_handle.h"

namespace kestrune::client {

using namespace protocol;
namespace {

// A request counts its bytes in 16 bits.
uint16_t PieceOf(size_t size) { return static_cast<uint16_t>(std::min<size_t>(size, UINT16_MAX)); }

// Takes over the stream. CloseOrThrow comes only after all pieces went out, so a failure in
// writing or in closing reaches the caller as an exception.
void WriteAndClose(VirezuduHandle& infobase, EngineResource stream, ByteView data) {
  infobase.NoteChange();  // Even a failed write leaves the resource changed.
  WriteResourceStream(stream.get(), data);
  CloseOrThrow(stream);
}

GetResourceIdBlock IdQuestion(const char* name, uint16_t resource_class) {
  return {.name = CheckedName(name), .resource_class = resource_class};
}

}  // namespace

uint32_t CreateNamedResource(VirezuduHandle& infobase, const char* name, uint16_t resource_class,
                             ByteView data) {
  NewResource created = CreateResourceStream(infobase, name, resource_class);
  // The stream is moved away, but the ID is a plain number and can still be returned below. With
  // empty data no write request is sent, and the new resource is just closed.
  WriteAndClose(infobase, std::move(created.stream), data);
  return created.id;
}

void DeleteNamedResource(VirezuduHandle& infobase, uint32_t id) {
  // Request throws when the engine fails, so a deletion that did not happen does not mark the
  // infobase as changed.
  Request(FE_DESTROY_RESOURCE, infobase.Engine(), ResourceIdBlock{.resource_id = id});
  infobase.NoteChange();
}

void DeleteNamedResource(VirezuduHandle& infobase, const char* name, uint16_t resource_class) {
  // A missing name throws in the lookup, before anything is deleted.
  DeleteNamedResource(infobase, GetNamedResourceId(infobase, name, resource_class));
}

void DeleteNamedResourceIfAny(VirezuduHandle& infobase, const char* name, uint16_t resource_class) {
  // Here a missing name is no error: nothing is requested beyond the lookup, and the infobase is
  // not marked as changed.
  if (const auto id = FindNamedResource(infobase, name, resource_class)) {
    DeleteNamedResource(infobase, *id);
  }
}

void RenameNamedResource(VirezuduHandle& infobase, const char* old_name, uint16_t resource_class,
                         const char* new_name) {
  // The old and the new class are the same, so a rename cannot move a resource to another class.
  Request(FE_RENAME_RESOURCE, infobase.Engine(),
          RenameResourceBlock{.old_name = CheckedName(old_name),
                              .old_class = resource_class,
                              .new_name = CheckedName(new_name),
                              .new_class = resource_class});
  infobase.NoteChange();
}

size_t ReadNamedResource(VirezuduHandle& infobase, uint32_t id, ByteSpan buffer) {
  // The buffer's size is the limit, so the copy below fits. Reading into a vector first keeps the
  // bytes of an abandoned attempt out of the caller's buffer.
  const StreamData data = ReadNamedResource(infobase, id, buffer.size());
  StoreBytes(buffer, 0, data);
  return data.size();
}

StreamData ReadNamedResource(VirezuduHandle& infobase, uint32_t id, size_t limit) {
  StreamData data(&infobase.pool);
  // A function rather than an open stream, because ReadStream needs a new stream each time it
  // starts over.
  const auto open = [&] { return OpenResourceStream(infobase, id, OpenMode::READ); };
  ReadStream(FE_READ_RESOURCE, open, data, limit);
  return data;
}

void WriteNamedResource(VirezuduHandle& infobase, uint32_t id, ByteView data) {
  WriteAndClose(infobase, OpenResourceStream(infobase, id, OpenMode::WRITE), data);
}

std::optional<uint32_t> FindNamedResource(VirezuduHandle& infobase, const char* name,
                                          uint16_t resource_class) {
  const auto found =
      RequestIfFound(FE_GET_RESOURCE_ID, infobase.Engine(), IdQuestion(name, resource_class));
  if (!found) return std::nullopt;
  return uint32_t{found->resource_id};
}

uint32_t GetNamedResourceId(VirezuduHandle& infobase, const char* name, uint16_t resource_class) {
  // Asks the same question as FindNamedResource, but through Request, for which a missing name is
  // a failure.
  return Request(FE_GET_RESOURCE_ID, infobase.Engine(), IdQuestion(name, resource_class))
      .resource_id;
}

uint32_t FindOrCreateNamedResource(VirezuduHandle& infobase, const char* name,
                                   uint16_t resource_class) {
  const auto id = FindNamedResource(infobase, name, resource_class);
  return id ? *id : CreateNamedResource(infobase, name, resource_class);
}

NameBuffer GetNamedResourceName(VirezuduHandle& infobase, uint32_t id) {
  NameBuffer name = {};
  Request(FE_GET_RESOURCE_NAME, infobase.Engine(),
          GetResourceNameBlock{.resource_id = id, .name = name.data()});
  return name;
}

uint16_t GetNamedResourceClass(VirezuduHandle& infobase, uint32_t id) {
  // The same request that gives the name, without a buffer for it, since only the class in the
  // answer is wanted.
  return Request(FE_GET_RESOURCE_NAME, infobase.Engine(), GetResourceNameBlock{.resource_id = id})
      .resource_class;
}

uint32_t GetNamedResourceSize(VirezuduHandle& infobase, uint32_t id) {
  return Request(FE_GET_RESOURCE_SIZE, infobase.Engine(), GetResourceSizeBlock{.resource_id = id})
      .size;
}

KbxStatus ExportResourceName(VirezuduHandle* infobase, const ItemId* id, char* name) {
  // Only the first part of the ItemId is used: it is the resource ID.
  return Guarded([&] { CopyName(GetNamedResourceName(*infobase, id->parts[0]).data(), name); });
}

NewResource CreateResourceStream(VirezuduHandle& infobase, const char* name,
                                 uint16_t resource_class) {
  const auto created =
      Request(FE_CREATE_RESOURCE, infobase.Engine(),
              CreateResourceBlock{.name = CheckedName(name), .resource_class = resource_class});
  // Noted as soon as the resource exists, so that one left without data counts as a change too.
  infobase.NoteChange();
  return {EngineResource(created.handle), created.resource_id};
}

EngineResource OpenResourceStream(VirezuduHandle& infobase, uint32_t id, OpenMode mode) {
  const OpenResourceBlock block{.resource_id = id, .mode = mode};
  return EngineResource(Request(FE_OPEN_RESOURCE, infobase.Engine(), block).handle);
}

size_t ReadResourceStream(EngineObjectHandle* stream, ByteSpan buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    // One request asks for at most 65,535 bytes: a buffer of 100,000 is filled by requests for
    // 65,535 and 34,465.
    const ReadBlock wanted{.buffer = &buffer[done], .count = PieceOf(buffer.size() - done)};
    const uint16_t count = Request(FE_READ_RESOURCE, stream, wanted).count;
    done += count;
    // Fewer bytes than asked for mean that the stream has ended.
    if (count < wanted.count) break;
  }
  return done;
}

void WriteResourceStream(EngineObjectHandle* stream, ByteView data) {
  // Sends 150,000 bytes as 65,535, 65,535 and 18,930. The pieces must go in order, since a request
  // carries no position.
  while (!data.empty()) {
    const uint16_t count = PieceOf(data.size());
    Request(FE_WRITE_RESOURCE, stream, WriteBlock{.data = data.data(), .count = count});
    data = data.subspan(count);
  }
}

void CreateItemFormat(VirezuduHandle& infobase, ResourceClass format_class, uint32_t item_id,
                      ByteView stored) {
  // Item 42 gets the name "42"; the class keeps it apart from a format of another kind with the
  // same number. The temporary string lives until the call returns.
  CreateNamedResource(infobase, std::to_string(item_id).c_str(), format_class, stored);
}

uint32_t GetItemFormatId(VirezuduHandle& infobase, ResourceClass format_class, uint32_t item_id) {
  return GetNamedResourceId(infobase, std::to_string(item_id).c_str(), format_class);
}

void DeleteItemFormatIfAny(VirezuduHandle& infobase, ResourceClass format_class, uint32_t item_id) {
  DeleteNamedResourceIfAny(infobase, std::to_string(item_id).c_str(), format_class);
}

}  // namespace kestrune::client
