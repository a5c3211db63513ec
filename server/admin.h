// orvclockd's administration commands on the database.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "common/clock.h"
#include "server/store.h"

namespace kw::server {

inline constexpr const char* kUsage =
    "usage: orvclockd --db FILE [--tz ZONE] COMMAND ...\n"
    "  init\n"
    "  add-server NAME MARKER\n"
    "  rename-server NAME NEW_NAME\n"
    "  set-base NAME 'YYYY/MM/DD hh:mm:ss[.mmm]' WEEKDAY(0-6) HOUR MINUTE\n"
    "  set-status NAME STATE [COLUMN3 COLUMN4]\n"
    "  set-maintenance regular WEEKDAY(1=Sun..7) hh:mm:ss hh:mm:ss TITLE\n"
    "  set-maintenance slot N(1-10) YYYY/MM/DD hh:mm:ss hh:mm:ss TITLE\n"
    "  set-maintenance clear-slot N\n"
    "  set-maintenance sntp HOST1 HOST2 TIMEOUT_MS\n"
    "  publish-version A.B.C.D YYYY/MM/DD PAGE_URL [INSTALLER_URL]\n"
    "  add-user NAME PASSWORD [--trusted]      (creates the user or sets its password)\n"
    "  set-config httpctrl|urllist|mrlist FILE  (the operator's file, CP932)\n"
    "  get-config httpctrl|urllist|mrlist\n"
    "             [--served [--base-url URL] [--update-user U --update-pass P]]\n"
    "  updates [--server NAME] [--limit N]      (recent remote updates, newest first)\n"
    "  revert NAME                              (the server's base before its last change)\n"
    "  ban ADDRESS|CLOCK_ID    unban ADDRESS|CLOCK_ID    bans\n"
    "  serve [--listen 127.0.0.1] [--port 8080] [--public-url URL] [--tz ZONE]\n"
    "        [--update-user U --update-pass P] [--publish FOLDER] [--files FOLDER]\n"
    "        [--access-log FILE] [--trusted-proxy ADDRESS[,ADDRESS]]\n"
    "        [--tolerance GAME_MINUTES(5)] [--agree CLOCKS(2)]\n"
    "        [--limit-address N(6)] [--limit-clock N(2)] [--limit-user N(120)]  (per minute)\n"
    "  publish --dir FOLDER [--base-url URL] [--update-user U --update-pass P] [--tz ZONE]\n"
    "orvclockd demo --dir FOLDER [--port N] [--tz ZONE]\n"
    "orvclockd --help\n"
    "Times are local times of the zone (--tz, an IANA name; else the one the database was\n"
    "served in; else the host's).\n";

// A whole decimal number on the command line.
bool ParseInt(const std::string& s, int& out);

// Runs an administration command; the exit status (2: usage, 1: refused or failed).
int RunAdmin(Store& store, const Clock& clock, const std::string& cmd,
             const std::vector<std::string>& args, const std::map<std::string, std::string>& flags,
             std::ostream& out, std::ostream& err);

}  // namespace kw::server
