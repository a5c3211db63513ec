// The answers of the clock server, rendered from the stored state as CP932 bytes with CRLF
// line ends, in the fixed-column layouts the clock parses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/store.h"

namespace kw::server {

// Addresses of the resources, relative to the server's base address.
inline constexpr const char* kSyncPath = "/sync.html";
inline constexpr const char* kMaintenancePath = "/maintenance.txt";
inline constexpr const char* kStatusPath = "/status.txt";
inline constexpr const char* kVersionPath = "/version.txt";
inline constexpr const char* kUpgradeInfoPath = "/upgrade.txt";
inline constexpr const char* kUpdatePath = "/update";
inline constexpr const char* kCalendarPath = "/calendar.ics";
// Served with "." + the clock's product version appended.
inline constexpr const char* kHttpCtrlPath = "/cfg/httpctrl.cfg";
inline constexpr const char* kUrlListPath = "/cfg/urllist.cfg";
inline constexpr const char* kMrListPath = "/cfg/mrlist.cfg";

// The remote update's query; the clock replaces the placeholders.
inline constexpr const char* kFilesPath = "/files";
inline constexpr const char* kUpdateParam =
    "sv=<SV>&mw=<MW>&mh=<MH>&mn=<MN>&ry=<RY>&rm=<RM>&rd=<RD>&rh=<RH>&rn=<RN>&rs=<RS>&rms=<RMS>"
    "&upi=<UPI>";

// The page has two digits for the base's millisecond, which the clock reads as 0..99 ms: a
// base with 100..999 ms is published as the nearest instant it can show (.099 or the next
// whole second).
int64_t PublishedBaseMs(int64_t realBaseMs);
// One sync-page line: the marker padded to four bytes, game hour, minute and weekday, the
// real base with its two millisecond digits, a blank, the last-adjusted time, a blank and the
// name.
std::string SyncLine(const GameServer& s);
// Simple HTML with one line per server that has a base; a server without a base has no line,
// so the clock clears its base instead of reading zeros.
std::string SyncPage(const std::vector<GameServer>& servers);

// Fourteen lines: regular maintenance, ten temporary slots (an unused slot is an empty window
// in the past), two SNTP servers and the SNTP time-out.
std::string MaintenancePage(const Maintenance& m);

// Production time (now), the number of servers and one fixed-column line per server.
std::string StatusFile(const std::vector<GameServer>& servers, int64_t nowMs);

// "0001.0002.0003.0004 2008/06/19 address".
std::string VersionFile(const LatestVersion& v);

// How long a cache (a CDN, a proxy) may keep a resource and serve it while it asks again or
// while the origin fails: short for what changes often, long for what hardly does.
std::string CacheControl(std::string_view path);

}  // namespace kw::server
