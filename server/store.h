// The clock server's state in one SQLite database (WAL mode): the game servers with their
// time bases (and the bases before, for revert), the maintenance information, the latest
// released version, the users allowed to send remote updates, every remote update report
// with what became of it, the banned sources and the operator's configuration files. Every
// change runs in one transaction; one connection is shared by the HTTP threads behind a mutex.
//
// Texts are UTF-8 here; the pages encode them as CP932. Date-times are whole milliseconds on
// the local day count of the server's time zone (ToMs of a TDateTime).
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kw::server {

class Stmt;

// A time base: the real instant and the game time at it.
struct BaseTime {
  int64_t realBaseMs = 0;
  int weekday = 0, hour = 0, minute = 0;
  bool operator==(const BaseTime&) const = default;
};

struct GameServer {
  int64_t id = 0;  // publishing order
  std::string name;    // at most 8 CP932 bytes: the status file's name column
  std::string marker;  // 1..4 CP932 bytes: starts the server's line on the sync page
  bool hasBase = false;
  int64_t realBaseMs = 0;  // real instant of the base (milliseconds 0..999)
  int weekday = 0, hour = 0, minute = 0;  // game time at that instant
  int64_t realLastMs = 0;  // when the base was last adjusted
  int state = 2;           // status file: 2 open, anything else not open
  int column3 = 0, column4 = 0;
  // The last confirmed base (set by an operator, a trusted user or agreeing clocks): single
  // clocks may correct the base only within the tolerance around it.
  bool hasAnchor = false;
  BaseTime anchor;
};

struct TempMaintenance {
  bool set = false;
  int64_t dateMs = 0;        // the day (midnight)
  int startSec = 0, endSec = 0;  // times of day on that day
  std::string title;
};

struct Maintenance {
  int regularWeekday = 3;  // 1 = Sunday .. 7 = Saturday
  int regularStartSec = 10 * 3600, regularEndSec = 15 * 3600;
  std::string regularTitle = "定期メンテナンス";
  std::array<TempMaintenance, 10> slots{};
  std::string sntp1 = "ntp.nict.jp", sntp2 = "pool.ntp.org";
  int sntpTimeoutMs = 1000;
};

struct LatestVersion {
  std::array<int, 4> v{};
  int year = 0, month = 0, day = 0;
  std::string url;        // download page
  std::string installer;  // installer address for the self-update; empty: none
};

// One remote update as it arrived and what became of it.
struct Report {
  int64_t id = 0;
  int64_t atMs = 0;
  std::string user, address, clock;  // clock: the clock's id (the <UPI> placeholder)
  std::string server;                // the game server's name; empty when none was named
  bool hasBase = false;
  BaseTime base;
  std::string outcome;  // accepted, held, agreed (a held report that helped publish), published, refused
  std::string reason;
  std::string query;
};

// The rules remote updates are judged by.
struct CrowdRules {
  int toleranceGameSeconds = 5 * 60;  // a move within this of the confirmed base is taken
  int agreeing = 2;                   // distinct clocks at distinct addresses for a larger one
  int64_t windowMs = 60 * 60 * 1000;  // how long a held report waits for others
};

// What a remote update became.
struct Verdict {
  std::string outcome;  // accepted, held, published, refused
  std::string reason;
  bool changed = false;  // the published base changed
};

// Checks for the texts the pages carry; empty when fine, else why not.
std::string CheckServerName(const std::string& name);
std::string CheckMarker(const std::string& marker);
std::string CheckTitle(const std::string& title);

class Store {
 public:
  // Opens (creating when missing) the database and its tables; null with error set on failure.
  static std::unique_ptr<Store> Open(const std::string& path, std::string* error);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Each returns false with error set (and nothing changed) when refused or failed.
  bool AddServer(const std::string& name, const std::string& marker, std::string* error);
  bool RenameServer(const std::string& name, const std::string& newName, std::string* error);
  bool SetBase(const std::string& name, int64_t realBaseMs, int weekday, int hour, int minute,
               int64_t realLastMs, std::string* error);
  // The same by publishing position (0-based), as the remote update addresses servers.
  bool SetBaseAt(int index, int64_t realBaseMs, int weekday, int hour, int minute,
                 int64_t realLastMs, std::string* error);
  bool SetStatus(const std::string& name, int state, int column3, int column4, std::string* error);
  bool SetMaintenance(const Maintenance& m, std::string* error);
  bool PublishVersion(const LatestVersion& v, std::string* error);
  // Creates the user or gives it a new password; a trusted user's report counts as enough
  // agreeing clocks.
  bool AddUser(const std::string& name, const std::string& password, std::string* error,
               bool trusted = false);

  std::vector<GameServer> Servers();
  // A number that changes whenever the data may have changed, by this process or another, so
  // that pages rendered from it can be kept until then.
  uint64_t Generation();
  Maintenance GetMaintenance();
  std::optional<LatestVersion> GetVersion();
  bool CheckUser(const std::string& name, const std::string& password);
  bool IsTrusted(const std::string& name);

  // Judges a remote update for the server at a publishing position by the rules and records
  // it with its outcome, both in one transaction; the base changes when it is accepted or
  // published. report.outcome and reason are filled in.
  Verdict Judge(Report& report, int serverIndex, bool trusted, const CrowdRules& rules,
                int64_t nowMs);
  // Records a refused request.
  void AddRefused(const Report& report);
  // The newest reports first, of one server (by name) or of all.
  std::vector<Report> Reports(const std::string& server, int limit);
  int CountReports(const std::string& outcome = "");
  int CountChangingReports(const std::string& user);  // accepted or published

  // Sets the server's base back to the one before its last change; false when there is none.
  bool Revert(const std::string& name, int64_t nowMs, std::string* error);

  // Banned sources: client addresses and clock ids.
  bool Ban(const std::string& source, int64_t nowMs, std::string* error);
  bool Unban(const std::string& source, std::string* error);
  bool IsBanned(const std::string& address, const std::string& clock);
  std::vector<std::string> Bans();

  // The operator's configuration files (httpctrl, urllist, mrlist) as CP932 bytes.
  bool SetConfigFile(const std::string& name, const std::string& bytes, std::string* error);
  std::optional<std::string> ConfigFile(const std::string& name);

  // Free-form settings (the time zone the stored times are in).
  std::string Setting(const std::string& key);
  bool SetSetting(const std::string& key, const std::string& value, std::string* error);

 private:
  Store(sqlite3* db, sqlite3* versionDb) : db_(db), versionDb_(versionDb) {}
  bool Exec(const char* sql, std::string* error);
  bool Migrate(std::string* error);
  // Sets the base of the server with the id (inside a transaction), keeping the one before
  // for revert; a confirmed base also becomes the anchor.
  bool ChangeBase(int64_t serverId, const BaseTime& base, int64_t realLastMs, bool confirmed,
                  int64_t nowMs);
  int64_t ServerIdAt(int index);
  int64_t ServerIdNamed(const std::string& name);
  void InsertReport(const Report& r, int64_t serverId);
  template <class F>
  bool InTransaction(F&& body, std::string* error);

  sqlite3* db_;
  sqlite3* versionDb_;  // a second connection that only reads data_version
  std::mutex mutex_, versionMutex_;
};

}  // namespace kw::server
