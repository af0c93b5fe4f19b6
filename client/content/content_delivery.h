// Decides which of a record's messages reach the caller, and marks hits and excerpts among them.
#pragma once

#include <kbx.h>

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "client/content/content_units.h"

namespace kestrune::client {

// With the all-content option everything is delivered. Without it, text is delivered outside of
// notes and popups while the heading, an excerpt or a listed field is open, and each such stretch
// ends with CONTENT_END.
class ContentDelivery {
 public:
  ContentDelivery(const ReadOptions* options, const RangeList& hits, const RangeList& excerpts,
                  ContentCallback callback, void* user_value);

  // Once the callback has answered 0 it is not called again.
  bool Stopped() const { return stopped_; }
  bool WantsAllContent() const { return all_content_; }
  bool WantsFields() const { return all_content_ || !listed_fields_.empty(); }

  // For what is read as text: the text itself, its breaks and its objects.
  template <typename Value1 = int, typename Value2 = int>
  void RaiseInText(ContentCode code, Value1 value1 = 0, Value2 value2 = 0) {
    if (delivering_) Raise(code, AsValue(value1), AsValue(value2));
  }

  // For everything else.
  template <typename Value1 = int, typename Value2 = int>
  void RaiseInAllContent(ContentCode code, Value1 value1 = 0, Value2 value2 = 0) {
    if (all_content_) Raise(code, AsValue(value1), AsValue(value2));
  }

  // Raises the hit and excerpt boundaries up to `position`, and answers how far the next one is.
  uint32_t PassBoundaries(uint32_t position);

  void ToggleHeading();
  void PassField(bool begins, const ItemId& field);
  void EnterGroups();
  void LeaveGroups();
  void Finish();

 private:
  static constexpr size_t MAX_OPEN_FIELDS = 128;

  enum class Heading { NOT_YET, OPEN, DONE };

  template <typename Value>
  static uintptr_t AsValue(Value value) {
    if constexpr (std::is_pointer_v<Value>) {
      return reinterpret_cast<uintptr_t>(value);
    } else {
      return static_cast<uintptr_t>(value);
    }
  }

  void Raise(ContentCode code, uintptr_t value1 = 0, uintptr_t value2 = 0) {
    if (!stopped_) stopped_ = callback_(user_value_, code, value1, value2) == 0;
  }
  void UpdateDelivery();

  ContentCallback callback_;
  void* user_value_;
  bool all_content_;
  bool heading_text_;
  std::span<const ItemId> listed_fields_;
  std::span<const uint32_t> hits_, excerpts_;  // The boundaries not yet passed.

  bool stopped_ = false;
  bool delivering_ = all_content_;
  bool was_delivering_ = false;  // Before the outermost open group.
  bool end_pending_ = true;
  bool in_hit_ = false;
  bool in_excerpt_ = false;
  bool in_group_ = false;
  Heading heading_ = Heading::NOT_YET;
  std::vector<uint32_t> open_fields_;
};

}  // namespace kestrune::client
