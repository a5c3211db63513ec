#include "server/rate_limit.h"

namespace kw::server {

void RateLimiter::Expire(Entry& e, int64_t nowMs) const {
  while (!e.times.empty() && e.times.front() <= nowMs - windowMs_) e.times.pop_front();
}

bool RateLimiter::Allow(const std::string& key, int64_t nowMs, bool* firstRefusal) {
  std::lock_guard lock(mutex_);
  // Now and then drop the keys whose events have all expired, so memory follows the sources
  // of the last window only.
  if (++calls_ % 4096 == 0)
    for (auto it = entries_.begin(); it != entries_.end();) {
      Expire(it->second, nowMs);
      it = it->second.times.empty() ? entries_.erase(it) : std::next(it);
    }
  Entry& e = entries_[key];
  Expire(e, nowMs);
  if (firstRefusal) *firstRefusal = false;
  if (static_cast<int>(e.times.size()) >= limit_) {
    if (firstRefusal) *firstRefusal = !e.refused;
    e.refused = true;
    return false;
  }
  e.times.push_back(nowMs);
  e.refused = false;
  return true;
}

bool RateLimiter::Full(const std::string& key, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  Expire(it->second, nowMs);
  return static_cast<int>(it->second.times.size()) >= limit_;
}

}  // namespace kw::server
