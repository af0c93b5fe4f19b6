#pragma once

#include <memory>

#include "gateway/base/keyed_cache.h"
#include "gateway/sessions/cached_query.h"
#include "gateway/sessions/gateway_virezudu.h"

namespace kestrune::gateway {

// What one visitor has open in one infobase.
class VirezuduConnection {
 public:
  // Binds it to the shared infobase. Raises an error when that cannot be opened.
  explicit VirezuduConnection(const VirezuduEntry& entry)
      : infobase_(GatewayVirezudu::Open(entry)) {}

  // Several requests may do this at once.
  void Dispatch(RequestContext& context, const Request& request,
                const Configuration& configuration);

 private:
  static constexpr size_t QUERY_CACHE_LIMIT = 4;

  const std::shared_ptr<GatewayVirezudu> infobase_;  // First, so that it outlives the queries.
  KeyedCache<CachedQuery> queries_{QUERY_CACHE_LIMIT};
};

}  // namespace kestrune::gateway
