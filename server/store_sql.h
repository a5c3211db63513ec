// What the store's source files share: prepared statements and transactions.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "server/store.h"

namespace kw::server {

// A prepared statement with positional binding, finalised on scope exit.
class Stmt {
 public:
  // If preparing fails, s_ stays null: ok() then returns false and Step returns SQLITE_ERROR.
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  bool ok() const { return s_ != nullptr; }
  Stmt& Bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); return *this; }
  Stmt& Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be gone before Step runs.
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
  Stmt& BindBlob(int i, const std::string& v) {
    sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  std::string Blob(int c) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, c));
    // A zero-length blob comes back as a null pointer and becomes an empty string.
    return p ? std::string(p, sqlite3_column_bytes(s_, c)) : std::string();
  }
  int64_t Int(int c) const { return sqlite3_column_int64(s_, c); }
  std::string Text(int c) const {
    const auto* p = sqlite3_column_text(s_, c);
    // Unlike Blob, the text ends at its first NUL byte.
    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

template <class F>
bool Store::InTransaction(F&& body, std::string* error) {
  // The lock spans the whole transaction, and BEGIN IMMEDIATE takes SQLite's write lock at once.
  std::lock_guard lock(mutex_);
  if (!Exec("BEGIN IMMEDIATE;", error)) return false;
  if (!body()) {
    // The rollback's own error is dropped, so *error keeps the first failure.
    Exec("ROLLBACK;", nullptr);
    return false;
  }
  if (!Exec("COMMIT;", error)) {
    Exec("ROLLBACK;", nullptr);
    return false;
  }
  return true;
}

}  // namespace kw::server
