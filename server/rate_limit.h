// Sliding-window limits on events per key (a client address, a clock id, a user), kept in
// memory: a restart forgets them, which costs an abuser nothing he could not get by waiting.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kw::server {

class RateLimiter {
 public:
  RateLimiter(int limit, int64_t windowMs) : limit_(limit), windowMs_(windowMs) {}

  // Counts an event of the key at now when fewer than the limit lie in the window before it;
  // false (and nothing counted) otherwise. firstRefusal tells the first refusal after an
  // allowed event, so a flood is written down once.
  bool Allow(const std::string& key, int64_t nowMs, bool* firstRefusal = nullptr);
  // True when the key has reached the limit, without counting anything.
  bool Full(const std::string& key, int64_t nowMs);

 private:
  struct Entry {
    std::deque<int64_t> times;
    bool refused = false;
  };
  void Expire(Entry& e, int64_t nowMs) const;

  const int limit_;
  const int64_t windowMs_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  uint64_t calls_ = 0;
};

}  // namespace kw::server
