// The calendar of the week as an iCalendar feed (RFC 5545) that phones and calendar programs
// subscribe to: the six weekly chaos slots, the weekly regular maintenance and the announced
// temporary maintenance, in the server's time zone with its VTIMEZONE.
#pragma once

#include <cstdint>
#include <string>

#include "server/store.h"
#include "server/time_zone.h"

namespace kw::server {

// The feed at a local instant (its DTSTAMP); UIDs end in "@" + domain.
std::string CalendarFeed(const Maintenance& m, const TimeZone& zone, int64_t nowLocalMs,
                         const std::string& domain);

// The host of an address ("clock.example.org" of "https://clock.example.org:8443/x").
std::string HostOf(const std::string& url);

}  // namespace kw::server
