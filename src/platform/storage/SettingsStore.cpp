#include "platform/storage/SettingsStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// The kind column: what a key was last written as.
enum class Kind : int { Int = 0, Float = 1, String = 2 };
constexpr int kAnyKind = -1;

constexpr const char* kCreateTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelectSql = "SELECT kind, value FROM settings WHERE key = ?1";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* kDeleteSql = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM settings";

constexpr const char* kInMemoryNote = "settings are kept in memory for this run and will not be saved";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// One open database with the statements the store keeps and reuses. The statements are
// declared after the database so that they are finalized before it is closed.
struct Connection {
    DbPtr db;
    StatementPtr select;
    StatementPtr upsert;
    StatementPtr remove;
    StatementPtr removeAll;
};

// Resets a kept statement once the call using it is done, so it holds no read lock and
// keeps no bound pointers into the caller's strings.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may have a null data pointer, which SQLite would store as NULL.
    const char* data = text.data() != nullptr ? text.data() : "";
    sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string errorText(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) != SQLITE_OK) {
        return sqlite3_errmsg(db);
    }
    return sqlite3_errstr(rc);
}

// Errors that say the file's contents are not a settings database. Every other error (a
// full disk, an I/O error, a lock, missing permissions) says nothing about the file: it
// is left where it is.
bool isDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return true;
        default: return false;
    }
}

// Runs one statement and gives the first column of its first row as text.
int queryText(sqlite3* db, const char* sql, std::string* firstColumn) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StatementPtr statement(raw);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        if (firstColumn != nullptr) {
            const unsigned char* text = sqlite3_column_text(raw, 0);
            *firstColumn = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int prepare(sqlite3* db, const char* sql, StatementPtr& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
}

enum class Failure { None, Damaged, Unavailable };

struct Attempt {
    Connection connection;
    Failure failure = Failure::None;
    std::string reason;
};

// Checks that the file's settings table is the one this store makes: a table of another
// shape (no primary key, say) would take every write as a new row. Returns the problem.
std::string schemaProblem(sqlite3* db, int& rc) {
    std::string sql;
    rc = queryText(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'settings'", &sql);
    if (rc != SQLITE_OK) return errorText(db, rc);
    if (sql.empty()) return "there is no settings table";
    if (sql != kCreateTable) return "the settings table is not the expected one";
    return {};
}

// Prepares the statements the store keeps.
int prepareAll(Connection& c) {
    sqlite3* db = c.db.get();
    int rc = SQLITE_OK;
    if ((rc = prepare(db, kSelectSql, c.select)) != SQLITE_OK ||
        (rc = prepare(db, kUpsertSql, c.upsert)) != SQLITE_OK ||
        (rc = prepare(db, kDeleteSql, c.remove)) != SQLITE_OK ||
        (rc = prepare(db, kDeleteAllSql, c.removeAll)) != SQLITE_OK) {
        return rc;
    }
    return SQLITE_OK;
}

// Opens and checks one database. `existed` tells whether the file was there before, which
// decides whether an error means a damaged file or a place where no file can be made.
Attempt openConnection(const std::string& name, bool existed, bool inMemory) {
    Attempt attempt;
    Connection& c = attempt.connection;

    auto fail = [&](Failure failure, std::string reason) {
        if (c.db) {
            // Leave a damaged file's write-ahead log as it is: it is moved aside with the file.
            sqlite3_db_config(c.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        c.select.reset();
        c.upsert.reset();
        c.remove.reset();
        c.removeAll.reset();
        c.db.reset();
        attempt.failure = failure;
        attempt.reason = std::move(reason);
        return std::move(attempt);
    };
    auto failOn = [&](int rc) {
        std::string reason = errorText(c.db.get(), rc);
        return fail(existed && isDamage(rc) ? Failure::Damaged : Failure::Unavailable, std::move(reason));
    };

    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    c.db.reset(raw);
    if (rc != SQLITE_OK) {
        return failOn(rc);
    }
    sqlite3* db = c.db.get();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    if (!inMemory && sqlite3_db_readonly(db, "main") == 1) {
        return fail(Failure::Unavailable, "the file cannot be written");
    }

    // Every check below only reads, so a damaged file is moved aside exactly as it was found.
    std::string objects;
    if ((rc = queryText(db, "SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK) {
        return failOn(rc);
    }
    const bool fresh = objects == "0";
    if (!fresh) {
        std::string check;
        if ((rc = queryText(db, "PRAGMA quick_check(1)", &check)) != SQLITE_OK) {
            return failOn(rc);
        }
        if (check != "ok") {
            return fail(Failure::Damaged, "integrity check: " + check);
        }
        std::string problem = schemaProblem(db, rc);
        if (rc != SQLITE_OK) return failOn(rc);
        if (!problem.empty()) return fail(Failure::Damaged, problem);
    }
    if (!inMemory) {
        if ((rc = queryText(db, "PRAGMA journal_mode=WAL", nullptr)) != SQLITE_OK ||
            (rc = queryText(db, "PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK) {
            return failOn(rc);
        }
        // The log and its index stay beside the file between runs, the log emptied at
        // close once everything in it is in the file: a start makes no new files and a
        // close unlinks none. What is kept, and when it is synced, is as before. An
        // empty log holds nothing to read, so a start that cannot write still reads
        // the file as it lies.
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        if ((rc = queryText(db, "PRAGMA journal_size_limit=0", nullptr)) != SQLITE_OK) {
            return failOn(rc);
        }
    }
    if (fresh && (rc = queryText(db, kCreateTable, nullptr)) != SQLITE_OK) {
        return failOn(rc);
    }
    if ((rc = prepareAll(c)) != SQLITE_OK) {
        return failOn(rc);
    }
    if ((rc = queryText(db, "SELECT count(*) FROM settings", nullptr)) != SQLITE_OK) {
        return failOn(rc);
    }
    return attempt;
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += std::string(suffix);
    return result;
}

bool pathTaken(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// The path written into a "file:" URI: characters that mean something there are escaped.
std::string uriPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += ch;
        }
    }
    return out;
}

// Reads an intact file that cannot be opened for writing (a full disk, no permission to
// write) into an in-memory database, leaving the file untouched. Fails with the reason.
Attempt readIntoMemory(const std::string& name) {
    Attempt attempt;
    auto fail = [&](std::string reason) {
        attempt.connection = Connection{};
        attempt.failure = Failure::Unavailable;
        attempt.reason = std::move(reason);
        return std::move(attempt);
    };
    // A plain read-only open still needs to make the log's index file, which a full disk
    // refuses. Without a log beside it the file alone holds every value, and it can be
    // read as it lies, without the index.
    std::error_code ec;
    const auto logSize = std::filesystem::file_size(name + "-wal", ec);
    const bool logLeft = !ec && logSize > 0;
    DbPtr source;
    int rc = SQLITE_OK;
    std::string check;
    for (const bool asItLies : {false, true}) {
        if (asItLies && logLeft) break;
        sqlite3* raw = nullptr;
        const std::string uri = asItLies ? "file:" + uriPath(name) + "?immutable=1" : name;
        rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        source.reset(raw);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(source.get(), 1);
            rc = queryText(source.get(), "PRAGMA quick_check(1)", &check);
        }
        if (rc == SQLITE_OK) break;
    }
    if (rc != SQLITE_OK) return fail(errorText(source.get(), rc));
    if (check != "ok") return fail("integrity check: " + check);
    if (std::string problem = schemaProblem(source.get(), rc); !problem.empty()) return fail(problem);

    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    attempt.connection.db.reset(raw);
    if (rc != SQLITE_OK) return fail(errorText(raw, rc));
    sqlite3* copy = attempt.connection.db.get();
    sqlite3_extended_result_codes(copy, 1);
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source.get(), "main");
    if (!backup) return fail(errorText(copy, SQLITE_ERROR));
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) return fail(sqlite3_errstr(rc));
    if ((rc = prepareAll(attempt.connection)) != SQLITE_OK) return fail(errorText(copy, rc));
    return attempt;
}

// Renames without ever replacing a file already at `to`.
std::error_code renameKeeping(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) {
        return {error, std::generic_category()};
    }
    // The file system cannot refuse to replace; the name was checked to be free just before.
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return ec;
}

struct MoveResult {
    std::filesystem::path movedTo; // empty when the file itself could not be moved
    std::string error;             // non-empty when anything could not be moved
};

// Moves a damaged database and its -wal/-shm companions to the first free name
// "<file>.damaged-N", keeping the companions' suffixes so the moved file opens with its log.
MoveResult moveAside(const std::filesystem::path& file) {
    static constexpr std::string_view kCompanions[] = {"-wal", "-shm"};
    std::filesystem::path target;
    for (int n = 1;; ++n) {
        target = withSuffix(file, ".damaged-" + std::to_string(n));
        bool taken = pathTaken(target);
        for (std::string_view companion : kCompanions) {
            taken = taken || pathTaken(withSuffix(target, companion));
        }
        if (!taken) {
            break;
        }
    }
    MoveResult result;
    if (std::error_code ec = renameKeeping(file, target)) {
        result.error = ec.message();
        return result;
    }
    result.movedTo = target;
    for (std::string_view companion : kCompanions) {
        const std::filesystem::path from = withSuffix(file, companion);
        if (!pathTaken(from)) {
            continue;
        }
        if (std::error_code ec = renameKeeping(from, withSuffix(target, companion))) {
            result.error = "could not move " + from.string() + ": " + ec.message();
            return result;
        }
    }
    return result;
}

std::string floatText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc{} ? end : buffer);
}

} // namespace

struct SettingsStore::Impl {
    std::filesystem::path file;
    mutable std::mutex mutex;
    Connection connection;
    WriteObserver observer;

    // Finds `key`; when it is there and holds `wanted` (or any kind for kAnyKind), hands the
    // row to `use`. Returns whether the key is there.
    template <class Use>
    bool read(std::string_view key, int wanted, Use&& use) const {
        std::optional<std::string> error;
        bool found = false;
        {
            std::lock_guard lock(mutex);
            sqlite3_stmt* statement = connection.select.get();
            if (statement == nullptr) {
                return false;
            }
            StatementUse inUse(statement);
            bindText(statement, 1, key);
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                found = true;
                if (wanted == kAnyKind || sqlite3_column_int(statement, 0) == wanted) {
                    use(statement);
                }
            } else if (rc != SQLITE_DONE) {
                error = errorText(connection.db.get(), rc);
            }
        }
        if (error) {
            Log::error("Could not read setting \"" + std::string(key) + "\": " + *error);
        }
        return found;
    }

    // Runs one kept write statement after `bind` has bound its parameters; each statement
    // is its own transaction, committed before this returns.
    template <class Bind>
    bool run(sqlite3_stmt* statement, std::string_view what, Bind&& bind) {
        std::optional<std::string> error;
        {
            std::lock_guard lock(mutex);
            if (statement == nullptr) {
                error = "no settings database";
            } else {
                StatementUse inUse(statement);
                bind(statement);
                const int rc = sqlite3_step(statement);
                if (rc != SQLITE_DONE) {
                    error = errorText(connection.db.get(), rc);
                }
            }
        }
        if (error) {
            Log::error("Could not " + std::string(what) + ": " + *error);
            return false;
        }
        return true;
    }

    template <class Bind>
    bool put(std::string_view key, Kind kind, Bind&& bindValue) {
        return run(connection.upsert.get(), "save setting \"" + std::string(key) + "\"", [&](sqlite3_stmt* statement) {
            bindText(statement, 1, key);
            sqlite3_bind_int(statement, 2, static_cast<int>(kind));
            bindValue(statement);
        });
    }

    template <class Text>
    void notify(std::string_view key, Text&& valueAsText) {
        WriteObserver current;
        {
            std::lock_guard lock(mutex);
            current = observer;
        }
        if (current) {
            current(std::string(key), valueAsText());
        }
    }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SettingsStore::~SettingsStore() = default;

namespace {

std::unique_ptr<SettingsStore> fallBackToMemory(const std::string& warning) {
    Log::playerWarning(warning);
    return SettingsStore::openInMemory();
}

} // namespace

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
    auto impl = std::make_unique<Impl>();
    Attempt attempt = openConnection(":memory:", false, true);
    if (attempt.failure != Failure::None) {
        Log::error("Could not make an in-memory settings database (" + attempt.reason + "); settings are not kept");
    }
    impl->connection = std::move(attempt.connection);
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            return fallBackToMemory("Could not make the settings folder " + file.parent_path().string() + " (" +
                                    ec.message() + "); " + kInMemoryNote);
        }
    }

    auto make = [&](Attempt& attempt) {
        auto impl = std::make_unique<Impl>();
        impl->file = file;
        impl->connection = std::move(attempt.connection);
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
    };

    const bool existed = pathTaken(file);
    if (existed && std::filesystem::status(file, ec).type() != std::filesystem::file_type::regular) {
        // A FIFO or device would block or feed the database endless bytes; it is not ours to move.
        return fallBackToMemory("The settings file " + name + " is not a regular file; it is left as it is and " +
                                kInMemoryNote);
    }

    Attempt first = openConnection(name, existed, false);
    if (first.failure == Failure::None) {
        return make(first);
    }
    if (first.failure == Failure::Unavailable) {
        if (existed) {
            Attempt copy = readIntoMemory(name);
            if (copy.failure == Failure::None) {
                Log::warning("Could not open the settings file " + name + " for writing (" + first.reason +
                             "); its settings were read and the file is left as it is, but changes in this run "
                             "are kept in memory only and will not be saved");
                auto impl = std::make_unique<Impl>();
                impl->connection = std::move(copy.connection);
                return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
            }
            return fallBackToMemory("Could not open the settings file " + name + " (" + first.reason +
                                    ") nor read it (" + copy.reason + "); it is left as it is and " + kInMemoryNote);
        }
        return fallBackToMemory("Could not open the settings file " + name + " (" + first.reason + "); " +
                                kInMemoryNote);
    }

    MoveResult moved = moveAside(file);
    if (moved.movedTo.empty()) {
        return fallBackToMemory("The settings file " + name + " is damaged (" + first.reason +
                                ") and could not be moved aside (" + moved.error + "); " + kInMemoryNote);
    }
    if (!moved.error.empty()) {
        // A log left next to a new file could be replayed into it, so do not start one here.
        return fallBackToMemory("The settings file " + name + " is damaged (" + first.reason + "); it was kept as " +
                                moved.movedTo.string() + " but " + moved.error + "; " + kInMemoryNote);
    }
    Attempt second = openConnection(name, false, false);
    if (second.failure != Failure::None) {
        return fallBackToMemory("The settings file " + name + " was damaged (" + first.reason + ") and was kept as " +
                                moved.movedTo.string() + ", but a new settings file could not be made (" +
                                second.reason + "); " + kInMemoryNote);
    }
    Log::playerWarning("The settings file " + name + " was damaged (" + first.reason + "); it was kept as " +
                       moved.movedTo.string() + " and a new settings file " + name + " was started on defaults");
    return make(second);
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    int value = defaultValue;
    std::optional<std::string> outOfRange;
    impl_->read(key, static_cast<int>(Kind::Int), [&](sqlite3_stmt* row) {
        const sqlite3_int64 stored = sqlite3_column_int64(row, 1);
        if (sqlite3_column_type(row, 1) == SQLITE_INTEGER && stored >= std::numeric_limits<int>::min() &&
            stored <= std::numeric_limits<int>::max()) {
            value = static_cast<int>(stored);
        } else {
            const unsigned char* text = sqlite3_column_text(row, 1);
            outOfRange = text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string("null");
        }
    });
    if (outOfRange) {
        Log::warning("The stored setting \"" + std::string(key) + "\" holds " + outOfRange->substr(0, 40) +
                     ", which is not a whole number a setting can hold; it is treated as absent");
    }
    return value;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
    float value = defaultValue;
    impl_->read(key, static_cast<int>(Kind::Float),
                [&](sqlite3_stmt* row) { value = static_cast<float>(sqlite3_column_double(row, 1)); });
    return value;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    std::string value(defaultValue);
    impl_->read(key, static_cast<int>(Kind::String), [&](sqlite3_stmt* row) {
        const unsigned char* text = sqlite3_column_text(row, 1);
        const int size = sqlite3_column_bytes(row, 1);
        value = text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                                : std::string();
    });
    return value;
}

bool SettingsStore::hasKey(std::string_view key) const {
    return impl_->read(key, kAnyKind, [](sqlite3_stmt*) {});
}

void SettingsStore::setInt(std::string_view key, int value) {
    if (impl_->put(key, Kind::Int, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, value); })) {
        impl_->notify(key, [&] { return std::to_string(value); });
    }
}

void SettingsStore::setFloat(std::string_view key, float value) {
    if (impl_->put(key, Kind::Float, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, static_cast<double>(value)); })) {
        impl_->notify(key, [&] { return floatText(value); });
    }
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    if (impl_->put(key, Kind::String, [&](sqlite3_stmt* s) { bindText(s, 3, value); })) {
        impl_->notify(key, [&] { return std::string(value); });
    }
}

void SettingsStore::deleteKey(std::string_view key) {
    impl_->run(impl_->connection.remove.get(), "delete setting \"" + std::string(key) + "\"",
               [&](sqlite3_stmt* s) { bindText(s, 1, key); });
}

void SettingsStore::deleteAll() {
    impl_->run(impl_->connection.removeAll.get(), "delete all settings", [](sqlite3_stmt*) {});
}

const std::filesystem::path& SettingsStore::file() const { return impl_->file; }

void SettingsStore::setWriteObserver(WriteObserver observer) {
    std::lock_guard lock(impl_->mutex);
    impl_->observer = std::move(observer);
}

} // namespace engine
