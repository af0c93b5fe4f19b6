/*
 * Makes new tumblers from existing ones. Between settles the cases where a bound is missing and
 * leaves the rest to Middle, which goes down the components until it can add a step; Next only
 * counts up the last component. Both hand their result through Traced, which returns it unchanged.
 */
#include "engine/storage/index/tumbler.h"

#include <limits>

#include "engine/storage/support/errmsg.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

constexpr uint32_t MAX_COMPONENT = std::numeric_limits<uint32_t>::max();

// These leave room for many later insertions before another component is needed.
constexpr uint32_t FIRST_STEP = 16384;
constexpr uint32_t LATER_STEP = 120;

bool IsNoBound(const Tumbler& tumbler) {
  return tumbler.IsEmpty() || (tumbler.Count() == 1 && tumbler[0] == 0);
}

// Follows `low` until a component has room above it.
Tumbler Middle(const Tumbler& low, const Tumbler& high) {
  Tumbler middle;
  bool below_high = false;
  for (size_t i = 0;; ++i) {
    const uint32_t component = i < low.Count() ? low[i] : 0;
    middle.Append(component);

    uint32_t step = component == 0 ? FIRST_STEP : LATER_STEP;
    if (!below_high && i < high.Count()) {
      // `low` must sort before `high`, as the gap is unsigned. From 3 to 4 the gap is 1, so 3 is
      // kept, `high` no longer binds and the next component gives 3.16384. From 3 to 3.16384 the
      // second gap is halved, giving 3.8192.
      const uint32_t gap = high[i] - component;
      below_high = gap == 1;
      step = gap / 2;
    } else if (component > MAX_COMPONENT - step) {
      step = 0;
    }
    middle.Last() += step;
    if (step != 0) return middle;
  }
}

Tumbler Traced(const char* name, const Tumbler& tumbler) {
  if (TraceMask() & TRACE_TUMBLER) {
    Trace(TRACE_TUMBLER, "New %s %s\r\n", name, tumbler.ToString().c_str());
  }
  return tumbler;
}

}  // namespace

Tumbler Tumbler::Between(const Tumbler& low, const Tumbler& high) {
  if (!IsNoBound(high)) return Traced("Middle", Middle(low, high));
  if (IsNoBound(low)) return Traced("Middle", {1});
  // Only the first component is raised, so 3.125 gives 4. At the largest value there is no room
  // above, and Middle adds a component instead.
  return Traced("Middle", low[0] < MAX_COMPONENT ? Tumbler{low[0] + 1} : Middle(low, {}));
}

Tumbler Tumbler::Next(const Tumbler& tumbler) {
  // An empty tumbler counts as 0 and so gives 1; 3.125 gives 3.126.
  Tumbler next = tumbler.IsEmpty() ? Tumbler{0} : tumbler;
  if (++next.Last() == 0) next.Append(0);
  return Traced("Next", next);
}

std::string Tumbler::ToString() const {
  std::string text;
  for (const uint32_t component : Components()) text += std::to_string(component) + '.';
  return text;
}

void Tumbler::RaiseTooDeep() { Raise(Message::TUMBLER_TOO_DEEP, Site{179}); }

}  // namespace kestrune::engine
