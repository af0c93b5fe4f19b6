// Infobases for the gateway's tests, made through kbx.h.
#pragma once

#include <kbx.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/bytes.h"

namespace kestrune::test {

// Writes an infobase record by record. Every failure throws.
class InfobaseMaker {
 public:
  InfobaseMaker(const std::string& path, const std::string& title);
  InfobaseMaker(const InfobaseMaker&) = delete;
  ~InfobaseMaker();

  VirezuduHandle* Handle() const { return infobase_; }

  // A level of headings below those that are there.
  ItemId AddLevel(const std::string& name, int points);
  ItemId AddParagraphStyle(const std::string& name, int points);
  ItemId AddObject(const std::string& object_class, const std::string& name, ByteView bytes);
  // An object that names the file which holds it.
  ItemId AddLinkedObject(const std::string& object_class, const std::string& name,
                         const std::string& path);

  // Each of these two begins a record; the others add to it.
  InfobaseMaker& Heading(const ItemId& level, std::string_view text);
  InfobaseMaker& Record(std::string_view text = {});

  InfobaseMaker& Text(std::string_view text);
  // With the CHAR_ attributes in `attributes` switched on.
  InfobaseMaker& Text(std::string_view text, uint32_t attributes);
  InfobaseMaker& Destination(const std::string& name);
  InfobaseMaker& JumpLink(std::string_view text, const std::string& destination,
                          const std::string& infobase_title = {});
  InfobaseMaker& QueryLink(std::string_view text, const std::string& query, bool hits_only);
  InfobaseMaker& ObjectLink(std::string_view text, const ItemId& object);
  InfobaseMaker& ProgramLink(std::string_view text, const std::string& command_line);
  InfobaseMaker& Popup(std::string_view text, std::string_view contents);
  InfobaseMaker& Note(std::string_view contents);
  InfobaseMaker& Object(const ItemId& object, int width_twips = 0, int height_twips = 0);
  InfobaseMaker& Write(int message, uintptr_t value1 = 0, uintptr_t value2 = 0);

  void Commit();

 private:
  InfobaseMaker& BeginRecord(const ItemId& level);
  InfobaseMaker& Link(int message, const void* data, std::string_view text);
  ItemId StoreObject(const std::string& object_class, const std::string& name, const Bytes& data);
  void CloseRecord();

  SessionHandle* session_ = nullptr;
  VirezuduHandle* infobase_ = nullptr;
  RecordHandle* record_ = nullptr;
  std::optional<RecordId> last_;
  ItemId link_style_ = {};
};

// "A Field Guide", with one of everything. Its 70 records are:
//
//    1  Birds                  (level Part)
//    2    Falcons              (level Chapter)
//    3      The kestrel        (level Section)
//    4        "The kestrel hovers over the café." with a bold, an italic and a hidden word
//    5        links: "the barn owl" (jump), "all owls" (query), "a web site" (web)
//    6        a note ("Seen in May."), and the popup link "voice" ("A shrill call.")
//    7        a bitmap of 32 by 16 pixels and a metafile of 192 by 96
//    8      The hobby
//    9-53     "Sighting 1 ..." to "Sighting 45 ...", every fifteenth of them of a kestrel
//   54    Owls
//   55      The barn owl       (the jump link's destination)
//   56        "The barn owl hunts at dusk."
//   57  Mammals
//   58    Rodents
//   59      The vole
//   60-70     "Burrow 1 ..." to "Burrow 11 ..."
//
// The bitmap is its title page too, and it has an author, a subject, an abstract and a comment.
void MakeFieldGuide(const std::string& path);

}  // namespace kestrune::test
