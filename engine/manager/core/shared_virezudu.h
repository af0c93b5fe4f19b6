// One open infobase file in this process, with what never changes in it: its language and its word
// dictionary. A shadow has neither, and holds its master instead.
//
// It is held by the managers that have it as a layer, and by its shadows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/manager/language/language.h"
#include "engine/manager/language/word_dictionary.h"
#include "engine/protocol/server_requests.h"
#include "engine/protocol/virezudu_requests.h"
#include "engine/storage/sharing/transaction.h"

namespace kestrune::engine {

// The file's own header counters.
inline constexpr uint16_t ITEM_ID_COUNTER = 1;  // Of items and levels.
inline constexpr uint16_t RESOURCE_ID_COUNTER = 2;
inline constexpr uint16_t RECORD_ID_COUNTER = 3;

// Added to a shadow's counter values, so that they never meet those of its master.
inline constexpr uint32_t SHADOW_COUNTER_OFFSET = 0x0FFFFFFF;

class VirezuduManager;

class SharedVirezudu : public EngineObject, public std::enable_shared_from_this<SharedVirezudu> {
 public:
  using Pointer = std::shared_ptr<SharedVirezudu>;

  // Opens the file that `request` names, if it is of one of the kinds wanted. The request's status
  // tells when a shadow's master has changed. Raises "too many infobases" at the process's limit.
  static Pointer Open(protocol::OpenVirezuduBlock& request, std::initializer_list<FileKind> kinds);

  // Makes a file with its first contents; `master` is for a shadow. A file that is there already is
  // opened as it is.
  static Pointer Create(protocol::OpenVirezuduBlock& request, FileKind kind, std::string_view title,
                        Pointer master = nullptr);

  // Opens the infobase at `path` for reading, as the master of the shadow that `request` names.
  static Pointer OpenAsMaster(const protocol::OpenVirezuduBlock& request, const char* path);

  std::unique_ptr<VirezuduManager> NewManager(bool write_access, std::string_view user_name);

  // Unlike the manager's destructor, this reports a failure to end its levels.
  static void DeleteManager(std::unique_ptr<VirezuduManager> manager);

  SharedVirezuduFile& File() { return file_; }
  FileKind Kind() const { return file_.Kind(); }
  bool IsShadow() const { return Kind() == FileKind::SHADOW; }

  // The master of a shadow; any other infobase itself.
  SharedVirezudu& Bottom() { return master_ ? *master_ : *this; }

  // Of the bottom infobase. A lookup database has no dictionary.
  const Language& GetLanguage() const { return *language_; }
  const WordDictionary* Dictionary() const { return dictionary_ ? &*dictionary_ : nullptr; }

  // `title` is the file's own.
  protocol::VirezuduId Id(std::string_view title) const;

  // The managers that have this file as a layer.
  uint16_t ManagerCount() const { return manager_count_; }
  void AddManager(ChangeListener& manager);
  void RemoveManager(ChangeListener& manager);

 private:
  SharedVirezudu() = default;
  static Pointer New();

  void OpenFile(const protocol::OpenVirezuduBlock& request, OpenFlags flags,
                FileDescription description);
  void RequireKind(std::initializer_list<FileKind> kinds) const;
  void Load(protocol::OpenVirezuduBlock& request);

  // initial_content.cpp
  void WriteInitialContent(const protocol::OpenVirezuduBlock& request);
  void DescribeMaster();

  Pointer master_;
  SharedVirezuduFile file_;
  std::optional<Language> language_;
  std::optional<WordDictionary> dictionary_;
  uint16_t manager_count_ = 0;
};

}  // namespace kestrune::engine
