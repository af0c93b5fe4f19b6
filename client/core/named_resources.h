// Whatever the library keeps in an infobase besides records is a named resource of the engine: a
// run of bytes with an ID, under a name that is unique in its class. All of these throw when the
// engine fails; those that change something mark the infobase as modified.
#pragma once

#include <kbx.h>

#include <optional>

#include "client/core/api_records.h"
#include "client/core/engine_binding.h"
#include "client/core/item_kinds.h"
#include "client/core/stream_reader.h"
#include "platform/system/bytes.h"

namespace kestrune::client {

// Answers the new ID.
uint32_t CreateNamedResource(VirezuduHandle& infobase, const char* name, uint16_t resource_class,
                             ByteView data = {});

void DeleteNamedResource(VirezuduHandle& infobase, uint32_t id);
void DeleteNamedResource(VirezuduHandle& infobase, const char* name, uint16_t resource_class);
void DeleteNamedResourceIfAny(VirezuduHandle& infobase, const char* name, uint16_t resource_class);
void RenameNamedResource(VirezuduHandle& infobase, const char* old_name, uint16_t resource_class,
                         const char* new_name);

// Reads as much as fits `buffer`, and answers how much that was.
size_t ReadNamedResource(VirezuduHandle& infobase, uint32_t id, ByteSpan buffer);

// Reads up to `limit` bytes.
StreamData ReadNamedResource(VirezuduHandle& infobase, uint32_t id, size_t limit = SIZE_MAX);

// Replaces the data.
void WriteNamedResource(VirezuduHandle& infobase, uint32_t id, ByteView data);

// The ID of a name. When it is missing, Find gives nothing, Get throws and FindOrCreate makes a
// resource without data.
std::optional<uint32_t> FindNamedResource(VirezuduHandle& infobase, const char* name,
                                          uint16_t resource_class);
uint32_t GetNamedResourceId(VirezuduHandle& infobase, const char* name, uint16_t resource_class);
uint32_t FindOrCreateNamedResource(VirezuduHandle& infobase, const char* name,
                                   uint16_t resource_class);

NameBuffer GetNamedResourceName(VirezuduHandle& infobase, uint32_t id);
uint16_t GetNamedResourceClass(VirezuduHandle& infobase, uint32_t id);
uint32_t GetNamedResourceSize(VirezuduHandle& infobase, uint32_t id);

// The whole of each export that gives the name of a style, an object or a VMX item.
KbxStatus ExportResourceName(VirezuduHandle* infobase, const ItemId* id, char* name);

// The stored format of a style or a level has this size; no other is longer.
constexpr size_t PARAGRAPH_RECORD_SIZE = 262;

// The format of a level, field or highlighter is a resource named by that item's ID.
void CreateItemFormat(VirezuduHandle& infobase, ResourceClass format_class, uint32_t item_id,
                      ByteView stored);
uint32_t GetItemFormatId(VirezuduHandle& infobase, ResourceClass format_class, uint32_t item_id);
void DeleteItemFormatIfAny(VirezuduHandle& infobase, ResourceClass format_class, uint32_t item_id);

// Streams, for data that comes or goes in pieces.

struct NewResource {
  EngineResource stream;  // Open for writing.
  uint32_t id;
};
NewResource CreateResourceStream(VirezuduHandle& infobase, const char* name,
                                 uint16_t resource_class);
EngineResource OpenResourceStream(VirezuduHandle& infobase, uint32_t id, protocol::OpenMode mode);

// Fills `buffer` unless the stream ends first, and answers the number of bytes.
size_t ReadResourceStream(protocol::EngineObjectHandle* stream, ByteSpan buffer);
void WriteResourceStream(protocol::EngineObjectHandle* stream, ByteView data);

}  // namespace kestrune::client
