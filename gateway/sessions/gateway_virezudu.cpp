/*
 * Opens each infobase once for all visitors and serves its information page and its pictures. Open
 * shares one object for each path while anyone holds it. ServeObject first completes the key
 * through IdentifyObject, then looks in the cache, and converts only what is not there. Calls to
 * the client library are made under the ClientLock, which is not held during a conversion.
 */
#include "gateway/sessions/gateway_virezudu.h"

#include <algorithm>
#include <map>

#include "gateway/base/client_library.h"
#include "gateway/base/gateway_error.h"
#include "gateway/pages/front_pages.h"

namespace kestrune::gateway {
namespace {

constexpr uint32_t OLDEST_VERSION = 778;

// By path. The lock is taken after a session's and before the ClientLock.
std::mutex open_infobases_mutex;
std::map<std::string, std::weak_ptr<GatewayVirezudu>> open_infobases;

// A large picture takes a few hundred megabytes while it is converted, so one is at a time.
std::mutex conversion_mutex;

VirezuduHandle* OpenAsGuest(const std::string& path) {
  const ClientLock lock;
  VirezuduHandle* handle = nullptr;
  Require(Kbx_OpenVirezudu(GuestSession(), path.c_str(), &handle), 112,
          "Failed to open infobase -- ");
  return handle;
}

}  // namespace

std::shared_ptr<GatewayVirezudu> GatewayVirezudu::Open(const VirezuduEntry& entry) {
  const std::lock_guard lock(open_infobases_mutex);
  // The map holds only a weak pointer, so it keeps no infobase open. An entry whose infobase has
  // been closed, or could not be opened, stays empty and is filled by the next call. The lock is
  // held during the opening, so that two visitors cannot open one path twice.
  std::weak_ptr<GatewayVirezudu>& known = open_infobases[entry.path];
  std::shared_ptr<GatewayVirezudu> infobase = known.lock();
  if (!infobase) known = infobase = MakeShared<GatewayVirezudu>(entry);
  return infobase;
}

GatewayVirezudu::GatewayVirezudu(const VirezuduEntry& entry)
    : display_(entry.display), handle_(OpenAsGuest(entry.path)) {
  // When the version is too old, the error first releases this lock and then destroys handle_,
  // whose Closer takes the lock itself and closes the infobase.
  const ClientLock lock;
  if (Kbx_GetVirezuduVersion(Handle()) < OLDEST_VERSION) {
    Raise(ErrorCode::REQUEST, 0, {Source::REQUESTS, 121},
          "Error: infobase must be version 3.1 or later\n\n");
  }
}

void GatewayVirezudu::Closer::operator()(VirezuduHandle* handle) const {
  const ClientLock lock;
  Kbx_CloseVirezudu(handle);
}

void GatewayVirezudu::ShowInformation(RequestContext& context, Request request,
                                      const Configuration& configuration) const {
  // `request` is a copy, so these settings do not reach the caller's. A configured number of words
  // of 0 leaves the request's own.
  if (request.OptionSuffix().IsEmpty()) {
    DisplayOptions& options = request.options;
    options.hits_only = display_.records_with_hits;
    options.headings_with_hits = display_.headings_with_hits;
    if (display_.words_around_hits != 0) options.words_around_hits = display_.words_around_hits;
  }
  Page page(context, request, configuration, display_);
  ShowInformationPage(Handle(), page);
}

void GatewayVirezudu::ServeObject(Page& page) {
  const Request& request = page.request;
  ConvertedObject::Key key = {request.object_class, request.object_name,
                              ConvertedObject::RequestedSize(request.object_file_name)};
  // This must come before the search: it replaces an identifier by the object's class and name, so
  // that both ways of asking find the same cached picture.
  const ItemId id = IdentifyObject(request, key);
  request.Log(LogType::OBJECT, "Read", key.object_class);
  if (!ConvertedObject::CanConvert(key)) {
    return page.SendPlainText("OBJECT: " + key.object_class + "\n");
  }

  // Looked up before the conversion lock is taken, so that a picture already in the cache need not
  // wait for another's conversion.
  std::shared_ptr<const ConvertedObject> object = objects_.Find(key);
  if (!object) {
    const std::lock_guard one_at_a_time(conversion_mutex);
    object = objects_.Find(key);  // Another request may have converted it meanwhile.
    if (!object) {
      object = MakeShared<ConvertedObject>(key, Handle(), id,
                                           page.configuration.options.pixels_per_inch);
      objects_.Insert(object);
    }
  }
  // The shared pointer keeps the GIF alive while it is sent, even if the cache drops it meanwhile.
  page.SendGif(object->Gif());
}

ItemId GatewayVirezudu::IdentifyObject(const Request& request, ConvertedObject::Key& key) const {
  const ClientLock lock;
  ItemId id = {};
  if (key.object_class.starts_with('{')) {
    std::ranges::copy(ParseIdentifier(key.object_class).parts, id.parts);
    char object_class[KBX_NAME_SIZE];
    char name[KBX_NAME_SIZE];
    // The name is asked for only if the class was found, so one status tells of both calls.
    KbxStatus status = Kbx_GetObjectClass(Handle(), &id, object_class);
    if (status == STATUS_OK) status = Kbx_GetObjectName(Handle(), &id, name);
    // ServeObject logs the request only after this method returns, so a failure has to be logged
    // here, before Require raises the error.
    if (status != STATUS_OK) request.Log(LogType::OBJECT, "Read", key.object_class);
    Require(status, 314);
    key.object_class = object_class;
    key.name = name;
  } else {
    key.object_class = DecodeQuery(key.object_class);
    key.name = DecodeQuery(key.name);
    const KbxStatus status =
        Kbx_GetObjectID(Handle(), key.object_class.c_str(), key.name.c_str(), &id);
    if (status != STATUS_OK) request.Log(LogType::OBJECT, key.object_class, key.name);
    Require(status, 334);
  }
  return id;
}

}  // namespace kestrune::gateway
