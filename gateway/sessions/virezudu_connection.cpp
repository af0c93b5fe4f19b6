/*
 * Sends a visitor's request to the shared infobase or to a cached query, which is evaluated first
 * if it is new.
 */
#include "gateway/sessions/virezudu_connection.h"

namespace kestrune::gateway {

void VirezuduConnection::Dispatch(RequestContext& context, const Request& request,
                                  const Configuration& configuration) {
  // Comes before the Page is made, because ShowInformation builds its own from changed options.
  if (request.mode == RequestMode::INFORMATION) {
    return infobase_->ShowInformation(context, request, configuration);
  }
  Page page(context, request, configuration, infobase_->Display());
  if (request.mode == RequestMode::OBJECT) return infobase_->ServeObject(page);

  std::shared_ptr<CachedQuery> query = queries_.Find(request.query);
  if (!query) {
    query = MakeShared<CachedQuery>(infobase_->Handle(), request);
    queries_.Insert(query);
  }
  // The shared pointer keeps the query alive until the command ends, even if the cache drops it.
  query->RunCommand(page);
}

}  // namespace kestrune::gateway
