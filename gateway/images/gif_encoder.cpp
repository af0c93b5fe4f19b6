//   | "GIF87a" | width | height | flags | 0 | 0 | colour table: 2^bits of red, green, blue |
//   | "," | 0 | 0 | width | height | 0 | code size | sub-blocks of LZW codes ... | 0 | ";" |
#include "gateway/images/gif_encoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "platform/graphics/dib.h"

namespace kestrune::gateway {
namespace {

using platform::Dib;

// At one bit per pixel this allows a width of 65528, so it also keeps the width within the 16 bits
// that a GIF image has for it.
constexpr int64_t MAX_ROW_BITS = 65528;
constexpr int64_t MAX_SIDE = 65535;
constexpr size_t MAX_COLORS = 256;

// Ends the encoding at once.
struct Failure {
  GifResult result;
};

void Read(GifInput& input, ByteSpan buffer, GifResult on_failure = GifResult::READ_FAILED) {
  if (input.Read(buffer) != buffer.size()) throw Failure{on_failure};
}

void Write(GifOutput& output, ByteView bytes) {
  if (output.Write(bytes) != bytes.size()) throw Failure{GifResult::WRITE_FAILED};
}

// Packs codes, lowest bit first, into sub-blocks that each begin with their length.
class CodePacker {
 public:
  explicit CodePacker(GifOutput& output) : output_(output) {}

  // Fewer than 8 bits wait between calls, so a code of up to 12 fits beside them. At a width of 3,
  // the codes 4, 1 and 5 make 4 + 8 + 320 = 332: the byte 76 goes out and a 1 is left waiting.
  void Put(uint32_t code, int width) {
    bits_ |= code << bit_count_;
    for (bit_count_ += width; bit_count_ >= 8; bit_count_ -= 8, bits_ >>= 8) {
      block_.push_back(static_cast<uint8_t>(bits_));
    }
    if (block_.size() > FULL_BLOCK) WriteBlock();
  }

  void Finish() {
    if (bit_count_ > 0) block_.push_back(static_cast<uint8_t>(bits_));
    // Skipped when nothing is left, as a block of length 0 would already end the data and the next
    // one would be a stray byte.
    if (block_.size() > 1) WriteBlock();
    WriteBlock();  // An empty one ends the data.
  }

 private:
  static constexpr size_t FULL_BLOCK = 254;  // One more code may make it 255, never more.

  void WriteBlock() {
    block_[0] = static_cast<uint8_t>(block_.size() - 1);
    Write(output_, block_);
    block_.resize(1);
  }

  GifOutput& output_;
  Bytes block_ = {0};
  uint32_t bits_ = 0;
  int bit_count_ = 0;
};

// Replaces strings of pixels that were seen before by their codes.
class LzwCoder {
 public:
  LzwCoder(GifOutput& output, int code_size)
      : packer_(output), code_size_(code_size), clear_code_(1 << code_size), width_(code_size + 1) {
    Clear();
  }

  // prefix_ is the code of the string matched so far. With a code size of 2, three pixels of 1 go
  // like this: prefix_ becomes 1; the pair is new, so 1 is put and the pair gets code 6; the pair
  // is found, so prefix_ becomes 6, which Finish() puts.
  void Add(uint8_t pixel) {
    if (prefix_ == NO_PREFIX) {
      prefix_ = pixel;
      return;
    }
    Entry& entry = Find(pixel);
    if (entry.code != 0) {
      prefix_ = entry.code;
      return;
    }
    packer_.Put(prefix_, width_);
    const int code = next_code_++;
    // 4096 would need 13 bits, so the table starts afresh and this string gets no entry.
    if (code == 1 << MAX_WIDTH) {
      Clear();
    } else {
      entry = {static_cast<uint16_t>(prefix_), static_cast<uint16_t>(code), pixel};
      // The new code may be the very next one put, so the width grows with it: 7 still takes 3
      // bits, 8 takes 4.
      if (code == 1 << width_) ++width_;
    }
    prefix_ = pixel;
  }

  // At least one pixel must have been added, or there is no prefix to put; ReadHead() ensures it
  // by refusing empty bitmaps.
  void Finish() {
    packer_.Put(prefix_, width_);
    packer_.Put(clear_code_ + 1, width_);
    packer_.Finish();
  }

 private:
  static constexpr int NO_PREFIX = -1;
  static constexpr int MAX_WIDTH = 12;
  static constexpr size_t TABLE_SIZE = 5003;

  struct Entry {
    uint16_t prefix = 0;
    // Strings get codes from 6 up, so 0 is free for this.
    uint16_t code = 0;  // 0 while the entry is empty.
    uint8_t pixel = 0;
  };

  void Clear() {
    // Goes out at the width of the codes before it, so width_ is reset only afterwards.
    packer_.Put(clear_code_, width_);
    width_ = code_size_ + 1;
    next_code_ = clear_code_ + 2;
    table_.fill({});
  }

  // The entry of the prefix followed by `pixel`, or the empty one where it belongs. Growing steps
  // reach only half of the table, which might be full; after them every entry is tried.
  Entry& Find(uint8_t pixel) {
    size_t index = (pixel << 5 ^ prefix_) % TABLE_SIZE;
    // Codes 6 to 4095 make at most 4090 entries in 5003 places, so an empty one is met in the end
    // and the loop stops.
    for (size_t step = 1;; step += 2) {
      Entry& entry = table_[index];
      if (entry.code == 0 || (entry.prefix == prefix_ && entry.pixel == pixel)) return entry;
      index = (index + (step < TABLE_SIZE ? step : 1)) % TABLE_SIZE;
    }
  }

  CodePacker packer_;
  int code_size_;
  int clear_code_;
  int width_;
  int next_code_ = 0;
  int prefix_ = NO_PREFIX;
  std::array<Entry, TABLE_SIZE> table_;
};

struct BitmapHead {
  int width;
  int height;
  int bits;
  Bytes color_table;
};

// Leaves the input at the first stored row.
BitmapHead ReadHead(GifInput& input) {
  std::array<uint8_t, Dib::FILE_HEADER_SIZE> file_header;
  Read(input, file_header, GifResult::NO_HEADER);
  // Without "BM" there is no file header: the bytes just read belong to the info header and are
  // read again.
  if (!AsText(file_header).starts_with("BM")) input.Seek(0, GifInput::Origin::START);

  std::array<uint8_t, Dib::INFO_HEADER_SIZE> header;
  Read(input, header);
  const int width = Load<int32_t>(header, Dib::WIDTH_OFFSET);
  const int height = Load<int32_t>(header, Dib::HEIGHT_OFFSET);
  const int bits = LoadU16(header, Dib::BITS_OFFSET);
  const size_t colors_used = LoadU32(header, Dib::COLORS_USED_OFFSET);
  // The product is taken in 64 bits, as a huge width would overflow an int. A negative height,
  // which marks rows stored top first, is refused because WritePixels() expects the bottom row
  // first.
  if (LoadU16(header, Dib::PLANES_OFFSET) != 1 ||
      (bits != 1 && bits != 2 && bits != 4 && bits != 8) || width < 1 ||
      int64_t{width} * bits > MAX_ROW_BITS || height < 1 || height > MAX_SIDE ||
      colors_used > MAX_COLORS) {
    throw Failure{GifResult::UNSUPPORTED};
  }

  const size_t colors = size_t{1} << bits;
  // All the stored entries are read, even those beyond the depth, to reach the first row. The
  // table is then cut or filled with black to 2^bits entries: a 4-bit bitmap with 10 colours gets
  // 6 black ones.
  Bytes color_table((colors_used != 0 ? colors_used : colors) * Dib::TABLE_ENTRY_SIZE);
  Read(input, color_table);
  color_table.resize(colors * Dib::TABLE_ENTRY_SIZE);
  return {width, height, bits, std::move(color_table)};
}

void WriteHead(GifOutput& output, const BitmapHead& bitmap, int code_size) {
  constexpr int HAS_COLOR_TABLE = 0x80;
  const int depth = bitmap.bits - 1;
  Bytes head;
  const auto append_size = [&] {
    AppendU16(head, bitmap.width);
    AppendU16(head, bitmap.height);
  };

  AppendBytes(head, AsBytes("GIF87a"));
  append_size();
  // Both size fields hold the depth less one: 8 bits give 0x80 | 0xE0 | 7 = 0xF7.
  head.insert(head.end(), {static_cast<uint8_t>(HAS_COLOR_TABLE | depth << 5 | depth), 0, 0});
  for (size_t at = 0; at < bitmap.color_table.size(); at += Dib::TABLE_ENTRY_SIZE) {
    const uint8_t* entry = &bitmap.color_table[at];
    head.insert(head.end(), {entry[2], entry[1], entry[0]});
  }
  head.insert(head.end(), {',', 0, 0, 0, 0});
  append_size();
  head.insert(head.end(), {0, static_cast<uint8_t>(code_size)});
  Write(output, head);
}

// The bitmap's rows stand bottom first, the image's top first.
void WritePixels(GifInput& input, const BitmapHead& bitmap, LzwCoder& coder) {
  Bytes row(Dib::RowSize(bitmap.width, bitmap.bits));
  for (int y = 0; y < bitmap.height; ++y) {
    // Reading a row leaves the input behind it, so the row before is two back. Of 3 rows, 2 are
    // skipped at first, then rows 2, 1 and 0 are read.
    input.Seek((y == 0 ? bitmap.height - 1 : -2) * std::ssize(row), GifInput::Origin::CURRENT);
    Read(input, row);
    for (int x = 0; x < bitmap.width; ++x) coder.Add(Dib::PackedIndex(row, x, bitmap.bits));
  }
  coder.Finish();
}

class MemoryInput : public GifInput {
 public:
  explicit MemoryInput(ByteView bytes) : bytes_(bytes) {}

  size_t Read(ByteSpan buffer) override {
    // Seek() checks nothing; a place outside the bytes shows up here as a short read.
    if (offset_ < 0 || offset_ > std::ssize(bytes_)) return 0;
    const size_t count = std::min(buffer.size(), bytes_.size() - offset_);
    StoreBytes(buffer, 0, bytes_.subspan(offset_, count));
    offset_ += static_cast<int64_t>(count);
    return count;
  }

  void Seek(int64_t offset, Origin origin) override {
    offset_ = offset + (origin == Origin::CURRENT ? offset_ : 0);
  }

 private:
  ByteView bytes_;
  int64_t offset_ = 0;
};

struct MemoryOutput : GifOutput {
  size_t Write(ByteView more) override {
    AppendBytes(bytes, more);
    return more.size();
  }

  Bytes bytes;
};

}  // namespace

// Output is written while rows are still being read, so after a failure it may hold the start of
// an image.
GifResult EncodeGif(GifInput& input, GifOutput& output) {
  try {
    const BitmapHead bitmap = ReadHead(input);
    // The format has no code size below 2, so 1-bit bitmaps use 2 as well.
    const int code_size = std::max(bitmap.bits, 2);
    WriteHead(output, bitmap, code_size);
    WritePixels(input, bitmap, *std::make_unique<LzwCoder>(output, code_size));
    Write(output, AsBytes(";"));
    return GifResult::DONE;
  } catch (const Failure& failure) {
    return failure.result;
  } catch (const std::bad_alloc&) {
    return GifResult::OUT_OF_MEMORY;
  }
}

Bytes EncodeGif(ByteView bitmap) {
  MemoryInput input(bitmap);
  MemoryOutput output;
  const GifResult result = EncodeGif(input, output);
  if (result == GifResult::OUT_OF_MEMORY) throw std::bad_alloc();
  if (result != GifResult::DONE) throw platform::BadPicture("The bitmap cannot be encoded");
  return std::move(output.bytes);
}

}  // namespace kestrune::gateway
