/*
 * Reduces true-colour pixels to a table of colours and then to indexes into that table.
 * ChoosePalette keeps the distinct colours when they fit; otherwise CutColorCube sums the pixels
 * by cell and keeps splitting the box with the largest error. MapToPalette prefers an exact match
 * and falls back to the nearest entry, remembered for each cell. The two share no state: the
 * caller carries the palette from one to the other.
 */
#include "platform/graphics/palette.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace kestrune::platform {
namespace {

// Colours that agree in the top five bits of each channel share a cell of the colour cube.
constexpr size_t CELL_COUNT = 1 << 15;
// Red 255, green 128 and blue 7 give 31 << 10 | 16 << 5 | 0 = 32256; the result stays below
// CELL_COUNT.
size_t CellOf(Color color) {
  return (color.red >> 3) << 10 | (color.green >> 3) << 5 | color.blue >> 3;
}

// Some pixels, summed up.
struct Crowd {
  uint64_t count = 0;
  std::array<uint64_t, 3> sums = {};

  void Add(const Crowd& other) {
    count += other.count;
    for (size_t channel = 0; channel < 3; ++channel) sums[channel] += other.sums[channel];
  }
  // Rounds down. The count must not be zero, which is why CutColorCube drops empty cells before it
  // builds a Box.
  uint8_t Mean(size_t channel) const { return static_cast<uint8_t>(sums[channel] / count); }
};

// Neighbouring cells that will share one colour.
struct Box {
  explicit Box(std::span<Crowd> members) : cells(members) {
    for (const Crowd& cell : cells) total.Add(cell);
    for (size_t channel = 0; channel < 3; ++channel) {
      uint64_t spread = 0;
      for (const Crowd& cell : cells) {
        const int distance = cell.Mean(channel) - total.Mean(channel);
        // Three pixels at 10 and one at 50, in two cells, have the mean 20 and the spread 3 * 100
        // + 1 * 900 = 1200.
        spread += cell.count * static_cast<uint64_t>(distance * distance);
      }
      if (spread > error) {
        error = spread;
        widest_channel = channel;
      }
    }
  }

  std::span<Crowd> cells;
  Crowd total;
  size_t widest_channel = 0;
  uint64_t error = 0;  // The squared distances from the mean along that channel.
};

std::optional<Palette> DistinctColors(std::span<const Color> pixels, size_t limit) {
  Palette palette;
  std::unordered_set<uint32_t> seen;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if ((i > 0 && pixels[i] == pixels[i - 1]) || !seen.insert(pixels[i].Value()).second) continue;
    // Only a colour not seen before gets this far, so exactly `limit` colours still fit and one
    // more gives up.
    if (palette.size() == limit) return std::nullopt;
    palette.push_back(pixels[i]);
  }
  return palette;
}

Palette CutColorCube(std::span<const Color> pixels, size_t limit) {
  std::vector<Crowd> cells(CELL_COUNT);
  for (const Color pixel : pixels)
    cells[CellOf(pixel)].Add({1, {pixel.red, pixel.green, pixel.blue}});
  std::erase_if(cells, [](const Crowd& cell) { return cell.count == 0; });

  std::vector<Box> boxes = {Box(cells)};
  while (boxes.size() < limit) {
    Box& worst = *std::ranges::max_element(boxes, {}, &Box::error);
    // This reorders the cells in place. Each box stays a stretch of the one vector, which must not
    // be resized while boxes point into it.
    const auto upper =
        std::stable_partition(worst.cells.begin(), worst.cells.end(), [&](const Crowd& cell) {
          return cell.Mean(worst.widest_channel) <= worst.total.Mean(worst.widest_channel);
        });
    // No cell lies above the rounded mean, as when the box has a single cell, so the palette can
    // be shorter than `limit`.
    if (upper == worst.cells.end()) break;
    const Box split_off({upper, worst.cells.end()});
    // `worst` refers into `boxes`, so it is replaced before push_back, which may move the
    // elements.
    worst = Box({worst.cells.begin(), upper});
    boxes.push_back(split_off);
  }

  Palette palette;
  for (const Box& box : boxes) {
    palette.push_back({box.total.Mean(0), box.total.Mean(1), box.total.Mean(2)});
  }
  return palette;
}

uint8_t Nearest(Color color, const Palette& palette) {
  const auto distance = [color](Color other) {
    const int red = color.red - other.red;
    const int green = color.green - other.green;
    const int blue = color.blue - other.blue;
    return red * red + green * green + blue * blue;
  };
  // On a tie the lower index wins. The palette must not be empty.
  return static_cast<uint8_t>(std::ranges::min_element(palette, {}, distance) - palette.begin());
}

}  // namespace

Palette ChoosePalette(std::span<const Color> pixels, size_t limit) {
  auto exact = DistinctColors(pixels, limit);
  return exact ? std::move(*exact) : CutColorCube(pixels, limit);
}

Bytes MapToPalette(std::span<const Color> pixels, const Palette& palette) {
  std::unordered_map<uint32_t, uint8_t> exact;
  for (size_t i = 0; i < palette.size(); ++i) exact.emplace(palette[i].Value(), i);
  std::vector<std::optional<uint8_t>> near(CELL_COUNT);

  const auto index_of = [&](Color pixel) {
    if (const auto found = exact.find(pixel.Value()); found != exact.end()) return found->second;
    // The first pixel of a cell without an exact match settles the index for later ones like it,
    // which saves searching the palette again.
    std::optional<uint8_t>& index = near[CellOf(pixel)];
    if (!index) index = Nearest(pixel, palette);
    return *index;
  };

  Bytes indexes(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    indexes[i] = i > 0 && pixels[i] == pixels[i - 1] ? indexes[i - 1] : index_of(pixels[i]);
  }
  return indexes;
}

}  // namespace kestrune::platform
