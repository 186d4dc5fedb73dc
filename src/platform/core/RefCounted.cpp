/*
 * Manages the shared flag that tells weak handles whether the object still lives, creating it on
 * first request.
 */
#include "platform/core/RefCounted.h"

namespace platform {

RefCounted::~RefCounted() {
  if (alive_) *alive_ = false;
}

std::shared_ptr<bool> RefCounted::aliveFlag() const {
  // A flag first requested during destruction starts out false.
  if (!alive_) alive_ = std::make_shared<bool>(!dying());
  return alive_;
}

}  // namespace platform
