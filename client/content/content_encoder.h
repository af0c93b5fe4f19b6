// Turns content messages into the content stream.
#pragma once

#include <kbx.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "client/core/catalog.h"
#include "platform/system/bytes.h"

namespace kestrune::client {

// Encodes the content of one record or VMX item. Destroying it writes nothing: call Flush first.
class ContentWriterState {
 public:
  static constexpr size_t BUFFER_SIZE = 512;

  // Takes the next piece of the stream, at most BUFFER_SIZE bytes. It fails by throwing.
  using Sink = std::function<void(ByteView)>;

  // `catalog` must outlive the writer.
  ContentWriterState(Catalog& catalog, Sink sink) : catalog_(catalog), sink_(std::move(sink)) {}

  // Encodes one message and hands every full buffer to the sink. A message that is refused leaves
  // the stream as it was. CONTENT_LEVEL is not content, and is ignored like any unknown code.
  void WriteContentMessage(int code, uintptr_t value1, uintptr_t value2);

  // Hands the rest to the sink, if there is any.
  void Flush();

 private:
  struct OpenGroup {
    CharFormat outer_format;
    uint32_t item;  // The built-in item of notes or of popups.
  };

  void Encode(int code, uintptr_t value1, uintptr_t value2);
  void WriteItem(uint8_t tag, uint8_t sub, ByteView payload = {}, bool long_length = false);
  void WriteText(ByteView text);
  void WriteTabs(uintptr_t count);
  void WriteTableMessage(int code, uintptr_t value);
  void WriteName(uint32_t item, ResourceClass older_class, std::string_view name);
  void WriteLink(int code, uint32_t style, uintptr_t data);
  void WriteObject(const EmbeddedObjectData& object);
  void WriteNote(const GroupOpenData& note);
  void BeginGroup(uint32_t item);
  void EndGroup();
  bool IsOpen(uint32_t group_item) const;
  void SendFullBuffers();

  Catalog& catalog_;
  Sink sink_;
  Bytes stream_;            // What the sink has not had yet.
  CharFormat format_ = {};  // What the stream has set so far in the current group.
  std::vector<OpenGroup> groups_;
};

}  // namespace kestrune::client
