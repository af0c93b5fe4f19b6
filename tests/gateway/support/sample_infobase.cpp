/*
 * Writes infobases for the tests through the client library. The maker opens a session and creates
 * the infobase, and its chained calls then write to one open record at a time: beginning a record
 * closes the one before, and Commit closes the last before saving. The field guide built at the
 * end is the content that the gateway tests expect to find under their default path.
 */
#include "tests/gateway/support/sample_infobase.h"

#include <utility>

#include "tests/client/support/client_test.h"
#include "tests/gateway/support/pictures.h"

namespace kestrune::test {
namespace {

Formats FormatsOfSize(int points) {
  Formats formats;
  // A twip is a twentieth of a point, so 26 points are 520 twips.
  formats.character.twips = points * 20;
  return formats;
}

// Red on the left and blue on the right.
Bytes TwoColourBitmap() {
  Bytes rows;
  // One bit is one pixel: 16 zeros pick red and 16 ones pick blue. The row is four bytes long
  // already and needs no padding.
  for (int y = 0; y < 16; ++y) rows.insert(rows.end(), {0x00, 0x00, 0xFF, 0xFF});
  return MakeBitmap({32, 16, 1, {{255, 0, 0}, {0, 0, 255}}, rows});
}

}  // namespace

InfobaseMaker::InfobaseMaker(const std::string& path, const std::string& title) {
  Must(Kbx_Initialize());
  Must(Kbx_Login("Owner", nullptr, &session_));
  Must(Kbx_CreateVirezudu(session_, path.c_str(), "ENU", 0, &infobase_));
  Must(Kbx_SetTitle(infobase_, title.c_str()));
  auto underlined = Sized<CharFormat>();
  underlined.mask = CHAR_UNDERLINE;
  underlined.underline = 1;
  Must(Kbx_AddLinkStyle(infobase_, "Link", &underlined, &link_style_));
}

// Nothing is committed here, so a caller must call Commit before the maker goes.
InfobaseMaker::~InfobaseMaker() {
  Kbx_Logout(session_);
  Kbx_Terminate();
}

ItemId InfobaseMaker::AddLevel(const std::string& name, int points) {
  const Formats formats = FormatsOfSize(points);
  return Get<ItemId>(Kbx_AddLevel, infobase_, name.c_str(), "Normal Level", &formats.header,
                     &formats.paragraph, &formats.character);
}

ItemId InfobaseMaker::AddParagraphStyle(const std::string& name, int points) {
  const Formats formats = FormatsOfSize(points);
  return Get<ItemId>(Kbx_AddParaStyle, infobase_, name.c_str(), &formats.header, &formats.paragraph,
                     &formats.character);
}

ItemId InfobaseMaker::AddObject(const std::string& object_class, const std::string& name,
                                ByteView bytes) {
  // The two bytes in front tell the kinds of object apart: 1, 0 for bytes held in the infobase,
  // and 0, 0 for a path to a file outside it.
  Bytes data = {1, 0};
  AppendBytes(data, bytes);
  return StoreObject(object_class, name, data);
}

ItemId InfobaseMaker::AddLinkedObject(const std::string& object_class, const std::string& name,
                                      const std::string& path) {
  Bytes data = {0, 0};
  // The NUL is stored as part of the path.
  AppendBytes(data, AsBytes(path + '\0'));
  return StoreObject(object_class, name, data);
}

ItemId InfobaseMaker::StoreObject(const std::string& object_class, const std::string& name,
                                  const Bytes& data) {
  ItemId id;
  // The call yields two results: the handle, which Get returns, and the id, which is written
  // through the last argument.
  auto* object =
      Get<ObjectHandle*>(Kbx_CreateObject, infobase_, object_class.c_str(), name.c_str(), &id);
  Must(Kbx_WriteObject(object, data.data(), data.size()));
  Must(Kbx_CloseObject(object));
  return id;
}

InfobaseMaker& InfobaseMaker::BeginRecord(const ItemId& level) {
  CloseRecord();
  RecordId id;
  // The new record goes after the last one, or is the first when there is none. Its id arrives in
  // a local because last_ is still being read during the call.
  Must(Kbx_CreateRecord(infobase_, last_ ? &*last_ : nullptr, &level, &id, &record_));
  last_ = id;
  return *this;
}

void InfobaseMaker::CloseRecord() {
  // record_ is cleared as the handle is passed on, so a second call, as from Commit after a closed
  // record, does nothing.
  if (record_ != nullptr) Must(Kbx_CloseRecord(std::exchange(record_, nullptr)));
}

InfobaseMaker& InfobaseMaker::Heading(const ItemId& level, std::string_view text) {
  // The first toggle turns the heading on and the second turns it off. The record stays open, so
  // more can be chained to it, such as a destination.
  return BeginRecord(level).Write(CONTENT_HEADING_TOGGLE).Text(text).Write(CONTENT_HEADING_TOGGLE);
}

InfobaseMaker& InfobaseMaker::Record(std::string_view text) {
  BeginRecord(TEXT_LEVEL);
  // With no text the record is left empty, ready for an object to be written as its first content.
  return text.empty() ? *this : Text(text);
}

InfobaseMaker& InfobaseMaker::Text(std::string_view text) {
  // The length goes along with the pointer, so the text needs no NUL at its end.
  return Write(CONTENT_TEXT, Value(text.data()), text.size());
}

InfobaseMaker& InfobaseMaker::Text(std::string_view text, uint32_t attributes) {
  const auto plain = Sized<CharFormat>();
  CharFormat format = plain;
  format.mask = attributes;
  // All the attributes are set to 1, and the mask decides which of them count: CHAR_BOLD alone
  // gives bold text. The plain format written afterwards keeps the attributes from running on into
  // the next text.
  format.bold = format.italic = format.underline = format.strikeout = format.hidden = 1;
  return Write(CONTENT_CHAR_FORMAT, Value(&format))
      .Text(text)
      .Write(CONTENT_CHAR_FORMAT, Value(&plain));
}

InfobaseMaker& InfobaseMaker::Destination(const std::string& name) {
  return Write(CONTENT_JUMP_DESTINATION, Value(name.c_str()));
}

InfobaseMaker& InfobaseMaker::Link(int message, const void* data, std::string_view text) {
  // The data may be a local of the caller, as it outlives this whole chain of writes.
  return Write(message, Value(&link_style_), Value(data)).Text(text).Write(CONTENT_LINK_END);
}

InfobaseMaker& InfobaseMaker::JumpLink(std::string_view text, const std::string& destination,
                                       const std::string& infobase_title) {
  auto link = Sized<JumpLinkData>();
  link.external = !infobase_title.empty();
  // The copy adds no NUL and stops one short of the field's size, so a long name is cut and the
  // last byte stays as Sized left it.
  infobase_title.copy(link.infobase_name, KBX_NAME_SIZE - 1);
  destination.copy(link.destination_name, KBX_NAME_SIZE - 1);
  return Link(CONTENT_JUMP_LINK, &link, text);
}

InfobaseMaker& InfobaseMaker::QueryLink(std::string_view text, const std::string& query,
                                        bool hits_only) {
  char encoded[512];
  Must(Kbx_EncodeQuery(infobase_, query.c_str(), encoded, sizeof encoded));
  auto link = Sized<QueryLinkData>();
  // The link holds only a pointer, so encoded must live until Link has returned.
  link.query = encoded;
  link.option = hits_only;
  return Link(CONTENT_QUERY_LINK, &link, text);
}

InfobaseMaker& InfobaseMaker::ObjectLink(std::string_view text, const ItemId& object) {
  auto link = Sized<ObjectLinkData>();
  link.object = object;
  return Link(CONTENT_OBJECT_LINK, &link, text);
}

InfobaseMaker& InfobaseMaker::ProgramLink(std::string_view text, const std::string& command_line) {
  return Link(CONTENT_PROGRAM_LINK, command_line.c_str(), text);
}

InfobaseMaker& InfobaseMaker::Popup(std::string_view text, std::string_view contents) {
  const auto popup = Sized<GroupOpenData>();
  // The contents of the popup come first, closed by the group's end, and the text to click on
  // follows, closed by the link's end.
  Write(CONTENT_POPUP_LINK, Value(&link_style_), Value(&popup)).Text(contents);
  return Write(CONTENT_GROUP_END).Text(text).Write(CONTENT_LINK_END);
}

InfobaseMaker& InfobaseMaker::Note(std::string_view contents) {
  const auto note = Sized<GroupOpenData>();
  return Write(CONTENT_GROUP_BEGIN, Value(&note)).Text(contents).Write(CONTENT_GROUP_END);
}

InfobaseMaker& InfobaseMaker::Object(const ItemId& object, int width_twips, int height_twips) {
  auto embedded = Sized<EmbeddedObjectData>();
  embedded.object = object;
  embedded.width = width_twips;
  embedded.height = height_twips;
  return Write(CONTENT_OBJECT, Value(&embedded));
}

InfobaseMaker& InfobaseMaker::Write(int message, uintptr_t value1, uintptr_t value2) {
  // Goes to the open record, so BeginRecord must have come first.
  Must(Kbx_WriteRecord(record_, message, value1, value2));
  return *this;
}

void InfobaseMaker::Commit() {
  CloseRecord();
  Must(Kbx_Commit(infobase_));
}

void MakeFieldGuide(const std::string& path) {
  InfobaseMaker guide(path, "A Field Guide");
  const ItemId part = guide.AddLevel("Part", 26);
  const ItemId chapter = guide.AddLevel("Chapter", 22);
  const ItemId section = guide.AddLevel("Section", 20);
  const ItemId bitmap = guide.AddObject("Bitmap", "Flag", TwoColourBitmap());
  const ItemId metafile = guide.AddObject("Metafile", "Shapes", SampleMetafile());

  // The title page is named by the first part of the bitmap's id, so the bitmap has to be added
  // before this.
  const RecordId title_page = {{bitmap.parts[0]}};
  Must(Kbx_SetTitlePage(guide.Handle(), &title_page));
  Must(Kbx_SetAuthor(guide.Handle(), "A. Walker"));
  Must(Kbx_SetSubject(guide.Handle(), "Birds & mammals"));
  Must(Kbx_SetAbstract(guide.Handle(), "What lives in the fields."));
  Must(Kbx_SetComment(guide.Handle(), "Second edition"));

  guide.Heading(part, "Birds").Heading(chapter, "Falcons").Heading(section, "The kestrel");
  guide.Record("The ").Text("kestrel", CHAR_BOLD).Text(" ").Text("hovers", CHAR_ITALIC);
  // \xE9 is a single byte, an accented e in Latin-1, so pages are tested with text beyond ASCII.
  guide.Text(" secretly", CHAR_HIDDEN).Text(" over the caf\xE9.");
  // The jump leads forward to a destination written further down, and the two names must stay
  // equal.
  guide.Record("See ").JumpLink("the barn owl", "Barn owl's page").Text(", ");
  guide.QueryLink("all owls", "owl", true).Text(" or ");
  guide.ProgramLink("a web site", "browser https://example.org/?a=1&b=2").Text(".");
  guide.Record("It nests on ledges.").Note("Seen in May.").Text(" Hear its ");
  guide.Popup("voice", "A shrill call.").Text(".");
  guide.Record().Object(bitmap).Text(" ").Object(metafile, 2880, 1440);

  guide.Heading(section, "The hobby");
  for (int n = 1; n <= 45; ++n) {
    // Sightings 15, 30 and 45 are of a kestrel and the other 42 of a hobby, so a search for either
    // word has a known number of hits here.
    guide.Record("Sighting " + std::to_string(n) + (n % 15 ? " of a hobby." : " of a kestrel."));
  }
  // The destination belongs to the heading's record, which is still open.
  guide.Heading(chapter, "Owls").Heading(section, "The barn owl").Destination("Barn owl's page");
  guide.Record("The barn owl hunts at dusk.");
  guide.Heading(part, "Mammals").Heading(chapter, "Rodents").Heading(section, "The vole");
  for (int n = 1; n <= 11; ++n) guide.Record("Burrow " + std::to_string(n) + " is under a hedge.");
  guide.Commit();
}

}  // namespace kestrune::test
