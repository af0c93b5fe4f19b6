/*
 * Turns an exhausted heap into a gateway error, so that OnExhaustion throws instead of answering;
 * the site's number tells ALLOCATE from other requests.
 */
#include "gateway/base/gateway_heap.h"

#include "gateway/base/gateway_error.h"
#include "gateway/resources/texts.h"
#include "platform/system/process.h"

namespace kestrune::gateway {

bool GatewayHeapPolicy::OnExhaustion(engine::HeapRequest request) {
  const Site site = {Source::MEMORY, request == engine::HeapRequest::ALLOCATE ? 542 : 703};
  Raise(ErrorCode::OUT_OF_MEMORY, platform::LastSystemError(), site, texts::OUT_OF_MEMORY);
}

}  // namespace kestrune::gateway
