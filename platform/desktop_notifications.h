// The desktop's notification server (org.freedesktop.Notifications on the session bus):
// notices with an urgency and buttons, and what the user did with them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kw {

enum class NoticeUrgency : uint8_t { Low = 0, Normal = 1, Critical = 2 };

// Why a notice went away, as the server reports it.
enum class NoticeClosed : uint32_t { Expired = 1, Dismissed = 2, ByCall = 3, Undefined = 4 };

// The action key of a click on the notice itself.
inline constexpr const char* kDefaultAction = "default";

struct DesktopNotice {
  std::string summary, body;  // UTF-8 plain text, lines ending in "\r\n" or "\n"
  int timeoutMs = -1;         // -1 the server's choice, 0 never
  NoticeUrgency urgency = NoticeUrgency::Normal;
  bool suppressSound = false;  // the program plays its own sound
  // Action keys with their button labels, in order.
  std::vector<std::pair<std::string, std::string>> actions;
};

class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;
  // A server is on the session bus, or the bus starts one when asked.
  virtual bool Available() = 0;
  // The notice's id at the server; 0 when the server did not take it.
  virtual uint32_t Notify(const DesktopNotice& notice) = 0;
  virtual void Close(uint32_t id) = 0;

  // An action pressed on a notice, and a notice gone. The server reports these for every
  // program's notices: ids that are not ours are to be ignored.
  std::function<void(uint32_t id, const std::string& action)> onAction;
  std::function<void(uint32_t id, NoticeClosed reason)> onClosed;
};

}  // namespace kw
