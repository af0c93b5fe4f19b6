#include "picture.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "document.h"

namespace kbxmake {
namespace {

constexpr int MAX_SIDE = 4096;  // Of a picture that the gateway draws.

// Thrown by the checks, with the reason; ReadPicture adds the picture's name.
class Malformed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads little-endian numbers; a picture that ends too soon is cut short.
class Bytes {
 public:
  Bytes(const std::string& file, const char* kind) : file_(file), kind_(kind) {}

  size_t Size() const { return file_.size(); }
  void Need(size_t end) const {
    if (end > file_.size()) throw Malformed(std::string("the ") + kind_ + " is cut short");
  }
  uint32_t U8(size_t at) const { return Number(at, 1); }
  uint32_t U16(size_t at) const { return Number(at, 2); }
  uint32_t U32(size_t at) const { return Number(at, 4); }

 private:
  uint32_t Number(size_t at, size_t size) const {
    Need(at + size);
    uint32_t number = 0;
    for (size_t i = size; i-- > 0;) number = number << 8 | static_cast<uint8_t>(file_[at + i]);
    return number;
  }

  const std::string& file_;
  const char* kind_;
};

// A device-independent bitmap:
//
//   | "BM" file header (optional) | header | channel masks (optional) | colour table | rows |
//
//                 0     2      10            14
//   file header   | "BM" | ... | rows offset | header ...
//
//                 0      4       8        12       14     16            32            40
//   info header   | size | width | height | planes | bits | compression | ... | colours used | ...
//
//                 0      4       6        8        10     12
//   core header   | size | width | height | planes | bits |
//
// Rows are padded to four bytes. Compressed rows are runs: pairs of a count and the byte to repeat,
// or of 0 and an escape: the end of a row or of the picture, a skip by the next two bytes, or a
// count of literal pixels padded to two bytes.
namespace bitmap {

constexpr std::string_view FILE_KEY = "BM";
constexpr size_t FILE_HEADER_SIZE = 14, ROWS_OFFSET = 10;
constexpr size_t CORE_HEADER_SIZE = 12, INFO_HEADER_SIZE = 40;
constexpr size_t BIT_FIELDS_SIZE = 12;  // Three masks, after an info header.
constexpr size_t MAX_HEADER_SIZE = 124;
constexpr size_t MAX_TABLE_COLORS = 256;
enum Compression : uint32_t { NONE, RLE8, RLE4, BIT_FIELDS };
enum RunEscape : uint8_t { END_OF_ROW, END_OF_PICTURE, SKIP };

struct Header {
  size_t size = 0;
  int64_t width = 0, height = 0;
  uint32_t planes = 0, bits = 0, compression = NONE, colors_used = 0;
};

bool IsHeaderSize(size_t size) {
  return size == CORE_HEADER_SIZE || (size >= INFO_HEADER_SIZE && size <= MAX_HEADER_SIZE);
}

bool Suits(uint32_t compression, uint32_t bits) {
  switch (compression) {
    case NONE: return bits == 24 || (bits <= 32 && std::has_single_bit(bits));
    case RLE8: return bits == 8;
    case RLE4: return bits == 4;
    case BIT_FIELDS: return bits == 16 || bits == 32;
    default: return false;
  }
}

Header ReadHeader(const Bytes& bytes, size_t at) {
  Header header;
  header.size = bytes.U32(at);
  if (!IsHeaderSize(header.size)) throw Malformed("the bitmap has no known header");
  bytes.Need(at + header.size);
  if (header.size == CORE_HEADER_SIZE) {
    header.width = bytes.U16(at + 4), header.height = bytes.U16(at + 6);
    header.planes = bytes.U16(at + 8), header.bits = bytes.U16(at + 10);
    return header;
  }
  header.width = static_cast<int32_t>(bytes.U32(at + 4));
  header.height = static_cast<int32_t>(bytes.U32(at + 8));
  header.planes = bytes.U16(at + 12), header.bits = bytes.U16(at + 14);
  header.compression = bytes.U32(at + 16), header.colors_used = bytes.U32(at + 32);
  return header;
}

// Answers where the table ends.
size_t ColorTableEnd(const Header& header, size_t at) {
  const bool core = header.size == CORE_HEADER_SIZE;
  size_t colors = header.colors_used;
  if (colors == 0 && header.bits <= 8) colors = size_t{1} << header.bits;
  if (colors > MAX_TABLE_COLORS) throw Malformed("the bitmap's colour table is too long");
  // The masks follow a short header and lie inside a long one.
  const size_t table = header.compression == BIT_FIELDS
                           ? std::max(header.size, INFO_HEADER_SIZE + BIT_FIELDS_SIZE)
                           : header.size;
  return at + table + colors * (core ? 3 : 4);
}

void CheckRuns(const Bytes& bytes, size_t next, const Header& header) {
  for (int64_t row = 0; row < std::abs(header.height);) {
    const uint32_t count = bytes.U8(next), escape = bytes.U8(next + 1);
    next += 2;
    if (count != 0) continue;
    if (escape == END_OF_PICTURE) return;
    if (escape == END_OF_ROW) {
      ++row;
    } else if (escape == SKIP) {
      row += bytes.U8(next + 1);
      next += 2;
    } else {
      next += (escape * header.bits + 15) / 16 * 2;
      bytes.Need(next);
    }
  }
}

void Check(const std::string& file) {
  const Bytes bytes(file, "bitmap");
  const size_t at = file.starts_with(FILE_KEY) ? FILE_HEADER_SIZE : 0;
  const Header header = ReadHeader(bytes, at);
  if (header.width < 1 || header.width > MAX_SIDE || header.height == 0 ||
      std::abs(header.height) > MAX_SIDE) {
    throw Malformed("the bitmap's size is out of range");
  }
  if (header.planes != 1 || !Suits(header.compression, header.bits)) {
    throw Malformed("the bitmap's pixel format is not supported");
  }
  const size_t table_end = ColorTableEnd(header, at);
  bytes.Need(table_end);
  const size_t rows = std::max<size_t>(table_end, at == 0 ? 0 : bytes.U32(ROWS_OFFSET));
  if (header.compression == RLE8 || header.compression == RLE4)
    return CheckRuns(bytes, rows, header);
  const size_t row_size = (header.width * header.bits + 31) / 32 * 4;
  bytes.Need(rows + row_size * std::abs(header.height));
}

}  // namespace bitmap

// A metafile, whose records follow its header, and the header that places it:
//
//                      0     4        6                             14               16  20
//   placeable header   | key | handle | left | top | right | bottom | units per inch | 0 | checksum
//
//                0      2              4         6                    18
//   header       | type | header words | version | ...                | records ...
//
//                0             4          6
//   record       | size, words | function | parameters ...
//
// The last record is the end, of function 0.
namespace metafile {

constexpr std::string_view PLACEABLE_KEY = "\xD7\xCD\xC6\x9A";
constexpr size_t PLACEABLE_HEADER_SIZE = 22;
constexpr size_t HEADER_SIZE = 18, RECORD_HEADER_SIZE = 6;
constexpr uint32_t IN_MEMORY = 1, ON_DISK = 2;
constexpr uint32_t END = 0;

bool StartsAt(const std::string& file, size_t at) {
  if (file.size() < at + 4) return false;
  const Bytes bytes(file, "metafile");
  const uint32_t type = bytes.U16(at);
  return (type == IN_MEMORY || type == ON_DISK) && bytes.U16(at + 2) == HEADER_SIZE / 2;
}

bool IsOne(const std::string& file) { return file.starts_with(PLACEABLE_KEY) || StartsAt(file, 0); }

void Check(const std::string& file) {
  const Bytes bytes(file, "metafile");
  const size_t start = file.starts_with(PLACEABLE_KEY) ? PLACEABLE_HEADER_SIZE : 0;
  bytes.Need(start + HEADER_SIZE);
  if (!StartsAt(file, start)) throw Malformed("the metafile has no known header");
  for (size_t next = start + HEADER_SIZE;;) {
    const size_t size = size_t{2} * bytes.U32(next);
    if (size < RECORD_HEADER_SIZE) throw Malformed("the metafile has a record of no size");
    bytes.Need(next + size);
    if (bytes.U16(next + 4) == END) return;
    next += size;
  }
}

}  // namespace metafile

}  // namespace

Picture ReadPicture(const std::filesystem::path& path) try {
  const std::string file = ReadWholeFile(path);
  const bool is_bitmap = file.starts_with(bitmap::FILE_KEY) ||
                         (file.size() >= 4 && bitmap::IsHeaderSize(Bytes(file, "bitmap").U32(0)));
  try {
    if (is_bitmap) {
      bitmap::Check(file);
    } else if (metafile::IsOne(file)) {
      metafile::Check(file);
    } else {
      throw Malformed("it is neither a bitmap nor a metafile");
    }
  } catch (const Malformed& failure) {
    throw BadPicture("cannot show " + path.string() + ": " + failure.what());
  }
  return {is_bitmap, file};
} catch (const BadPicture&) {
  throw;
} catch (const std::runtime_error& failure) {  // It can't be read at all.
  throw BadPicture(failure.what());
}

}  // namespace kbxmake
