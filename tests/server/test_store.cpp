/*
 * Exercises the server's Store against a real SQLite file through the ServerTest fixture, which
 * supplies the store, a temporary folder and the AddServer and AtMs helpers. Tests add servers,
 * bases, users and maintenance through the Store API and check both what it refuses and what it
 * keeps. Several then open the database file with a second sqlite3 connection to see what is
 * really written: the journal mode, and that passwords are stored salted and hashed. Where a test
 * reopens the file through Store::Open, it first resets the store pointer, closing the earlier
 * connection.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/store.h"
#include "tests/server/server_fixture.h"

namespace kw::server::test {
namespace {

using StoreTest = ServerTest;

// Every refused pair is checked against the one existing server, Diana with marker DIA, so the
// prefix and starts-with markers collide with that marker and "diana" collides with its name.
TEST_F(StoreTest, RefusesMarkersAndNamesThePagesCannotCarry) {
  AddServer("Diana", "DIA");
  const struct {
    const char* name;
    const char* marker;
  } refused[] = {
      {"Other", "DI"},         // a prefix of DIA: the clock would take the wrong line
      {"Other", "DIAX"},       // starts with DIA
      {"Other", "ABCDE"},      // five bytes: overlaps the game hour
      {"Other", "森林X"},      // five CP932 bytes
      {"Other", ""},
      {"Other", " X"},
      {"Other", "<b>"},
      {"diana", "XYZ"},        // names are unique without regard to case
      {"NineBytes", "XYZ"},    // the status file has eight columns for the name
      {"五文字の名", "XYZ"},   // five double-byte characters: ten bytes
      {"", "XYZ"},
      {" Lead", "XYZ"},        // the status file's name is trimmed
      {"Tab\tName", "XYZ"},
      {"X\xF0\x9F\x98\x80", "XYZ"},  // no CP932 form
  };
  // Each failed AddServer must also leave a message in error; the streamed name and marker say
  // which pair broke an expectation.
  for (const auto& c : refused) {
    std::string error;
    EXPECT_FALSE(store->AddServer(c.name, c.marker, &error)) << c.name << "/" << c.marker;
    EXPECT_FALSE(error.empty());
  }
  // The limits themselves: eight bytes of name, four bytes of marker, counted in CP932.
  AddServer("四文字名", "XYZ");
  // 森林 is four CP932 bytes, exactly the marker limit, and 四文字名 above is eight, the name limit; the
  // refused five-byte marker and nine- and ten-byte names exceed them.
  AddServer("Forest", "森林");
  // Diana plus the two just added: none of the refused attempts left a row behind.
  EXPECT_EQ(store->Servers().size(), 3u);
}

TEST_F(StoreTest, BasesPersistAcrossReopeningInWalMode) {
  AddServer("Diana", "DIA");
  AddServer("Pallas", "PAL");
  std::string error;
  const int64_t base = AtMs(2026, 12, 11, 19, 58, 7, 42);
  // The name is matched without regard to case, so "pallas" finds Pallas; the last argument comes
  // back as realLastMs, set 5 ms after the base so the two stored values can be told apart.
  ASSERT_TRUE(store->SetBase("pallas", base, 3, 12, 30, base + 5, &error)) << error;
  // Each tuple puts one of weekday, hour or minute just past its range (weekday 7 or -1, hour 24,
  // minute 60), and each must be refused.
  for (auto [w, h, m] : {std::tuple{7, 0, 0}, std::tuple{0, 24, 0}, std::tuple{0, 0, 60},
                         std::tuple{-1, 0, 0}})
    EXPECT_FALSE(store->SetBase("Diana", base, w, h, m, base, &error)) << w << h << m;
  // A base for a server that does not exist is refused too.
  EXPECT_FALSE(store->SetBase("Nobody", base, 0, 0, 0, base, &error));
  // Closing the store here lets the direct connection and the later Store::Open see only what
  // reached the file.
  store.reset();

  // WAL mode is recorded in the database file itself, so a fresh connection reading "wal" shows
  // that Open switched it on for the file, not only for its own connection.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("orvclockd.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);

  store = Store::Open(dir.File("orvclockd.db"), &error);
  // Servers come back in the order they were added: Diana still without a base, Pallas with the
  // base set above, its millisecond 42 and its separate last value intact.
  const auto servers = store->Servers();
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_FALSE(servers[0].hasBase);
  EXPECT_TRUE(servers[1].hasBase);
  EXPECT_EQ(servers[1].realBaseMs, base);
  EXPECT_EQ(servers[1].realLastMs, base + 5);
  EXPECT_EQ(std::tuple(servers[1].weekday, servers[1].hour, servers[1].minute), std::tuple(3, 12, 30));
}

TEST_F(StoreTest, UsersAreCheckedBySaltedHash) {
  std::string error;
  // Two users share one password so that the raw table can show that their hashes differ.
  ASSERT_TRUE(store->AddUser("alice", "secret", &error)) << error;
  ASSERT_TRUE(store->AddUser("bob", "secret", &error)) << error;
  EXPECT_TRUE(store->CheckUser("alice", "secret"));
  // Passwords compare case by case; a wrong case, an empty password and an unknown user all just
  // return false.
  EXPECT_FALSE(store->CheckUser("alice", "Secret"));
  EXPECT_FALSE(store->CheckUser("alice", ""));
  EXPECT_FALSE(store->CheckUser("carol", "secret"));
  // A colon in the name and an empty password are both refused when a user is added.
  EXPECT_FALSE(store->AddUser("a:b", "x", &error));
  EXPECT_FALSE(store->AddUser("dave", "", &error));

  // Same password, different salts: neither the password nor equal hashes are stored.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("orvclockd.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // COUNT(DISTINCT hash) is 2 only if alice and bob got different hashes for the same password,
  // and SUM(hash = 'secret') counts rows that hold the password as it was given.
  sqlite3_prepare_v2(db, "SELECT COUNT(DISTINCT hash), SUM(hash = 'secret') FROM user", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 2);
  EXPECT_EQ(sqlite3_column_int(st, 1), 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(StoreTest, MaintenanceIsValidatedAndKeptWhole) {
  std::string error;
  Maintenance m;
  m.regularWeekday = 4;
  // The slot holds: set, the day at midnight in ms, start and end seconds into that day (9:00 and
  // 12:00), and the title.
  m.slots[2] = {true, AtMs(2026, 12, 24, 0, 0), 9 * 3600, 12 * 3600, "臨時メンテナンス"};
  m.sntpTimeoutMs = 1500;
  ASSERT_TRUE(store->SetMaintenance(m, &error)) << error;

  // Each refused variant starts from the accepted m and changes one thing: weekday 8, an end
  // before its start, a 257-character title.
  Maintenance bad = m;
  bad.regularWeekday = 8;
  EXPECT_FALSE(store->SetMaintenance(bad, &error));
  bad = m;
  bad.slots[0] = {true, AtMs(2026, 12, 24, 0, 0), 12 * 3600, 9 * 3600, "backwards"};
  EXPECT_FALSE(store->SetMaintenance(bad, &error));
  bad = m;
  bad.slots[0] = {true, AtMs(2026, 12, 24, 0, 0), 0, 60, std::string(257, 'x')};
  EXPECT_FALSE(store->SetMaintenance(bad, &error));

  const Maintenance got = store->GetMaintenance();  // the refused changes left nothing behind
  EXPECT_EQ(got.regularWeekday, 4);
  EXPECT_EQ(got.sntpTimeoutMs, 1500);
  EXPECT_FALSE(got.slots[0].set);
  ASSERT_TRUE(got.slots[2].set);
  EXPECT_EQ(got.slots[2].title, "臨時メンテナンス");
  EXPECT_EQ(got.slots[2].endSec, 12 * 3600);
}

// A database of the version before reports and confirmed bases: opened, it gains them, and a
// server's stored base becomes its confirmed one.
TEST_F(StoreTest, AnOlderDatabaseIsMigrated) {
  // The fixture's store is closed; this test works on a separate file that it builds with the
  // older schema.
  store.reset();
  const std::string path = dir.File("old.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The old game_server table has has_base and real_base_ms but no anchor columns, and no report
  // table is created.
  ASSERT_EQ(sqlite3_exec(db, R"sql(
    CREATE TABLE game_server(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,
      name_key TEXT NOT NULL UNIQUE, marker TEXT NOT NULL UNIQUE,
      has_base INTEGER NOT NULL DEFAULT 0, real_base_ms INTEGER NOT NULL DEFAULT 0,
      weekday INTEGER NOT NULL DEFAULT 0, hour INTEGER NOT NULL DEFAULT 0,
      minute INTEGER NOT NULL DEFAULT 0, real_last_ms INTEGER NOT NULL DEFAULT 0,
      state INTEGER NOT NULL DEFAULT 2, column3 INTEGER NOT NULL DEFAULT 0,
      column4 INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE user(name TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL);
    INSERT INTO game_server(name, name_key, marker, has_base, real_base_ms, weekday, hour, minute)
      VALUES('Diana', 'diana', 'DIA', 1, 1234, 3, 12, 30);
    INSERT INTO user VALUES('alice', 'salt', 'hash');)sql",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  std::string error;
  auto migrated = Store::Open(path, &error);
  ASSERT_TRUE(migrated) << error;
  const GameServer s = migrated->Servers().at(0);
  // Migration copies the stored base (1234 ms, Wednesday 12:30) into the anchor; an existing user
  // starts out untrusted, and the new report table starts empty.
  EXPECT_TRUE(s.hasAnchor);
  EXPECT_EQ(s.anchor, (BaseTime{1234, 3, 12, 30}));
  EXPECT_FALSE(migrated->IsTrusted("alice"));
  EXPECT_EQ(migrated->CountReports(), 0);
  migrated.reset();
  ASSERT_TRUE(Store::Open(path, &error)) << error;  // opening again changes nothing
}

}  // namespace
}  // namespace kw::server::test
