/*
 * Formats a GameClockSnapshot as text. ServerLine gives one server's weekday and time, ChaosLine
 * the countdown to the next chaos boundary; PlainOutput joins server lines, and JsonOutput builds
 * the waybar object from the same lines, quoting each value with JsonString.
 */
#include "orvtime/time_lines.h"

#include <cstdio>

namespace kw {
namespace {

std::string JsonString(const std::string& s) {
  std::string q = "\"";
  for (const char c : s) {
    switch (c) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '\t': q += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", c);
          q += u;
        } else {
          q += c;
        }
    }
  }
  return q + "\"";
}

}  // namespace

std::string ServerLine(const ServerTime& server) {
  if (!server.cached) return server.name + " no cached time base";
  return server.name + " " + TOrvTime::WeekdayName(server.time.Weekday) + " " + TOrvTime::ZeroPad(server.time.Hour, 2) +
         ":" + TOrvTime::ZeroPad(server.time.Minute, 2);
}

std::string ChaosLine(const GameClockSnapshot& snapshot) {
  // Seconds are floored to minutes: 3900 s gives "1時間05分"; 90000 s gives "1日1時間" with minutes
  // dropped; 59 s gives "0分".
  const int64_t minutes = snapshot.chaosSeconds / 60;
  const int64_t d = minutes / 1440, h = minutes / 60 % 24, m = minutes % 60;
  std::string in;
  if (d > 0)
    in = std::to_string(d) + "日" + std::to_string(h) + "時間";
  else if (h > 0)
    in = std::to_string(h) + "時間" + TOrvTime::ZeroPad(static_cast<int32_t>(m), 2) + "分";
  else
    in = std::to_string(m) + "分";
  return TOrvTime::ChaosBoundaryName(snapshot.chaosPhase) + "まで " + in;
}

int FindServer(const GameClockSnapshot& snapshot, const std::string& name) {
  // An empty name picks the first server, or -1 when there are none.
  if (name.empty()) return snapshot.servers.empty() ? -1 : 0;
  for (size_t i = 0; i < snapshot.servers.size(); ++i)
    if (snapshot.servers[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string PlainOutput(const GameClockSnapshot& snapshot, int index) {
  std::string out;
  for (size_t i = 0; i < snapshot.servers.size(); ++i)
    if (index < 0 || static_cast<size_t>(index) == i) out += ServerLine(snapshot.servers[i]) + "\n";
  return out;
}

std::string JsonOutput(const GameClockSnapshot& snapshot, int index) {
  std::string tooltip;
  for (const ServerTime& s : snapshot.servers) tooltip += ServerLine(s) + "\n";
  tooltip += ChaosLine(snapshot);
  // -1 or an index past the end gives empty text; the tooltip still carries the chaos line.
  const std::string text =
      index >= 0 && static_cast<size_t>(index) < snapshot.servers.size() ? ServerLine(snapshot.servers[index]) : "";
  return "{\"text\": " + JsonString(text) + ", \"tooltip\": " + JsonString(tooltip) +
         ", \"class\": " + JsonString(snapshot.maintenance ? "maintenance" : "") + "}\n";
}

}  // namespace kw
