#include "engine/manager/hits/flat_hits.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/manager/hits/hit_set_writer.h"

namespace kestrune::engine {
namespace {

constexpr uint32_t FIRST_POSITION = 1;
constexpr uint32_t BEYOND_ALL = UINT32_MAX;

// Greater gaps and runs are left to the cursor.
constexpr uint32_t MAX_FLAT_NUMBER = (1 << 23) - 1;

// Calls take(skipped, taken) with the positions that each item leaves out and those that it then
// holds, and with 0, 0 for a run's tag. False when the calls meant nothing.
template <typename Take>
bool ReadFlatItems(ByteView coded, Take take) {
  uint32_t in_run = 0, all_bits = 0;  // `in_run` and `is_number` are masks.
  for (auto byte = coded.begin(); byte != coded.end(); ++byte) {
    uint32_t value = *byte & HIT_NUMBER_BITS;
    while (*byte & HIT_NUMBER_CONTINUES) [[unlikely]] {  // At least in the lists that take time.
        if (++byte == coded.end() || value > MAX_FLAT_NUMBER) return false;
        value = (value + 1) << 7 | (*byte & HIT_NUMBER_BITS);
      }
    const uint32_t is_number = in_run | -uint32_t{value != static_cast<uint8_t>(HitTag::RUN)};
    // Any other tag, and the number 0, wrap round to a great number here.
    const uint32_t beyond_one = (value - HIT_NUMBER_BIAS - 1) & is_number;
    take(beyond_one & ~in_run, (beyond_one & in_run) + (is_number & 1));
    all_bits |= beyond_one;
    in_run = ~is_number;
  }
  return all_bits <= MAX_FLAT_NUMBER && in_run == 0;
}

// The places at which a set and its complement take turns. The intervals of the complement lie
// between the edges 0 and 1, 2 and 3, and so on; those of the set between 1 and 2, 3 and 4...
class Edges {
 public:
  explicit Edges(size_t capacity)
      : edges_(std::make_unique_for_overwrite<uint32_t[]>(capacity + 2 * PAIR)) {}

  static std::optional<Edges> Read(ByteView coded);

  // The set that two series of intervals have in common. `a` holds the set's own intervals, not
  // those of its complement: where it has far fewer than `b`, it meets few of them, and each of its
  // intervals looks for its place in `b` by halving rather than stepping through all of `b`.
  static Edges Intersect(std::span<const uint32_t> a, std::span<const uint32_t> b);
  static Edges IntersectGaps(std::span<const uint32_t> a, std::span<const uint32_t> b);

  std::span<const uint32_t> Outside() const { return {edges_.get(), size_}; }
  std::span<const uint32_t> Inside() const { return Outside().subspan(1, size_ - PAIR); }
  // The positions in the set.
  uint32_t Count() const { return count_; }

 private:
  static constexpr size_t PAIR = 2;
  // How many times the intervals of `a` those of `b` must be for halving to pay.
  static constexpr size_t SPARSE_RATIO = 16;

  Edges(std::span<const uint32_t> a, std::span<const uint32_t> b);
  void Close();

  // Steps through both series together.
  void IntersectDense(std::span<const uint32_t> a, std::span<const uint32_t> b);
  void IntersectSparse(std::span<const uint32_t> few, std::span<const uint32_t> many);

  std::unique_ptr<uint32_t[]> edges_;
  size_t size_ = 0;
  uint32_t count_ = 0;  // Known only of a set that was read.
};

std::optional<Edges> Edges::Read(ByteView coded) {
  Edges read(PAIR * coded.size());
  // The first gap is there even if it is empty.
  uint32_t* gap = read.edges_.get();
  uint64_t end = FIRST_POSITION, count = 0;
  if (coded.front() == static_cast<uint8_t>(HitTag::RUN) || coded.front() == HIT_NUMBER_BIAS + 1) {
    gap = std::fill_n(gap, PAIR, FIRST_POSITION);
  }
  const bool flat = ReadFlatItems(coded, [&](uint32_t skipped, uint32_t taken) {
    gap[0] = static_cast<uint32_t>(end);
    gap[1] = static_cast<uint32_t>(end + skipped);
    gap += skipped != 0 ? PAIR : 0;
    end += skipped + taken;
    count += taken;
  });
  if (!flat || end > MAX_HIT_COUNT) return std::nullopt;
  read.count_ = static_cast<uint32_t>(count);
  *gap++ = static_cast<uint32_t>(end);
  *gap++ = BEYOND_ALL;
  read.size_ = gap - read.edges_.get();
  return read;
}

// The result of intersecting `a` and `b`, which are pairs of edges, begins with the first gap.
Edges::Edges(std::span<const uint32_t> a, std::span<const uint32_t> b)
    : Edges(a.size() + b.size()) {
  edges_[size_++] = FIRST_POSITION;
}

void Edges::Close() { edges_[size_++] = BEYOND_ALL; }

Edges Edges::Intersect(std::span<const uint32_t> a, std::span<const uint32_t> b) {
  Edges result(a, b);
  if (b.size() > SPARSE_RATIO * a.size()) {
    result.IntersectSparse(a, b);
  } else {
    result.IntersectDense(a, b);
  }
  result.Close();
  return result;
}

// Gaps take as many intervals of a set as there are in the union, so halving saves nothing here.
Edges Edges::IntersectGaps(std::span<const uint32_t> a, std::span<const uint32_t> b) {
  Edges result(a, b);
  result.IntersectDense(a, b);
  result.Close();
  return result;
}

void Edges::IntersectDense(std::span<const uint32_t> a, std::span<const uint32_t> b) {
  uint32_t* out = edges_.get() + size_;
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    const uint32_t a_end = a[i + 1], b_end = b[j + 1];
    const uint32_t begin = std::max(a[i], b[j]), end = std::min(a_end, b_end);
    out[0] = begin;
    out[1] = end;
    out += PAIR * (begin < end);
    i += PAIR * (a_end <= b_end);
    j += PAIR * (b_end <= a_end);
  }
  size_ = out - edges_.get();
}

void Edges::IntersectSparse(std::span<const uint32_t> few, std::span<const uint32_t> many) {
  const size_t pairs = many.size() / PAIR;
  const auto ends_by = [&](size_t pair, uint32_t position) {
    return many[PAIR * pair + 1] <= position;
  };
  uint32_t* out = edges_.get() + size_;
  size_t next = 0;  // The first interval of `many` that may still meet one of `few`.
  for (size_t i = 0; i < few.size() && next < pairs; i += PAIR) {
    const uint32_t begin = few[i], end = few[i + 1];
    // Doubling steps bound the search, so that intervals close together are found close by.
    size_t low = next, step = 1;
    while (low + step < pairs && ends_by(low + step, begin)) {
      low += step;
      step *= 2;
    }
    size_t high = std::min(low + step, pairs);
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      if (ends_by(middle, begin)) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    for (next = low; next < pairs && many[PAIR * next] < end; ++next) {
      out[0] = std::max(many[PAIR * next], begin);
      out[1] = std::min(many[PAIR * next + 1], end);
      out += PAIR * (out[0] < out[1]);
      if (many[PAIR * next + 1] > end) break;  // It may meet the next interval of `few` too.
    }
  }
  size_ = out - edges_.get();
}

HitSet SetOfIntervals(std::span<const uint32_t> edges) {
  HitSetWriter writer;
  writer.AppendIntervals(edges);
  return writer.Close();
}

}  // namespace

std::optional<uint32_t> CountFlatHits(ByteView coded) {
  uint64_t count = 0, last = 0;
  const bool flat = ReadFlatItems(coded, [&](uint32_t skipped, uint32_t taken) {
    count += taken;
    last += skipped + taken;
  });
  if (!flat || last >= MAX_HIT_COUNT) return std::nullopt;
  return static_cast<uint32_t>(count);
}

std::optional<HitSet> CombineFlatHits(protocol::QueryNodeType op, const HitSet& set_a,
                                      const HitSet& set_b) {
  const std::optional<Edges> a = Edges::Read(set_a.Coded());
  const std::optional<Edges> b = a ? Edges::Read(set_b.Coded()) : std::nullopt;
  if (!b) return std::nullopt;
  // Reading a list counts it too, which spares a query the pass that would count its operands.
  set_a.count_ = a->Count();
  set_b.count_ = b->Count();
  switch (op) {
    // A union is what lies outside the gaps that both have.
    case protocol::QN_OR:
      return SetOfIntervals(Edges::IntersectGaps(a->Outside(), b->Outside()).Outside());
    case protocol::QN_AND: {
      const bool a_fewer = a->Inside().size() <= b->Inside().size();
      const Edges& fewer = a_fewer ? *a : *b;
      const Edges& more = a_fewer ? *b : *a;
      return SetOfIntervals(Edges::Intersect(fewer.Inside(), more.Inside()).Inside());
    }
    default: return SetOfIntervals(Edges::Intersect(a->Inside(), b->Outside()).Inside());
  }
}

std::optional<HitSet> AppendFlatHits(ByteView coded_a, ByteView coded_b) {
  uint64_t count_a = 0, end_a = FIRST_POSITION;
  const bool flat_a = ReadFlatItems(coded_a, [&](uint32_t skipped, uint32_t taken) {
    count_a += taken;
    end_a += skipped + taken;
  });
  if (!flat_a || end_a > MAX_HIT_COUNT) return std::nullopt;

  struct Run {
    uint32_t first;
    uint32_t count;
  };
  std::vector<Run> runs;
  runs.reserve(coded_b.size());  // Each takes a byte at least.
  uint64_t end_b = FIRST_POSITION;
  const bool flat_b = ReadFlatItems(coded_b, [&](uint32_t skipped, uint32_t taken) {
    if (taken != 0) runs.push_back({static_cast<uint32_t>(end_b + skipped), taken});
    end_b += skipped + taken;
  });
  // A first position right after the last of `a` would join its run, whose bytes then change.
  if (!flat_b || end_b > MAX_HIT_COUNT || runs.empty() || runs.front().first <= end_a) {
    return std::nullopt;
  }

  // The first gap of `b` takes no more bytes than its first position did.
  HitSetWriter out(coded_a, static_cast<uint32_t>(end_a - 1), count_a, coded_b.size());
  for (const Run& run : runs) out.AppendRun({&run.first, 1}, run.count);
  return out.Close();
}

}  // namespace kestrune::engine
