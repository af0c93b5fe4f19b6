/*
 * Turns a picture stored in an infobase into a GIF and keeps it with the key it was made for. The
 * constructor chooses the converter by the object's class. Either way the bytes are read under the
 * ClientLock, PictureIn finds the picture in them or in the file they name, and the conversion
 * runs with that lock released, so that other requests can go on using the library.
 */
#include "gateway/sessions/converted_object.h"

#include "gateway/base/client_library.h"
#include "gateway/base/gateway_error.h"
#include "gateway/base/gateway_file.h"
#include "gateway/base/text_string.h"
#include "gateway/images/picture_converter.h"
#include "platform/system/ascii.h"

namespace kestrune::gateway {
namespace {

// Room for the largest picture that can be shown, in true colour.
constexpr size_t MAX_PICTURE_BYTES = 65 << 20;

bool IsBitmap(const ConvertedObject::Key& key) {
  return EqualIgnoringCase(key.object_class, "bitmap");
}

// `line` only marks the errors raised here: 172 for a bitmap, 329 for a metafile.
Bytes ReadObject(VirezuduHandle* infobase, const ItemId& id, int line) {
  const ClientLock lock;
  ObjectHandle* object = nullptr;
  Require(Kbx_OpenObject(infobase, &id, &object), line);
  // Closes the object on every way out, errors too. It is declared after the lock, so the object
  // is closed while the lock is still held.
  const std::unique_ptr<ObjectHandle, decltype(&Kbx_CloseObject)> closer(object, Kbx_CloseObject);

  uint32_t size = 0;
  Require(Kbx_GetObjectSize(object, &size), line);
  // PictureIn reads a 16-bit number from the start, so fewer than two bytes cannot be accepted.
  // The upper limit is tested before the memory is taken.
  if (size < sizeof(uint16_t) || size > MAX_PICTURE_BYTES) {
    Raise(ErrorCode::REQUEST, 0, {Source::REQUESTS, line}, "The object has no picture's size");
  }
  Bytes data(size);
  Require(Kbx_ReadObject(object, data.data(), size, nullptr), line);
  return data;
}

// A stored picture has one of two forms:
//
//   0       2                 0   2
//   | not 0 | the picture     | 0 | the path of a file that holds it | NUL
std::string PictureIn(ByteView object) {
  const ByteView rest = Slice(object, sizeof(uint16_t));
  if (LoadU16(object, 0) != 0) return std::string(AsText(rest));
  GatewayFile file;
  file.OpenOrRaise(std::string(TextInField(rest)), GatewayFile::SHARE);
  return file.ReadAll(MAX_PICTURE_BYTES);
}

// `convert` turns the picture that the object holds into a GIF. A failure names the object.
HeapBytes ConvertObject(VirezuduHandle* infobase, const ItemId& id, const ConvertedObject::Key& key,
                        int line, auto convert) {
  // PictureIn answers a string of its own, so the object's bytes may go at the end of this
  // statement.
  const std::string picture = PictureIn(ReadObject(infobase, id, line));
  try {
    const Bytes gif = convert(AsBytes(picture));
    return {gif.begin(), gif.end()};
  } catch (const platform::BadPicture& failure) {
    std::string reason = failure.what();
    // The reason follows a colon in the message, so it begins with a small letter.
    if (!reason.empty()) reason[0] = LowerAscii(reason[0]);
    Raise(ErrorCode::REQUEST, 0, {Source::REQUESTS, line},
          "Cannot show the picture '" + key.name + "': " + reason);
  }
}

HeapBytes ConvertBitmapObject(VirezuduHandle* infobase, const ItemId& id,
                              const ConvertedObject::Key& key) {
  return ConvertObject(infobase, id, key, 172,
                       [&](ByteView bitmap) { return BitmapToGif(bitmap, key.size); });
}

HeapBytes ConvertMetafileObject(VirezuduHandle* infobase, const ItemId& id,
                                const ConvertedObject::Key& key, platform::Size pixels_per_inch) {
  return ConvertObject(infobase, id, key, 329, [&](ByteView metafile) {
    return MetafileToGif(metafile, key.size, pixels_per_inch);
  });
}

}  // namespace

bool ConvertedObject::CanConvert(const Key& key) {
  return IsBitmap(key) || EqualIgnoringCase(key.object_class, "metafile");
}

platform::Size ConvertedObject::RequestedSize(std::string_view text) {
  std::vector<std::string> sides = TextString(text).Tokens(" ,");
  // Makes it exactly two sides. "96" becomes "96" and an empty text, which gives 96 by 0; of
  // "96,48,10" the 10 is dropped.
  sides.resize(2);
  return {LeadingInt32(sides[0]), LeadingInt32(sides[1])};
}

ConvertedObject::ConvertedObject(Key key, VirezuduHandle* infobase, const ItemId& id,
                                 platform::Size pixels_per_inch)
    : key_(std::move(key)) {
  // Uses key_, since `key` has been moved from by now.
  gif_ = IsBitmap(key_) ? ConvertBitmapObject(infobase, id, key_)
                        : ConvertMetafileObject(infobase, id, key_, pixels_per_inch);
}

// Case does not matter in the class and the name, but the size must be equal: one picture at 96 by
// 0 and at 96 by 48 makes two entries.
bool ConvertedObject::Matches(const Key& key) const {
  return EqualIgnoringCase(key.object_class, key_.object_class) &&
         EqualIgnoringCase(key.name, key_.name) && key.size == key_.size;
}

}  // namespace kestrune::gateway
