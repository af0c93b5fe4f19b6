#pragma once

#include <memory>
#include <optional>

#include "gateway/base/keyed_cache.h"
#include "gateway/pages/page.h"
#include "gateway/sessions/converted_object.h"

namespace kestrune::gateway {

// An open infobase, shared by all who read it. It is closed when the last of them lets go.
class GatewayVirezudu {
 public:
  // The open infobase at the entry's path, which is opened now if need be. Aliases of one path
  // share the display settings of the one that came first.
  static std::shared_ptr<GatewayVirezudu> Open(const VirezuduEntry& entry);

  explicit GatewayVirezudu(const VirezuduEntry& entry);

  VirezuduHandle* Handle() const { return handle_.get(); }
  const DisplaySettings& Display() const { return display_; }

  // A visitor who comes without display options starts with the configured ones.
  void ShowInformation(RequestContext& context, Request request,
                       const Configuration& configuration) const;
  void ServeObject(Page& page);

 private:
  static constexpr size_t OBJECT_CACHE_LIMIT = 20;
  static constexpr size_t OBJECT_CACHE_BYTES = 32 << 20;

  struct Closer {
    void operator()(VirezuduHandle* handle) const;
  };

  // Completes `key`, which has the class and the name as the request gave them.
  ItemId IdentifyObject(const Request& request, ConvertedObject::Key& key) const;

  const DisplaySettings display_;
  const std::unique_ptr<VirezuduHandle, Closer> handle_;
  const Counted counted_{Statistic::INFOBASES};
  KeyedCache<const ConvertedObject> objects_{OBJECT_CACHE_LIMIT, OBJECT_CACHE_BYTES};
};

}  // namespace kestrune::gateway
