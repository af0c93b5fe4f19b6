/*
 * Works out from the heading, excerpts, listed fields and groups whether text is being delivered,
 * and raises the messages that mark the edges. UpdateDelivery compares the wanted state with the
 * present one; a group sets the state aside until LeaveGroups. The boundary lists are only viewed
 * and shortened from the front, so the caller's lists must outlive the object, and positions must
 * not go backwards.
 */
#include "client/content/content_delivery.h"

#include <algorithm>
#include <utility>

namespace kestrune::client {
namespace {

uint32_t NextBoundary(std::span<const uint32_t> boundaries) {
  return boundaries.empty() ? UINT32_MAX : boundaries.front();
}

bool TakeBoundary(std::span<const uint32_t>& boundaries, uint32_t position) {
  if (boundaries.empty() || boundaries.front() > position) return false;
  boundaries = boundaries.subspan(1);
  return true;
}

}  // namespace

ContentDelivery::ContentDelivery(const ReadOptions* options, const RangeList& hits,
                                 const RangeList& excerpts, ContentCallback callback,
                                 void* user_value)
    : callback_(callback),
      user_value_(user_value),
      all_content_(!options || options->all_content),
      heading_text_(options && options->heading_text),
      hits_(hits),
      excerpts_(excerpts) {
  if (options && options->fields) listed_fields_ = {options->fields, options->field_count};
}

uint32_t ContentDelivery::PassBoundaries(uint32_t position) {
  // Excerpts go before hits, so that a hit that begins with an excerpt is raised inside it. With
  // both from 40 to 60 and nothing else selected, 40 gives CONTENT_EXCERPT 1 and CONTENT_HIT 1,
  // and 60 gives CONTENT_EXCERPT 0, CONTENT_HIT 0 and CONTENT_END.
  while (TakeBoundary(excerpts_, position)) {
    in_excerpt_ = !in_excerpt_;
    if (all_content_ || !in_group_) Raise(CONTENT_EXCERPT, in_excerpt_);
    UpdateDelivery();
  }
  while (TakeBoundary(hits_, position)) {
    in_hit_ = !in_hit_;
    RaiseInText(CONTENT_HIT, in_hit_);
  }
  // Boundaries up to the position are gone by now, so the next one lies at least 1 ahead and the
  // caller can move on.
  return std::min(NextBoundary(hits_), NextBoundary(excerpts_)) - position;
}

void ContentDelivery::ToggleHeading() {
  if (heading_ == Heading::DONE) return;
  heading_ = heading_ == Heading::OPEN ? Heading::DONE : Heading::OPEN;
  if (all_content_ || heading_text_) Raise(CONTENT_HEADING_TOGGLE, heading_ == Heading::OPEN);
  UpdateDelivery();
}

void ContentDelivery::PassField(bool begins, const ItemId& field) {
  if (!all_content_) {
    const uint32_t id = field.parts[0];
    const auto is_this_field = [id](const ItemId& listed) { return listed.parts[0] == id; };
    if (std::ranges::none_of(listed_fields_, is_this_field)) return;
    if (begins) {
      // A field that is already open, or one too many, is dropped without a message.
      if (open_fields_.size() == MAX_OPEN_FIELDS || std::ranges::count(open_fields_, id)) return;
      open_fields_.push_back(id);
    } else {
      std::erase(open_fields_, id);
    }
    UpdateDelivery();
  }
  Raise(CONTENT_FIELD, begins, AsValue(&field));
}

// A note interrupts a stretch of text without ending it.
void ContentDelivery::EnterGroups() {
  in_group_ = true;
  was_delivering_ = std::exchange(delivering_, all_content_);
}

void ContentDelivery::LeaveGroups() {
  in_group_ = false;
  delivering_ = was_delivering_;
  UpdateDelivery();  // An excerpt may have begun or ended inside.
}

void ContentDelivery::Finish() {
  // This starts as true, so a record in which nothing was selected still gets one CONTENT_END.
  if (end_pending_) Raise(CONTENT_END);
}

void ContentDelivery::UpdateDelivery() {
  const bool selected =
      (heading_text_ && heading_ == Heading::OPEN) || in_excerpt_ || !open_fields_.empty();
  const bool deliver = all_content_ || (selected && !in_group_);
  if (deliver == delivering_) return;

  delivering_ = end_pending_ = deliver;
  // A hit that crosses the edge of a stretch is opened or closed at that edge, so that its marks
  // pair up within the stretch.
  if (in_hit_) Raise(CONTENT_HIT, deliver);
  if (!deliver) Raise(CONTENT_END);
}

}  // namespace kestrune::client
