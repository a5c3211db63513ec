#include "server/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>

#include "common/cp932.h"
#include "common/sha256.h"
#include "server/store_sql.h"

namespace kw::server {
namespace {

// Every statement uses IF NOT EXISTS, so Open can run this on every start, whether the file is new
// or already holds the tables. state defaults to 2, the status file's open value, so a newly added
// server is listed as open.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS game_server(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
  marker TEXT NOT NULL UNIQUE,
  has_base INTEGER NOT NULL DEFAULT 0, real_base_ms INTEGER NOT NULL DEFAULT 0,
  weekday INTEGER NOT NULL DEFAULT 0, hour INTEGER NOT NULL DEFAULT 0,
  minute INTEGER NOT NULL DEFAULT 0, real_last_ms INTEGER NOT NULL DEFAULT 0,
  state INTEGER NOT NULL DEFAULT 2, column3 INTEGER NOT NULL DEFAULT 0,
  column4 INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS setting(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS maintenance_slot(
  slot INTEGER PRIMARY KEY, date_ms INTEGER NOT NULL, start_sec INTEGER NOT NULL,
  end_sec INTEGER NOT NULL, title TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS user(
  name TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS update_audit(
  id INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL, user TEXT NOT NULL,
  query TEXT NOT NULL, accepted INTEGER NOT NULL, reason TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS update_audit_user ON update_audit(user, at_ms);
)sql";

// Version 2: trusted users, the confirmed base of each server, the reports of remote updates
// (replacing update_audit), the bases before each change, banned sources, the operator's
// configuration files.
constexpr const char* kSchema2 = R"sql(
ALTER TABLE user ADD COLUMN trusted INTEGER NOT NULL DEFAULT 0;
ALTER TABLE game_server ADD COLUMN has_anchor INTEGER NOT NULL DEFAULT 0;
ALTER TABLE game_server ADD COLUMN anchor_base_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE game_server ADD COLUMN anchor_weekday INTEGER NOT NULL DEFAULT 0;
ALTER TABLE game_server ADD COLUMN anchor_hour INTEGER NOT NULL DEFAULT 0;
ALTER TABLE game_server ADD COLUMN anchor_minute INTEGER NOT NULL DEFAULT 0;
UPDATE game_server SET has_anchor = has_base, anchor_base_ms = real_base_ms,
  anchor_weekday = weekday, anchor_hour = hour, anchor_minute = minute;
CREATE TABLE report(
  id INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL, user TEXT NOT NULL,
  address TEXT NOT NULL, clock TEXT NOT NULL, server_id INTEGER,
  has_base INTEGER NOT NULL DEFAULT 0, real_base_ms INTEGER NOT NULL DEFAULT 0,
  weekday INTEGER NOT NULL DEFAULT 0, hour INTEGER NOT NULL DEFAULT 0,
  minute INTEGER NOT NULL DEFAULT 0, outcome TEXT NOT NULL, reason TEXT NOT NULL,
  query TEXT NOT NULL);
CREATE INDEX report_held ON report(server_id, outcome, at_ms);
CREATE INDEX report_user ON report(user, outcome);
CREATE TABLE base_history(
  id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER NOT NULL, at_ms INTEGER NOT NULL,
  has_base INTEGER NOT NULL, real_base_ms INTEGER NOT NULL, weekday INTEGER NOT NULL,
  hour INTEGER NOT NULL, minute INTEGER NOT NULL, real_last_ms INTEGER NOT NULL);
CREATE INDEX base_history_server ON base_history(server_id, id);
CREATE TABLE ban(source TEXT PRIMARY KEY, at_ms INTEGER NOT NULL);
CREATE TABLE config_file(name TEXT PRIMARY KEY, bytes BLOB NOT NULL);
PRAGMA user_version = 2;
)sql";

}  // namespace

namespace {

// Lowers each byte with std::tolower. name_key stores this form, so lookups and its UNIQUE
// constraint treat "Alpha" and "ALPHA" as one server.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Text that goes into a page line as CP932: no tag brackets (the clock strips tags), no
// control characters (they would break the line structure).
std::string CheckPageText(const std::string& text, size_t minBytes, size_t maxBytes,
                          const char* what) {
  // Byte limits apply to the CP932 encoding, not to the UTF-8 input. A full-width character takes
  // 3 UTF-8 bytes but 2 CP932 bytes, so an 8-byte limit allows four of them.
  std::string cp;
  if (!Utf8ToCp932(text, cp)) return std::string(what) + " has characters without a CP932 form";
  if (cp.size() < minBytes || cp.size() > maxBytes)
    return std::string(what) + " must be " + std::to_string(minBytes) + ".." +
           std::to_string(maxBytes) + " CP932 bytes";
  // The scan runs over the UTF-8 bytes. Every byte of a multibyte sequence is 0x80 or above, so
  // only ASCII controls, DEL and the two brackets can match.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f || c == '<' || c == '>')
      return std::string(what) + " must not hold control characters, '<' or '>'";
  // An empty result means the text passed; callers test it with empty().
  return {};
}

// Builds 32 hex digits, each from one std::random_device draw reduced modulo 16. The salt is
// stored in plain form beside the hash.
std::string RandomSalt() {
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 32; ++i) s += hex[rd() % 16];
  return s;
}

// The weekday here is 0..6, unlike Maintenance's regular weekday, which is 1..7. Only the
// game-time fields are checked; real instants are taken as given.
bool ValidGameBase(int weekday, int hour, int minute, std::string* error) {
  if (weekday < 0 || weekday > 6 || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
    *error = "game base out of range (weekday 0..6, hour 0..23, minute 0..59)";
    return false;
  }
  return true;
}

}  // namespace

std::string CheckServerName(const std::string& name) {
  // The length check runs first, and its 1-byte minimum keeps the front() and back() calls below
  // on a non-empty string.
  if (auto e = CheckPageText(name, 1, 8, "server name"); !e.empty()) return e;
  if (name.front() == ' ' || name.back() == ' ') return "server name must not start or end with a blank";
  return {};
}

std::string CheckMarker(const std::string& marker) {
  // The minimum of 1 byte keeps marker.front() valid. Only a leading blank is refused; trailing
  // blanks are allowed.
  if (auto e = CheckPageText(marker, 1, 4, "marker"); !e.empty()) return e;
  if (marker.front() == ' ') return "marker must not start with a blank";
  return {};
}

// Titles may be empty and may hold up to 256 CP932 bytes.
std::string CheckTitle(const std::string& title) { return CheckPageText(title, 0, 256, "title"); }

std::unique_ptr<Store> Store::Open(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  // A failed sqlite3_open_v2 usually still hands back a handle that carries the message and must
  // be closed. sqlite3_close accepts null.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *error = db ? sqlite3_errmsg(db) : "cannot open " + path;
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 5 s on a locked database instead of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db, 5000);
  sqlite3* versionDb = nullptr;
  if (sqlite3_open_v2(path.c_str(), &versionDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    *error = "cannot open " + path + " a second time";
    sqlite3_close(versionDb);
    sqlite3_close(db);
    return nullptr;
  }
  // From here the Store owns both handles. Each early return below destroys it, and its destructor
  // closes them.
  std::unique_ptr<Store> store(new Store(db, versionDb));
  // WAL lets the reading connection run beside the writer. kSchema must precede Migrate because
  // version 2 alters tables that kSchema creates.
  if (!store->Exec("PRAGMA journal_mode=WAL;", error) || !store->Exec(kSchema, error) ||
      !store->Migrate(error))
    return nullptr;
  sqlite3_busy_timeout(versionDb, 5000);
  return store;
}

Store::~Store() {
  sqlite3_close(versionDb_);
  sqlite3_close(db_);
}

bool Store::Migrate(std::string* error) {
  Stmt v(db_, "PRAGMA user_version");
  // A missing row reads as version 0, as does a new or version-1 file.
  const int64_t version = v.Step() == SQLITE_ROW ? v.Int(0) : 0;
  // kSchema2 uses plain ALTER and CREATE statements that would fail on a second run, so it runs
  // only below version 2. It runs inside one transaction, so its own user_version = 2 commits
  // together with the table changes. Its UPDATE copies each existing base into the anchor, so
  // servers set before the upgrade start with a confirmed base.
  if (version >= 2) return true;
  return InTransaction([&] { return Exec(kSchema2, error); }, error);
}

bool Store::Exec(const char* sql, std::string* error) {
  char* msg = nullptr;
  // sqlite3_exec runs each statement of a script such as kSchema in turn and stops at the first
  // error. The message it allocates is copied and then freed with sqlite3_free. error may be null
  // here.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  if (error) *error = msg ? msg : "SQLite error";
  sqlite3_free(msg);
  return false;
}

uint64_t Store::Generation() {
  // The second connection sees every commit, this process's own as well as other ones'.
  std::lock_guard lock(versionMutex_);
  Stmt q(versionDb_, "PRAGMA data_version");
  // Only changes of the value matter, not its size. A failed step yields 0.
  return q.Step() == SQLITE_ROW ? static_cast<uint64_t>(q.Int(0)) : 0;
}

bool Store::RenameServer(const std::string& name, const std::string& newName, std::string* error) {
  // The comma expression assigns the message and then yields false, a pattern used throughout the
  // file.
  if (auto e = CheckServerName(newName); !e.empty()) return *error = e, false;
  return InTransaction([&] {
    // Both names are matched through name_key. A rename that only changes case, such as "alpha" to
    // "Alpha", updates the same row without a UNIQUE clash. A new key held by another row makes
    // the step fail.
    Stmt up(db_, "UPDATE game_server SET name = ?, name_key = ? WHERE name_key = ?");
    up.Bind(1, newName).Bind(2, Lower(newName)).Bind(3, Lower(name));
    if (up.Step() != SQLITE_DONE) {
      *error = "a server named \"" + newName + "\" exists already";
      return false;
    }
    // sqlite3_changes counts the rows of the last statement on db_; here it is 0 when the old name
    // matched no server.
    if (sqlite3_changes(db_) != 1) {
      *error = "no server named \"" + name + "\"";
      return false;
    }
    return true;
  }, error);
}

bool Store::AddServer(const std::string& name, const std::string& marker, std::string* error) {
  if (auto e = CheckServerName(name); !e.empty()) return *error = e, false;
  if (auto e = CheckMarker(marker); !e.empty()) return *error = e, false;
  return InTransaction([&] {
    // The clock takes the last line that starts with a marker: no marker may start another.
    Stmt all(db_, "SELECT marker FROM game_server");
    while (all.Step() == SQLITE_ROW) {
      const std::string other = all.Text(0);
      if (other.starts_with(marker) || marker.starts_with(other)) {
        *error = "marker \"" + marker + "\" clashes with \"" + other + "\"";
        return false;
      }
    }
    // AUTOINCREMENT gives the new server an id above all earlier ones, so it goes last in
    // publishing order, and ids of deleted rows are not reused.
    Stmt ins(db_, "INSERT INTO game_server(name, name_key, marker) VALUES(?, ?, ?)");
    ins.Bind(1, name).Bind(2, Lower(name)).Bind(3, marker);
    if (ins.Step() != SQLITE_DONE) {
      *error = "a server named \"" + name + "\" exists already";
      return false;
    }
    return true;
  }, error);
}

int64_t Store::ServerIdAt(int index) {
  // Maps a 0-based position in id order to an id; with ids 1, 4 and 7, index 2 gives 7. The result
  // 0 means no server, since AUTOINCREMENT ids start at 1.
  Stmt q(db_, "SELECT id FROM game_server ORDER BY id LIMIT 1 OFFSET ?");
  q.Bind(1, index < 0 ? int64_t{-1} : index);
  return q.Step() == SQLITE_ROW ? q.Int(0) : 0;
}

int64_t Store::ServerIdNamed(const std::string& name) {
  // Case-insensitive (by Lower) lookup; 0 when no server has the name.
  Stmt q(db_, "SELECT id FROM game_server WHERE name_key = ?");
  q.Bind(1, Lower(name));
  return q.Step() == SQLITE_ROW ? q.Int(0) : 0;
}

bool Store::ChangeBase(int64_t serverId, const BaseTime& b, int64_t realLastMs, bool confirmed,
                       int64_t nowMs) {
  // Runs inside the caller's transaction, so the history row and the update commit or vanish
  // together. The copy is taken even when the row has no base yet, which lets Revert return a
  // server to having none. An unknown id copies nothing and still steps to done; the update's
  // change count of 0 then makes the result false.
  Stmt keep(db_, "INSERT INTO base_history(server_id, at_ms, has_base, real_base_ms, weekday, "
                 "hour, minute, real_last_ms) SELECT id, ?, has_base, real_base_ms, weekday, "
                 "hour, minute, real_last_ms FROM game_server WHERE id = ?");
  keep.Bind(1, nowMs).Bind(2, serverId);
  if (keep.Step() != SQLITE_DONE) return false;
  // Both forms set has_base. Only a confirmed change also writes the same values into the anchor
  // columns; numbered parameters let each value be bound once.
  Stmt up(db_, confirmed
                   ? "UPDATE game_server SET has_base = 1, real_base_ms = ?1, weekday = ?2, "
                     "hour = ?3, minute = ?4, real_last_ms = ?5, has_anchor = 1, "
                     "anchor_base_ms = ?1, anchor_weekday = ?2, anchor_hour = ?3, "
                     "anchor_minute = ?4 WHERE id = ?6"
                   : "UPDATE game_server SET has_base = 1, real_base_ms = ?1, weekday = ?2, "
                     "hour = ?3, minute = ?4, real_last_ms = ?5 WHERE id = ?6");
  up.Bind(1, b.realBaseMs).Bind(2, b.weekday).Bind(3, b.hour).Bind(4, b.minute)
      .Bind(5, realLastMs).Bind(6, serverId);
  return up.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool Store::SetBase(const std::string& name, int64_t realBaseMs, int weekday, int hour,
                    int minute, int64_t realLastMs, std::string* error) {
  if (!ValidGameBase(weekday, hour, minute, error)) return false;
  // An operator's base counts as confirmed, so it also becomes the anchor. realLastMs doubles as
  // the history entry's time.
  return InTransaction([&] {
    const int64_t id = ServerIdNamed(name);
    if (!id) return *error = "no server named \"" + name + "\"", false;
    // When ChangeBase fails, the message is the connection's last error.
    return ChangeBase(id, {realBaseMs, weekday, hour, minute}, realLastMs, true, realLastMs) ||
           (*error = sqlite3_errmsg(db_), false);
  }, error);
}

bool Store::SetBaseAt(int index, int64_t realBaseMs, int weekday, int hour, int minute,
                      int64_t realLastMs, std::string* error) {
  if (!ValidGameBase(weekday, hour, minute, error)) return false;
  // Same as SetBase, but by publishing position. The id is looked up inside the transaction, so
  // the position and the update see the same rows.
  return InTransaction([&] {
    const int64_t id = ServerIdAt(index);
    if (!id) return *error = "no such server", false;
    return ChangeBase(id, {realBaseMs, weekday, hour, minute}, realLastMs, true, realLastMs) ||
           (*error = sqlite3_errmsg(db_), false);
  }, error);
}

// -9999999 is the widest negative that fits eight columns (a sign plus seven digits), and 99999999
// is the widest positive. A failed step and an unknown name give the same message.
bool Store::SetStatus(const std::string& name, int state, int column3, int column4,
                      std::string* error) {
  // The status file gives each number eight columns.
  for (int v : {state, column3, column4})
    if (v < -9999999 || v > 99999999) return *error = "status value out of range", false;
  return InTransaction([&] {
    Stmt up(db_, "UPDATE game_server SET state = ?, column3 = ?, column4 = ? WHERE name_key = ?");
    up.Bind(1, state).Bind(2, column3).Bind(3, column4).Bind(4, Lower(name));
    if (up.Step() != SQLITE_DONE || sqlite3_changes(db_) != 1) {
      *error = "no server named \"" + name + "\"";
      return false;
    }
    return true;
  }, error);
}

std::vector<GameServer> Store::Servers() {
  // Holds mutex_ for the whole read. Rows come in id order, which is the publishing order that
  // SetBaseAt's index counts in.
  std::lock_guard lock(mutex_);
  std::vector<GameServer> out;
  Stmt q(db_, "SELECT id, name, marker, has_base, real_base_ms, weekday, hour, minute, "
              "real_last_ms, state, column3, column4, has_anchor, anchor_base_ms, "
              "anchor_weekday, anchor_hour, anchor_minute FROM game_server ORDER BY id");
  while (q.Step() == SQLITE_ROW) {
    GameServer s;
    s.id = q.Int(0);
    s.name = q.Text(1);
    s.marker = q.Text(2);
    s.hasBase = q.Int(3) != 0;
    s.realBaseMs = q.Int(4);
    s.weekday = static_cast<int>(q.Int(5));
    s.hour = static_cast<int>(q.Int(6));
    s.minute = static_cast<int>(q.Int(7));
    s.realLastMs = q.Int(8);
    s.state = static_cast<int>(q.Int(9));
    s.column3 = static_cast<int>(q.Int(10));
    s.column4 = static_cast<int>(q.Int(11));
    s.hasAnchor = q.Int(12) != 0;
    // The anchor columns are read even when has_anchor is 0; they then hold kSchema2's default of
    // 0.
    s.anchor = {q.Int(13), static_cast<int>(q.Int(14)), static_cast<int>(q.Int(15)),
                static_cast<int>(q.Int(16))};
    out.push_back(std::move(s));
  }
  return out;
}

bool Store::SetMaintenance(const Maintenance& m, std::string* error) {
  // Everything is checked before the transaction starts, so one bad slot refuses the whole call
  // and leaves the stored settings as they were.
  if (m.regularWeekday < 1 || m.regularWeekday > 7)
    return *error = "regular weekday must be 1 (Sunday) .. 7 (Saturday)", false;
  // start == end is allowed, for example 36000 to 36000. An end may be at most 86399, the last
  // second of the day.
  auto validTimes = [](int a, int b) { return a >= 0 && b >= a && b < 86400; };
  if (!validTimes(m.regularStartSec, m.regularEndSec))
    return *error = "regular maintenance must start before it ends, within one day", false;
  if (auto e = CheckTitle(m.regularTitle); !e.empty()) return *error = e, false;
  for (const auto& s : m.slots) {
    // Unset slots are neither checked here nor stored below.
    if (!s.set) continue;
    if (!validTimes(s.startSec, s.endSec))
      return *error = "a maintenance slot must start before it ends, within one day", false;
    if (auto e = CheckTitle(s.title); !e.empty()) return *error = e, false;
  }
  for (const std::string& host : {m.sntp1, m.sntp2})
    if (auto e = CheckPageText(host, 0, 255, "SNTP server"); !e.empty()) return *error = e, false;
  if (m.sntpTimeoutMs < 1 || m.sntpTimeoutMs > 60000)
    return *error = "SNTP time-out must be 1..60000 ms", false;
  return InTransaction([&] {
    auto set = [&](const char* key, const std::string& value) {
      Stmt s(db_, "INSERT OR REPLACE INTO setting(key, value) VALUES(?, ?)");
      s.Bind(1, std::string(key)).Bind(2, value);
      return s.Step() == SQLITE_DONE;
    };
    // Values are stored as text, numbers through std::to_string. The && chain stops at the first
    // failed write.
    bool ok = set("regular_weekday", std::to_string(m.regularWeekday)) &&
              set("regular_start", std::to_string(m.regularStartSec)) &&
              set("regular_end", std::to_string(m.regularEndSec)) &&
              set("regular_title", m.regularTitle) && set("sntp1", m.sntp1) &&
              set("sntp2", m.sntp2) && set("sntp_timeout", std::to_string(m.sntpTimeoutMs)) &&
              Exec("DELETE FROM maintenance_slot;", error);
    // Slot numbers are stored 1-based: slots[0] becomes row 1. This matches the 1..10 range that
    // GetMaintenance accepts.
    for (int i = 0; ok && i < 10; ++i) {
      const auto& s = m.slots[i];
      if (!s.set) continue;
      Stmt ins(db_, "INSERT INTO maintenance_slot VALUES(?, ?, ?, ?, ?)");
      ins.Bind(1, i + 1).Bind(2, s.dateMs).Bind(3, s.startSec).Bind(4, s.endSec).Bind(5, s.title);
      ok = ins.Step() == SQLITE_DONE;
    }
    // Exec may already have filled error; otherwise the connection's message is used.
    if (!ok && error->empty()) *error = sqlite3_errmsg(db_);
    return ok;
  }, error);
}

Maintenance Store::GetMaintenance() {
  std::lock_guard lock(mutex_);
  // Starts from Maintenance's defaults and overwrites only the keys present, so a fresh database
  // yields the defaults. Other keys, such as the version ones, are skipped. std::stoi throws on a
  // stored value that is not a number.
  Maintenance m;
  Stmt q(db_, "SELECT key, value FROM setting");
  while (q.Step() == SQLITE_ROW) {
    const std::string k = q.Text(0), v = q.Text(1);
    if (k == "regular_weekday") m.regularWeekday = std::stoi(v);
    else if (k == "regular_start") m.regularStartSec = std::stoi(v);
    else if (k == "regular_end") m.regularEndSec = std::stoi(v);
    else if (k == "regular_title") m.regularTitle = v;
    else if (k == "sntp1") m.sntp1 = v;
    else if (k == "sntp2") m.sntp2 = v;
    else if (k == "sntp_timeout") m.sntpTimeoutMs = std::stoi(v);
  }
  Stmt s(db_, "SELECT slot, date_ms, start_sec, end_sec, title FROM maintenance_slot");
  while (s.Step() == SQLITE_ROW) {
    const int64_t slot = s.Int(0);
    // Rows outside 1..10 are skipped so that slot - 1 stays a valid index.
    if (slot < 1 || slot > 10) continue;
    auto& t = m.slots[slot - 1];
    t.set = true;
    t.dateMs = s.Int(1);
    t.startSec = static_cast<int>(s.Int(2));
    t.endSec = static_cast<int>(s.Int(3));
    t.title = s.Text(4);
  }
  return m;
}

bool Store::PublishVersion(const LatestVersion& v, std::string* error) {
  for (int n : v.v)
    if (n < 0 || n > 9999) return *error = "version numbers must be 0..9999", false;
  if (v.year < 1 || v.year > 9999 || v.month < 1 || v.month > 12 || v.day < 1 || v.day > 31)
    return *error = "release date out of range", false;
  for (const std::string& u : {v.url, v.installer})
    if (auto e = CheckPageText(u, 0, 1024, "address"); !e.empty()) return *error = e, false;
  return InTransaction([&] {
    const std::string text = std::to_string(v.v[0]) + "." + std::to_string(v.v[1]) + "." +
                             std::to_string(v.v[2]) + "." + std::to_string(v.v[3]) + " " +
                             std::to_string(v.year) + " " + std::to_string(v.month) + " " +
                             std::to_string(v.day);
    // All three keys are written in one transaction, so they change together.
    for (auto [key, value] : {std::pair{"version", text}, std::pair{"version_url", v.url},
                              std::pair{"version_installer", v.installer}}) {
      Stmt s(db_, "INSERT OR REPLACE INTO setting(key, value) VALUES(?, ?)");
      s.Bind(1, std::string(key)).Bind(2, value);
      if (s.Step() != SQLITE_DONE) return *error = sqlite3_errmsg(db_), false;
    }
    return true;
  }, error);
}

std::optional<LatestVersion> Store::GetVersion() {
  std::lock_guard lock(mutex_);
  LatestVersion v;
  bool found = false;
  // LIKE 'version%' matches the three version keys and any other key that starts the same way. A
  // result is returned only when the version text yields all seven numbers, so stored addresses
  // alone give nullopt.
  Stmt q(db_, "SELECT key, value FROM setting WHERE key LIKE 'version%'");
  while (q.Step() == SQLITE_ROW) {
    const std::string k = q.Text(0), val = q.Text(1);
    if (k == "version") {
      found = std::sscanf(val.c_str(), "%d.%d.%d.%d %d %d %d", &v.v[0], &v.v[1], &v.v[2],
                          &v.v[3], &v.year, &v.month, &v.day) == 7;
    } else if (k == "version_url") {
      v.url = val;
    } else if (k == "version_installer") {
      v.installer = val;
    }
  }
  if (!found) return std::nullopt;
  return v;
}

bool Store::AddUser(const std::string& name, const std::string& password, std::string* error,
                    bool trusted) {
  if (name.empty() || name.find(':') != std::string::npos)
    return *error = "user name must be non-empty and hold no ':'", false;
  if (password.empty()) return *error = "empty password", false;
  // The salt is drawn before the transaction. INSERT OR REPLACE makes this a password change for
  // an existing user, with a fresh salt. It also rewrites trusted, so re-adding a user without
  // trusted clears that flag.
  const std::string salt = RandomSalt();
  return InTransaction([&] {
    Stmt s(db_, "INSERT OR REPLACE INTO user(name, salt, hash, trusted) VALUES(?, ?, ?, ?)");
    // The stored hash is the SHA-256 hex of the salt followed by the password, the same form
    // CheckUser recomputes.
    s.Bind(1, name).Bind(2, salt).Bind(3, Sha256Hex(salt + password)).Bind(4, trusted ? 1 : 0);
    if (s.Step() != SQLITE_DONE) return *error = sqlite3_errmsg(db_), false;
    return true;
  }, error);
}

bool Store::CheckUser(const std::string& name, const std::string& password) {
  std::lock_guard lock(mutex_);
  Stmt q(db_, "SELECT salt, hash FROM user WHERE name = ?");
  q.Bind(1, name);
  // An unknown user gives false before any hashing.
  if (q.Step() != SQLITE_ROW) return false;
  const std::string want = q.Text(1), got = Sha256Hex(q.Text(0) + password);
  // Compare without an early exit.
  unsigned diff = want.size() ^ got.size();
  for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) diff |= want[i] ^ got[i];
  return diff == 0;
}

bool Store::IsTrusted(const std::string& name) {
  std::lock_guard lock(mutex_);
  Stmt q(db_, "SELECT trusted FROM user WHERE name = ?");
  q.Bind(1, name);
  // A missing user counts as not trusted.
  return q.Step() == SQLITE_ROW && q.Int(0) != 0;
}

std::string Store::Setting(const std::string& key) {
  std::lock_guard lock(mutex_);
  Stmt q(db_, "SELECT value FROM setting WHERE key = ?");
  q.Bind(1, key);
  // A missing key reads as an empty string, the same as a stored empty value.
  return q.Step() == SQLITE_ROW ? q.Text(0) : std::string();
}

bool Store::SetSetting(const std::string& key, const std::string& value, std::string* error) {
  return InTransaction([&] {
    Stmt s(db_, "INSERT OR REPLACE INTO setting(key, value) VALUES(?, ?)");
    s.Bind(1, key).Bind(2, value);
    return s.Step() == SQLITE_DONE || (*error = sqlite3_errmsg(db_), false);
  }, error);
}

bool Store::SetConfigFile(const std::string& name, const std::string& bytes, std::string* error) {
  return InTransaction([&] {
    Stmt s(db_, "INSERT OR REPLACE INTO config_file(name, bytes) VALUES(?, ?)");
    // The bytes are bound as a BLOB, so CP932 bytes, zero bytes included, come back unchanged.
    s.Bind(1, name).BindBlob(2, bytes);
    return s.Step() == SQLITE_DONE || (*error = sqlite3_errmsg(db_), false);
  }, error);
}

std::optional<std::string> Store::ConfigFile(const std::string& name) {
  std::lock_guard lock(mutex_);
  Stmt q(db_, "SELECT bytes FROM config_file WHERE name = ?");
  q.Bind(1, name);
  // nullopt for a missing name, unlike Setting, which returns an empty string.
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  return q.Blob(0);
}

}  // namespace kw::server
