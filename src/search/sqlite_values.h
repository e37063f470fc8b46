#ifndef TWINNOW_SEARCH_SQLITE_VALUES_H_
#define TWINNOW_SEARCH_SQLITE_VALUES_H_

// Blobs in and out of SQLite statements, for the hash cache's store.

#include <sqlite3.h>

#include <string>

namespace twinnow {

inline std::string columnBlob(sqlite3_stmt* statement, int column) {
  const void* data = sqlite3_column_blob(statement, column);
  const int length = sqlite3_column_bytes(statement, column);
  if (data == nullptr || length <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(length));
}

inline void bindBlob(sqlite3_stmt* statement, int at, const std::string& bytes) {
  if (bytes.empty()) {
    sqlite3_bind_null(statement, at);
  } else {
    sqlite3_bind_blob(statement, at, bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
  }
}

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_SQLITE_VALUES_H_
