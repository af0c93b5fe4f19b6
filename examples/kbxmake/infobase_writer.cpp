#include "infobase_writer.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace kbxmake {
namespace {

constexpr int TWIPS_PER_POINT = 20;
// A batch counts what it holds as bytes of text. Until it is committed, the engine holds about
// three bytes for each, and a run holds about 9 MB beside them: the program, the reading, and the
// engine's cache of pages and the pages that a commit changes in the file. A commit rewrites the
// hit lists of every word that it touches, which takes longer the more there are, so a batch is as
// large as three times the text allows. Of a text of more than a few megabytes that is a share, no
// less than a floor; of one under 3.5 MB, nothing of use, and it is written in small batches.
constexpr size_t HELD_BESIDE_BATCHES = size_t{3} << 20;  // A third of what is held.
constexpr size_t BATCH_SHARE = 3;
constexpr size_t MIN_BATCH_BYTES = size_t{3} << 20;
constexpr size_t SMALLEST_BATCH_BYTES = size_t{1} << 19;
// What a content message other than text adds to the record's stream, about.
constexpr size_t MESSAGE_BYTES = 8;
// What a record holds besides its content, as text would: its entries in the trees of records and
// of its level, and its stream's block, in the top layer and again in the commit that writes them.
// A heading's destination goes into a tree of names at a place of its own, so that a commit
// changes a leaf of that tree for nearly every heading that it holds: batches of fewer headings
// hold hardly less, and each costs a commit, so a heading counts for less.
constexpr size_t RECORD_BYTES = 56;
constexpr size_t HEADING_BYTES = 16;

// The gateway knows a heading by its size: these are the points of <H1> to <H6>.
constexpr int HEADING_POINTS[InfobaseWriter::HEADING_DEPTHS] = {24, 22, 20, 18, 16, 14};

// The gateway shows a program link as a web link when its program is named under HTTPBROWSER.
constexpr char BROWSER_COMMAND[] = "browser ";
constexpr size_t MAX_PROGRAM_LINK = 511;

size_t BatchBytes(size_t text_bytes) {
  const size_t allowed = text_bytes > HELD_BESIDE_BATCHES ? text_bytes - HELD_BESIDE_BATCHES : 0;
  if (allowed < MIN_BATCH_BYTES) return std::max(allowed, SMALLEST_BATCH_BYTES);
  return std::max(text_bytes / BATCH_SHARE, MIN_BATCH_BYTES);
}

// The library's text says what failed, on which file, and why.
void Check(KbxStatus status) {
  if (status != STATUS_OK) throw std::runtime_error(Kbx_GetError());
}

// Every API record carries its own size.
template <typename Record>
Record NewRecord() {
  Record record = {};
  record.size = sizeof record;
  return record;
}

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

}  // namespace

Session::Session() {
  Check(Kbx_Initialize());
  if (Kbx_Login("Owner", nullptr, &handle_) == STATUS_OK) return;
  const std::string reason = Kbx_GetError();
  Kbx_Terminate();
  throw std::runtime_error("the engine does not start: " + reason);
}

Session::~Session() {
  Kbx_Logout(handle_);
  Kbx_Terminate();
}

InfobaseWriter::InfobaseWriter(const std::filesystem::path& path, size_t text_bytes, size_t records)
    : batch_bytes_(BatchBytes(text_bytes)), all_records_(records) {
  Check(Kbx_CreateVirezudu(session_.Handle(), path.c_str(), "ENU", 0, &infobase_));
  for (unsigned depth = 1; depth <= HEADING_DEPTHS; ++depth) AddHeadingLevel(depth);
  const auto plain = NewRecord<CharFormat>();
  Check(Kbx_AddLinkStyle(infobase_, "Link", &plain, &link_style_));
}

void InfobaseWriter::SetTitle(const std::string& title) {
  Check(Kbx_SetTitle(infobase_, title.c_str()));
}

// Each goes just above the level of ordinary text.
void InfobaseWriter::AddHeadingLevel(unsigned depth) {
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
void InfobaseWriter::AddPicture(const std::string& path, const Picture& picture) {
  const std::string name = "Picture " + std::to_string(pictures_.size() + 1);
  const std::string data = std::string{1, 0} + picture.file;
  ObjectHandle* object = nullptr;
  Check(Kbx_CreateObject(infobase_, picture.is_bitmap ? "Bitmap" : "Metafile", name.c_str(),
                         &pictures_[path], &object));
  Check(Kbx_WriteObject(object, data.data(), data.size()));
  Check(Kbx_CloseObject(object));
}

void InfobaseWriter::Write(const Block& block) {
  RecordId id;
  Check(Kbx_CreateRecord(infobase_, records_ > 0 ? &previous_ : nullptr, &levels_[block.depth], &id,
                         &record_));
  style_ = PLAIN;
  uncommitted_ += block.depth > 0 ? HEADING_BYTES : RECORD_BYTES;
  for (const std::string& name : block.destinations) Send(CONTENT_JUMP_DESTINATION, name.c_str());
  if (block.depth > 0) Send(CONTENT_HEADING_TOGGLE);
  for (const Span& span : block.spans) WriteSpan(span);
  if (block.depth > 0) Send(CONTENT_HEADING_TOGGLE);
  Check(Kbx_CloseRecord(std::exchange(record_, nullptr)));
  previous_ = id;
  ++records_;
  if (uncommitted_ >= batch_bytes_ && !EndIsNear()) Commit();
}

// A commit rewrites the hit lists that its batch touches, and those of common words grow with the
// file, so that a last batch of a few records costs nearly as much time and memory as a whole one.
// It goes with the one before when it would be less than a quarter of it.
bool InfobaseWriter::EndIsNear() const {
  const size_t batch = records_ - committed_records_;
  return 4 * (all_records_ - std::min(records_, all_records_)) < batch;
}

void InfobaseWriter::Finish() { Commit(); }

void InfobaseWriter::Commit() {
  Check(Kbx_Commit(infobase_));
  uncommitted_ = 0;
  committed_records_ = records_;
}

// A message's two values are addresses or numbers.
void InfobaseWriter::Send(ContentCode code, const void* first, const void* second) {
  uncommitted_ += MESSAGE_BYTES;
  Check(Kbx_WriteRecord(record_, code, reinterpret_cast<uintptr_t>(first),
                        reinterpret_cast<uintptr_t>(second)));
}

void InfobaseWriter::SendText(const std::string& text) {
  uncommitted_ += text.size();
  Check(Kbx_WriteRecord(record_, CONTENT_TEXT, reinterpret_cast<uintptr_t>(text.data()),
                        text.size()));
}

void InfobaseWriter::WriteSpan(const Span& span) {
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
void InfobaseWriter::SetStyle(uint8_t style) {
  if (std::exchange(style_, style) == style) return;
  auto format = NewRecord<CharFormat>();
  format.bold = format.italic = 1;
  std::string_view("Courier New").copy(format.face_name, sizeof format.face_name - 1);
  if (style & BOLD) format.mask |= CHAR_BOLD;
  if (style & ITALIC) format.mask |= CHAR_ITALIC;
  if (style & FIXED_WIDTH) format.mask |= CHAR_TYPEFACE;
  Send(CONTENT_CHAR_FORMAT, &format);
}

}  // namespace kbxmake
