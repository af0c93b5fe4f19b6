/*
 * Answers requests for the gateway's pictures and turns clicks on some of them into redirects.
 * Both look the name up in STANDARD_OBJECTS, which ties it to a bitmap and, for an image map, to
 * its spots. GifOf converts a bitmap when it is first asked for and keeps the result in
 * `conversions`, which requests share under conversions_mutex. A click is matched to a spot by its
 * x alone, and the spot's target and command, with the query and options of the request, make up
 * the new address.
 */
#include "gateway/pages/standard_objects.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <span>

#include "gateway/base/gateway_init.h"
#include "gateway/base/statistics.h"
#include "gateway/base/text_string.h"
#include "gateway/images/gif_encoder.h"
#include "gateway/resources/bitmaps.h"

namespace kestrune::gateway {
namespace {

// The page that a button leads to.
enum class Target {
  DOCUMENT,   // From its start.
  CONTENTS,   // Likewise.
  QUERY,      // No view and no place.
  NEW_QUERY,  // The same, without the query.
  SAME_VIEW,  // The view and the place of the page that was clicked.
  // The place is kept in CONTENTS mode; in other modes PlaceOf gives none.
  SAME_CONTENTS,
};

struct HotSpot {
  int left;
  int width;  // Both edges belong to the spot.
  Target target;
  Markup command;
};

// The order counts: shorter bars take the first three or five spots of this array, so a spot put
// in between would shift theirs. Right edges are inclusive, so 0 to 52 is followed by 53.
constexpr HotSpot VIEW_BAR[] = {
    {0, 52, Target::DOCUMENT, "?firsthit"},   {53, 52, Target::CONTENTS, "?"},
    {106, 52, Target::QUERY, "?querydlg"},    {159, 52, Target::SAME_VIEW, "?prev"},
    {212, 52, Target::SAME_VIEW, "?next"},    {265, 52, Target::SAME_VIEW, "?prevhit"},
    {318, 52, Target::SAME_VIEW, "?nexthit"},
};
constexpr HotSpot QUERY_BAR[] = {
    VIEW_BAR[0], VIEW_BAR[1], VIEW_BAR[2], {159, 52, Target::NEW_QUERY, "?querydlg"}};
// The last button stands apart: 168 to 188 is depth 9 and 200 to 235 is all, so a click from 189
// to 199 finds no spot.
constexpr HotSpot DEPTH_BAR[] = {
    {0, 20, Target::SAME_CONTENTS, "/depth=1?"},   {21, 20, Target::SAME_CONTENTS, "/depth=2?"},
    {42, 20, Target::SAME_CONTENTS, "/depth=3?"},  {63, 20, Target::SAME_CONTENTS, "/depth=4?"},
    {84, 20, Target::SAME_CONTENTS, "/depth=5?"},  {105, 20, Target::SAME_CONTENTS, "/depth=6?"},
    {126, 20, Target::SAME_CONTENTS, "/depth=7?"}, {147, 20, Target::SAME_CONTENTS, "/depth=8?"},
    {168, 20, Target::SAME_CONTENTS, "/depth=9?"}, {200, 35, Target::SAME_CONTENTS, "/depth=all?"},
};

struct StandardObject {
  std::string_view name;
  BitmapId bitmap;
  std::span<const HotSpot> spots = {};  // None unless it is an image map.
};

// The bitmaps of the ten bars must follow each other in BitmapId, since level1.gif takes
// FIRST_DEPTH_BAR itself and level10.gif the ninth after it.
constexpr StandardObject DepthBar(std::string_view name, int depth) {
  return {name, BitmapId{static_cast<int>(BitmapId::FIRST_DEPTH_BAR) + depth - 1}, DEPTH_BAR};
}

constexpr StandardObject STANDARD_OBJECTS[] = {
    {"empty.gif", BitmapId::EMPTY},
    {"plus.gif", BitmapId::PLUS},
    {"minus.gif", BitmapId::MINUS},
    {"hitleft.gif", BitmapId::HIT_LEFT},
    {"hitright.gif", BitmapId::HIT_RIGHT},
    DepthBar("level1.gif", 1),
    DepthBar("level2.gif", 2),
    DepthBar("level3.gif", 3),
    DepthBar("level4.gif", 4),
    DepthBar("level5.gif", 5),
    DepthBar("level6.gif", 6),
    DepthBar("level7.gif", 7),
    DepthBar("level8.gif", 8),
    DepthBar("level9.gif", 9),
    DepthBar("level10.gif", 10),
    {"buttonq.gif", BitmapId::QUERY_BAR, QUERY_BAR},
    {"buttonqg.gif", BitmapId::SHORT_QUERY_BAR},
    {"buttoni.gif", BitmapId::INFORMATION_BAR, {VIEW_BAR, 3}},
    {"buttond5.gif", BitmapId::DOCUMENT_BAR, {VIEW_BAR, 5}},
    {"buttond7.gif", BitmapId::DOCUMENT_HITS_BAR, VIEW_BAR},
    {"buttonc5.gif", BitmapId::CONTENTS_BAR, {VIEW_BAR, 5}},
    {"buttonc7.gif", BitmapId::CONTENTS_HITS_BAR, VIEW_BAR},
    {"note.gif", BitmapId::NOTE},
    {"buttonh.gif", BitmapId::HELP_BUTTON},
    {"buttonnh.gif", BitmapId::NEXT_HIT_BUTTON},
    {"buttonph.gif", BitmapId::PREVIOUS_HIT_BUTTON},
    {"kestrunekbx.gif", BitmapId::LOGO},
};

const StandardObject* FindStandardObject(std::string_view name) {
  const auto found = std::ranges::find(STANDARD_OBJECTS, name, &StandardObject::name);
  return found != std::end(STANDARD_OBJECTS) ? found : nullptr;
}

struct Conversion {
  explicit Conversion(BitmapId bitmap) : gif(EncodeGif(LoadBitmapResource(bitmap))) {}

  const Bytes gif;
  const Counted counted{Statistic::STANDARD_OBJECTS};
};

std::mutex conversions_mutex;
std::map<BitmapId, Conversion> conversions;

// The lock is held during the conversion, so two requests for a new bitmap do not both convert it.
// The returned view points into the map and outlasts the lock, because inserting into a std::map
// moves no existing entry; it is valid until FreeStandardObjects clears the map.
ByteView GifOf(BitmapId bitmap) {
  const std::lock_guard lock(conversions_mutex);
  return conversions.try_emplace(bitmap, bitmap).first->second.gif;
}

void FreeStandardObjects() { conversions.clear(); }

engine::InitNode init_node;
// Initializing this reference makes the call that registers FreeStandardObjects; nothing else uses
// it.
[[maybe_unused]] const engine::InitNode& registration = RegisterInitNode(
    init_node, ProcessChain(), nullptr, FreeStandardObjects, engine::InitOrder::EARLY);

// The view and the place in it that `target` stands for.
Url PlaceOf(Target target, const Request& request) {
  const std::string address = request.record_address.empty() ? "{@1}" : request.record_address;
  const bool same_view = target == Target::SAME_VIEW;
  if (target == Target::DOCUMENT) return Url("/doc/{@1}");
  if (target == Target::CONTENTS) return Url("/toc/{@1}");
  if (same_view && request.mode == RequestMode::DOCUMENT) return Url("/doc/%s", address);
  if ((same_view || target == Target::SAME_CONTENTS) && request.mode == RequestMode::CONTENTS) {
    return Url("/toc/%s", address);
  }
  // QUERY and NEW_QUERY end here, as do the SAME targets in a mode that does not suit them, and
  // the address then has no view part.
  return {};
}

}  // namespace

void ServeStandardObject(const Request& request, PageWriter& page) {
  const StandardObject* object = FindStandardObject(request.standard_object);
  if (object == nullptr) return page.SendPlainText("Error: unable to open object\n");
  const ByteView gif = GifOf(object->bitmap);
  WriteLogRecord(LogType::STANDARD_OBJECT, request.remote_address, "", "Read", object->name);
  page.SendGif(gif);
}

void FollowImageMap(const Request& request, PageWriter& page) {
  if (request.command.empty()) return ServeStandardObject(request, page);
  const StandardObject* map = FindStandardObject(request.standard_object);
  if (map == nullptr || map->spots.empty()) {
    return page.SendPlainText("Error: unknown image map\n\n");
  }
  // The buttons stand in one row, so x is enough: 60 lies in the second button of VIEW_BAR, which
  // covers 53 to 105.
  const int64_t x = LeadingNumber(request.command);
  const auto spot = std::ranges::find_if(
      map->spots, [x](const HotSpot& s) { return x >= s.left && x <= s.left + s.width; });
  if (spot == map->spots.end()) return page.SendPlainText("Error: unknown button location\n\n");

  const Url query =
      spot->target == Target::NEW_QUERY ? EncodeForLink(NO_QUERY) : request.encoded_query;
  // At x 170 on a depth bar, clicked in the contents at {@1}, the query is followed by /toc/{@1},
  // the options and /depth=9?.
  page.Redirect(Url("%s%s/%s/query=%s%s%s%s", request.Server(), request.script_path, request.alias,
                    query, PlaceOf(spot->target, request), request.options.Suffix(),
                    spot->command));
}

}  // namespace kestrune::gateway
