/*
 * Makes damaged copies of an infobase file, with all choices drawn from a generator that the seed
 * starts. Flip and Truncate spoil the raw bytes and leave the check words alone. Forge goes
 * deeper: a Forger unmasks a block or unscrambles a page in place, alters it, and masks or
 * scrambles it again under the same key, so that the damage gets past the check and reaches the
 * code behind it.
 */
#include "tests/stress/damage/damage.h"

#include <random>

#include "engine/storage/files/file_header.h"

namespace kestrune::test {
namespace {

using namespace engine;

class Forger {
 public:
  Forger(std::string& file, uint32_t seed)
      : file_(reinterpret_cast<uint8_t*>(file.data()), file.size()), random_(seed) {
    IdentityBlock identity;
    // Unmasked in a copy, so that the file's own block stays as it is.
    StoreBytes(identity.bytes, 0, Slice(file_, identity.RANGE.offset, identity.bytes.size()));
    (void)UnmaskBlock(identity.bytes, IDENTITY_MASK);
    // Read once, before any damage. Pages are sealed with this seed even after the identity block
    // has been forged.
    page_seed_ = identity.Identity().a;
  }

  void Forge() {
    do {
      // Of 40 draws, 34 forge a data page. Another round follows one time in three.
      switch (Below(40)) {
        case 0: ForgeBlock<IdentityBlock>(IDENTITY_MASK, 0); break;
        case 1: ForgeBlock<TitleBlock>(page_seed_, 0); break;
        case 2:
        case 3: ForgeBlock<ChangeBlock>(page_seed_, ChangeBlock::STAMP_OFFSET); break;
        case 4: ForgeRegistry(); break;
        case 5: CopyPage(DataPage(), DataPage()); break;
        default: ForgePage(DataPage());
      }
    } while (Below(3) == 0);
  }

 private:
  static constexpr uint8_t IDENTITY_MASK = 0xA5;
  static constexpr size_t HEAD_SIZE = 32;  // A page's counts and links lie within it.
  static constexpr size_t FIRST_SLOTS_END = 128;

  uint32_t Below(size_t bound) { return random_() % bound; }
  PageNumber PageCount() const { return file_.size() / DISK_PAGE_SIZE; }
  // The file must reach beyond FIRST_DATA_PAGE, or there is no page to draw.
  PageNumber DataPage() { return FIRST_DATA_PAGE + Below(PageCount() - FIRST_DATA_PAGE); }

  // Unscrambles within the file itself, so each Open needs a Seal with the same number.
  PageBytes Open(PageNumber number) {
    const PageBytes page(Slice(file_, number * DISK_PAGE_SIZE, DISK_PAGE_SIZE));
    (void)UnscramblePage(page, ScrambleMode::B, page_seed_ + number);
    return page;
  }
  void Seal(PageBytes page, PageNumber number) {
    ScramblePage(page, ScrambleMode::B, page_seed_ + number);
  }

  template <typename Block>
  void ForgeBlock(uint8_t mask, size_t first) {
    // The bytes before `first` are unmasked and masked again, but never altered.
    const ByteSpan block = Slice(file_, Block::RANGE.offset, Block::RANGE.length);
    (void)UnmaskBlock(block, mask);
    Alter(Slice(block, first), PlaceInUse(Slice(block, first)));
    MaskBlock(block, mask);
  }

  void ForgeRegistry() {
    const PageBytes page = Open(REGISTRY_PAGE);
    for (int i = 0; i < 12; ++i) Alter(page, Below(FIRST_SLOTS_END));
    Seal(page, REGISTRY_PAGE);
  }

  void CopyPage(PageNumber from, PageNumber to) {
    // Opening one page twice would unscramble it twice.
    if (from == to) return;
    const PageBytes source = Open(from);
    const PageBytes target = Open(to);
    StoreBytes(target, 0, source);
    Seal(source, from);
    // Sealed under its new number, the copy passes the check in the wrong place.
    Seal(target, to);
  }

  void ForgePage(PageNumber number) {
    const PageBytes page = Open(number);
    do {
      Alter(page, Below(4) == 0 ? 2 * Below(HEAD_SIZE / 2) : PlaceInUse(page));
    } while (Below(3) != 0);
    Seal(page, number);
  }

  // At or just behind a byte that is not 0.
  size_t PlaceInUse(ByteView bytes) {
    size_t place = 0;
    // Gives up after as many tries as there are bytes, so a block of zeros yields a random place.
    for (size_t tries = 0; tries < bytes.size() && (tries == 0 || bytes[place] == 0); ++tries) {
      place = Below(bytes.size());
    }
    return place + Below(2);
  }

  void Alter(ByteSpan bytes, size_t place) {
    constexpr uint8_t EXTREMES[] = {0, 1, 2, 4, 0x40, 0x7F, 0x80, 0xFF};
    constexpr uint8_t HUGE_VARINT[] = {0x86, 0xFE, 0xFE, 0xFE, 0x7F};
    // Leaves room for the longest value below, wherever the place came from: in 32 bytes, place 32
    // becomes 27. The bytes must number at least 5.
    place = std::min(place, bytes.size() - sizeof HUGE_VARINT);
    switch (Below(9)) {
      case 0: bytes[place] ^= 1 << Below(8); break;
      case 1: bytes[place] += Below(2) ? 1 : -1; break;
      case 2: bytes[place] = random_(); break;
      case 3: bytes[place] = EXTREMES[Below(sizeof EXTREMES)]; break;
      case 4: bytes[place] = Below(PageCount()); break;
      case 5: StoreU16(bytes, place, Below(DISK_PAGE_SIZE + 1)); break;
      // One more than the last offset in a page can come out too.
      case 6: StoreU32(bytes, place, Below(4) ? Below(PageCount()) : -Below(3)); break;
      // One time in four this stores 0 or one of the two highest values, as the negative wraps
      // around.
      case 7: StoreBytes(bytes, place, HUGE_VARINT); break;
      case 8: StoreBytes(bytes, place, Slice(bytes, PlaceInUse(bytes) % (bytes.size() - 4), 4));
    }
  }

  ByteSpan file_;
  std::mt19937 random_;
  uint32_t page_seed_;
};

}  // namespace

std::string Flip(std::string file, uint32_t seed) {
  std::mt19937 random(seed);
  do {
    // One time in four the place lies before the first data page, which a draw over a large file
    // would seldom hit.
    const size_t place = random() % (random() % 4 ? file.size() : FIRST_DATA_PAGE * DISK_PAGE_SIZE);
    const size_t end = std::min<size_t>(place + (random() % 4 ? 1 : random() % 9000), file.size());
    for (size_t i = place; i < end; ++i) file[i] ^= 1 << random() % 8;
  } while (random() % 2);
  return file;
}

std::string Truncate(std::string file, uint32_t seed) {
  // The file needs at least 8 bytes, or the shift may leave 0 to divide by. Of 8000 bytes, a shift
  // by 3 cuts off 1 to 1000.
  std::mt19937 random(seed);
  // Often near the end, so that the file still opens.
  const size_t size = file.size() - 1 - random() % (file.size() >> random() % 4);
  // Half of the files end at a whole page, the others mostly within one.
  file.resize(random() % 2 ? size : size - size % DISK_PAGE_SIZE);
  return file;
}

std::string Forge(std::string file, uint32_t seed) {
  Forger(file, seed).Forge();
  return file;
}

}  // namespace kestrune::test
