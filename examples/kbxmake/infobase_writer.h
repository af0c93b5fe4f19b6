// Writes a document as a new infobase. This is the model for a program that uses kbx.h to write:
// log in, create, add levels, styles and objects, write the records in order, commit.
#pragma once

#include <kbx.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "document.h"
#include "picture.h"

namespace kbxmake {

// Logging out closes the infobase, and whatever a failure left open in it.
class Session {
 public:
  Session();
  Session(const Session&) = delete;
  ~Session();

  SessionHandle* Handle() const { return handle_; }

 private:
  SessionHandle* handle_ = nullptr;
};

// Each call throws std::runtime_error, with the reason, when it fails. The `records` of the text
// are committed in batches, which keeps the engine's memory within a few times `text_bytes`, so a
// file that is not finished holds some of them: only a finished file is whole.
class InfobaseWriter {
 public:
  static constexpr unsigned HEADING_DEPTHS = 6;

  InfobaseWriter(const std::filesystem::path& path, size_t text_bytes, size_t records);

  void SetTitle(const std::string& title);
  // Before the records that show it.
  void AddPicture(const std::string& path, const Picture& picture);
  void Write(const Block& block);
  // Makes it all durable.
  void Finish();

 private:
  void AddHeadingLevel(unsigned depth);
  bool EndIsNear() const;
  void Commit();
  void Send(ContentCode code, const void* first = nullptr, const void* second = nullptr);
  void SendText(const std::string& text);
  void WriteSpan(const Span& span);
  void SetStyle(uint8_t style);

  const Session session_;
  VirezuduHandle* infobase_ = nullptr;
  std::array<ItemId, HEADING_DEPTHS + 1> levels_ = {};  // By depth; 0 is ordinary text.
  ItemId link_style_ = {};
  std::map<std::string, ItemId> pictures_;
  RecordHandle* record_ = nullptr;
  RecordId previous_ = {};
  size_t batch_bytes_;
  size_t records_ = 0;
  size_t all_records_;
  size_t committed_records_ = 0;
  size_t uncommitted_ = 0;  // Bytes of content written since the last commit, about.
  uint8_t style_ = PLAIN;
};

}  // namespace kbxmake
