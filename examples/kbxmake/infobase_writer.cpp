#include "infobase_writer.h"

#include <kbx.h>

#include <array>
#include <map>
#include <stdexcept>
#include <utility>

namespace kbxmake {
namespace {

constexpr unsigned HEADING_DEPTHS = 6;
constexpr int TWIPS_PER_POINT = 20;

// The gateway knows a heading by its size: these are the points of <H1> to <H6>.
constexpr int HEADING_POINTS[HEADING_DEPTHS] = {24, 22, 20, 18, 16, 14};

// The gateway shows a program link as a web link when its program is named under HTTPBROWSER.
constexpr char BROWSER_COMMAND[] = "browser ";
constexpr size_t MAX_PROGRAM_LINK = 511;

void Check(KbxStatus status) {
  constexpr std::string_view FAILED_WRITE = "ERROR 4.";
  if (status == STATUS_OK) return;
  const std::string error = Kbx_GetError();
  throw std::runtime_error(error.starts_with(FAILED_WRITE) ? "the disk is full or failing" : error);
}

// Every API record carries its own size.
template <typename Record>
Record NewRecord() {
  Record record = {};
  record.size = sizeof record;
  return record;
}

// Logging out closes the infobase, and whatever a failure left open in it.
class Session {
 public:
  Session() {
    Check(Kbx_Initialize());
    if (Kbx_Login("Owner", nullptr, &handle_) == STATUS_OK) return;
    const std::string reason = Kbx_GetError();
    Kbx_Terminate();
    throw std::runtime_error("the engine does not start: " + reason);
  }
  Session(const Session&) = delete;
  ~Session() {
    Kbx_Logout(handle_);
    Kbx_Terminate();
  }

  SessionHandle* Handle() const { return handle_; }

 private:
  SessionHandle* handle_ = nullptr;
};

// An address may hold only printable ASCII.
std::string WebLinkCommand(const std::string& address) {
  constexpr char HEX[] = "0123456789ABCDEF";
  std::string command = BROWSER_COMMAND;
  for (const unsigned char c : address) {
    command += c > ' ' && c <= '~' ? std::string(1, c) : std::string{'%', HEX[c / 16], HEX[c % 16]};
  }
  if (command.size() > MAX_PROGRAM_LINK) throw std::runtime_error("too long a link: " + address);
  return command;
}

class Writer {
 public:
  Writer(const Session& session, const std::filesystem::path& path) {
    Check(Kbx_CreateVirezudu(session.Handle(), path.c_str(), "ENU", 0, &infobase_));
    for (unsigned depth = 1; depth <= HEADING_DEPTHS; ++depth) AddHeadingLevel(depth);
    const auto plain = NewRecord<CharFormat>();
    Check(Kbx_AddLinkStyle(infobase_, "Link", &plain, &link_style_));
  }

  void Write(const Document& document, const ProgressReport& progress) {
    Check(Kbx_SetTitle(infobase_, document.title.c_str()));
    for (const auto& [path, picture] : document.pictures) AddPicture(path, picture);

    RecordId previous = {};
    size_t written = 0;
    for (const Block& block : document.blocks) {
      RecordId id;
      Check(Kbx_CreateRecord(infobase_, written > 0 ? &previous : nullptr, &levels_[block.depth],
                             &id, &record_));
      WriteBlock(block);
      Check(Kbx_CloseRecord(record_));
      previous = id;
      progress(++written);
    }
    Check(Kbx_Commit(infobase_));
  }

 private:
  // Each goes just above the level of ordinary text.
  void AddHeadingLevel(unsigned depth) {
    const auto header = NewRecord<ParaStyleHeader>();
    auto paragraph = NewRecord<ParaFormat>();
    auto character = NewRecord<CharFormat>();
    paragraph.mask = character.mask = KBX_ALL_ATTRIBUTES;
    std::string_view("Times New Roman").copy(character.face_name, sizeof character.face_name - 1);
    character.twips = HEADING_POINTS[depth - 1] * TWIPS_PER_POINT;

    const std::string name = "Heading " + std::to_string(depth);
    Check(Kbx_AddLevel(infobase_, name.c_str(), "Normal Level", &header, &paragraph, &character,
                       &levels_[depth]));
  }

  // The gateway shows the objects of these two classes. Their data begins with a 16-bit word: after
  // a 1 comes the picture's file, after a 0 its path.
  void AddPicture(const std::string& path, const Picture& picture) {
    const std::string name = "Picture " + std::to_string(pictures_.size() + 1);
    const std::string data = std::string{1, 0} + picture.file;
    ObjectHandle* object = nullptr;
    Check(Kbx_CreateObject(infobase_, picture.is_bitmap ? "Bitmap" : "Metafile", name.c_str(),
                           &pictures_[path], &object));
    Check(Kbx_WriteObject(object, data.data(), data.size()));
    Check(Kbx_CloseObject(object));
  }

  // A message's two values are addresses or numbers.
  void Send(ContentCode code, const void* first = nullptr, const void* second = nullptr) {
    Check(Kbx_WriteRecord(record_, code, reinterpret_cast<uintptr_t>(first),
                          reinterpret_cast<uintptr_t>(second)));
  }
  void SendText(const std::string& text) {
    Check(Kbx_WriteRecord(record_, CONTENT_TEXT, reinterpret_cast<uintptr_t>(text.data()),
                          text.size()));
  }

  void WriteBlock(const Block& block) {
    style_ = PLAIN;
    for (const std::string& name : block.destinations) Send(CONTENT_JUMP_DESTINATION, name.c_str());
    if (block.depth > 0) Send(CONTENT_HEADING_TOGGLE);
    for (const Span& span : block.spans) WriteSpan(span);
    if (block.depth > 0) Send(CONTENT_HEADING_TOGGLE);
  }

  void WriteSpan(const Span& span) {
    // Ending a style before whatever is not text keeps the tags of a page properly nested.
    if (span.kind != Span::LINE_BREAK) SetStyle(span.style);
    switch (span.kind) {
      case Span::TEXT: return SendText(span.text);
      case Span::LINE_BREAK: return Send(CONTENT_LINE_BREAK);
      case Span::PARAGRAPH_BREAK: return Send(CONTENT_PARAGRAPH_BREAK);
      case Span::LINK_END: return Send(CONTENT_LINK_END);
      case Span::WEB_LINK:
        return Send(CONTENT_PROGRAM_LINK, &link_style_, WebLinkCommand(span.text).c_str());
      case Span::JUMP_LINK: {
        auto link = NewRecord<JumpLinkData>();
        span.text.copy(link.destination_name, sizeof link.destination_name - 1);
        return Send(CONTENT_JUMP_LINK, &link_style_, &link);
      }
      case Span::PICTURE: {
        auto picture = NewRecord<EmbeddedObjectData>();
        picture.object = pictures_.at(span.text);
        return Send(CONTENT_OBJECT, &picture);
      }
    }
  }

  // What the mask leaves out comes from the record's level.
  void SetStyle(uint8_t style) {
    if (std::exchange(style_, style) == style) return;
    auto format = NewRecord<CharFormat>();
    format.bold = format.italic = 1;
    std::string_view("Courier New").copy(format.face_name, sizeof format.face_name - 1);
    if (style & BOLD) format.mask |= CHAR_BOLD;
    if (style & ITALIC) format.mask |= CHAR_ITALIC;
    if (style & FIXED_WIDTH) format.mask |= CHAR_TYPEFACE;
    Send(CONTENT_CHAR_FORMAT, &format);
  }

  VirezuduHandle* infobase_ = nullptr;
  std::array<ItemId, HEADING_DEPTHS + 1> levels_ = {};  // By depth; 0 is ordinary text.
  ItemId link_style_ = {};
  std::map<std::string, ItemId> pictures_;
  RecordHandle* record_ = nullptr;
  uint8_t style_ = PLAIN;
};

}  // namespace

void WriteInfobase(const Document& document, const std::filesystem::path& path,
                   const ProgressReport& progress) {
  const Session session;
  Writer(session, path).Write(document, progress);
}

}  // namespace kbxmake
