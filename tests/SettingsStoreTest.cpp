/*
 * Exercises SettingsStore, mostly against real files in a temporary folder made for each test. The
 * usual path is to write through one store, let it be destroyed so that the file is closed, then
 * open the same path again and read. Tests of bad files first plant bytes or SQL at that path,
 * open the store, and then check what it returns, which files now lie beside the database and what
 * LogCapture recorded. An empty file() is how the tests recognise a store that works in memory
 * only.
 */
#include "platform/storage/SettingsStore.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace fs = std::filesystem;
using engine::Log;
using engine::LogCapture;
using engine::SettingsStore;

namespace {

// A file that cannot be opened reads as an empty string, so callers that must tell missing from
// empty check for existence first.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A linear congruential generator, so the same size and seed give the same bytes in every run. The
// unsigned arithmetic wraps, and bits 16 to 23 of the state become the byte: seed 1 steps to
// 1103527590, whose byte is 0xC6. That differs from the 'S' that begins an SQLite header.
std::string garbage(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Counts warnings only, so it tolerates lines of other levels; tests that expect complete silence
// check that lines() is empty instead.
int warningCount(const LogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines()) {
        n += line.level == Log::Level::Warning ? 1 : 0;
    }
    return n;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "sunnyside-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // A folder that does not exist yet: opening makes it.
        db_ = dir_ / "data" / "settings.db";
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Files next to the database other than the database and its own companions.
    std::vector<fs::path> keptFiles() const {
        std::vector<fs::path> kept;
        // The names must match the file name chosen in SetUp. Anything else in the folder counts
        // as kept aside, including companions that were moved along under a new name.
        const std::set<std::string> own = {"settings.db", "settings.db-wal", "settings.db-shm"};
        for (const auto& entry : fs::directory_iterator(db_.parent_path())) {
            if (!own.contains(entry.path().filename().string())) {
                kept.push_back(entry.path());
            }
        }
        return kept;
    }

    fs::path dir_;
    fs::path db_;
};

using Value = std::variant<int, float, std::string>;

struct Entry {
    std::string key;
    Value value;
};

void store(SettingsStore& s, const Entry& e) {
    // The alternative held by the variant picks the setter, so the kind under test is fixed by how
    // the entry was written: 42 goes to setInt, 0.1f to setFloat.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
                s.setInt(e.key, v);
            } else if constexpr (std::is_same_v<T, float>) {
                s.setFloat(e.key, v);
            } else {
                s.setString(e.key, v);
            }
        },
        e.value);
}

// Reads with the getter of the expected kind. The fallbacks are values that no entry uses, so a
// key that is missing or has another kind shows up as a mismatch rather than passing by luck.
Value load(const SettingsStore& s, const Entry& e) {
    if (std::holds_alternative<int>(e.value)) {
        return s.getInt(e.key, -12345);
    }
    if (std::holds_alternative<float>(e.value)) {
        return s.getFloat(e.key, -12345.0f);
    }
    return s.getString(e.key, "<default>");
}

TEST_F(SettingsStoreTest, EachKindRoundTripsThroughTheFile) {
    const std::vector<Entry> entries = {
        {"Stage", 42},
        {"MaxCombo", INT_MAX},
        {"LatestBlackOut", INT_MIN},
        {"zero", 0},
        {"tenth", 0.1f},
        {"huge", std::numeric_limits<float>::max()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"negative", -1e-30f},
        {"cpvideo", std::string(R"([{"pkg":"a.b","url":"http://x/?a=1&b='2'"}])")},
        {"empty text", std::string()},
        {"long text", std::string(200000, 'x')},
        {"unicode text", std::string("Grüße, 世界")},
        // Keys are data, never SQL.
        {"it's; DROP TABLE settings; --", 7},
        {"\"quoted\" key", std::string("v")},
        {"", 9},
        {"ключ", 3.5f},
    };
    {
        // The inner scope destroys the store before the second open, so the values checked below
        // come from the file and not from the first store's memory.
        LogCapture log;
        auto s = SettingsStore::open(db_);
        for (const Entry& e : entries) {
            store(*s, e);
        }
        EXPECT_EQ(s->file(), db_);
        EXPECT_TRUE(log.lines().empty());
    }
    LogCapture log;
    auto reopened = SettingsStore::open(db_);
    for (const Entry& e : entries) {
        SCOPED_TRACE("key \"" + e.key + "\"");
        EXPECT_TRUE(reopened->hasKey(e.key));
        // Comparing variants compares the kind as well as the value, and floats must match
        // exactly, without a tolerance.
        EXPECT_EQ(load(*reopened, e), e.value);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsStoreTest, ReadingAnotherKindGivesTheDefault) {
    auto s = SettingsStore::openInMemory();
    s->setInt("int", 5);
    s->setFloat("float", 2.5f);
    // The text is a number on purpose: a store that converted between kinds would return 7 here
    // instead of the default -1.
    s->setString("string", "7");

    EXPECT_EQ(s->getFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(s->getString("int", "d"), "d");
    EXPECT_EQ(s->getInt("float", -1), -1);
    EXPECT_EQ(s->getString("float", "d"), "d");
    EXPECT_EQ(s->getInt("string", -1), -1);
    EXPECT_EQ(s->getFloat("string", -1.0f), -1.0f);
    for (const char* key : {"int", "float", "string"}) {
        EXPECT_TRUE(s->hasKey(key)) << key;
    }

    // A new write replaces the kind as well as the value.
    s->setString("int", "now text");
    EXPECT_EQ(s->getInt("int", -1), -1);
    EXPECT_EQ(s->getString("int"), "now text");
}

TEST_F(SettingsStoreTest, DeletedKeysAreGoneAfterReopen) {
    {
        auto s = SettingsStore::open(db_);
        EXPECT_FALSE(s->hasKey("Stage"));
        EXPECT_EQ(s->getInt("Stage", 1), 1);
        s->setInt("Stage", 12);
        s->setInt("MuteSFX", 0);
        s->setString("cpvideo", "[]");
        s->deleteKey("Stage");
        EXPECT_FALSE(s->hasKey("Stage"));
        EXPECT_TRUE(s->hasKey("MuteSFX"));
    }
    {
        auto s = SettingsStore::open(db_);
        EXPECT_FALSE(s->hasKey("Stage"));
        // The default differs from the stored 0, so a result of 0 proves that the row survived and
        // was not just absent.
        EXPECT_EQ(s->getInt("MuteSFX", 1), 0);
        s->deleteAll();
    }
    auto s = SettingsStore::open(db_);
    EXPECT_FALSE(s->hasKey("MuteSFX"));
    EXPECT_FALSE(s->hasKey("cpvideo"));
}

TEST_F(SettingsStoreTest, WriteObserverSeesKeyAndValueText) {
    auto s = SettingsStore::openInMemory();
    std::vector<std::pair<std::string, std::string>> seen;
    s->setWriteObserver([&](const std::string& key, const std::string& value) { seen.emplace_back(key, value); });
    s->setInt("Stage", -3);
    s->setFloat("volume", 0.1f);
    s->setString("cpvideo", "[1]");
    s->deleteKey("Stage");
    // The deletion is missing from this list because only the three writes are reported. The float
    // is expected as the short text 0.1, not as the longer expansion of its binary value.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Stage", "-3"}, {"volume", "0.1"}, {"cpvideo", "[1]"}};
    EXPECT_EQ(seen, expected);
}

// The child keeps writing and tells the parent after each write returns; the parent kills
// it mid-stream. Every write the child saw return must be in the file.
TEST_F(SettingsStoreTest, WritesThatReturnedSurviveSigkill) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With its own copy of the read end closed, the child gets a failed write if the parent
        // goes away, instead of blocking on a full pipe.
        close(pipeFds[0]);
        auto s = SettingsStore::open(db_);
        for (int i = 0; i < 1000000; ++i) {
            s->setInt("k" + std::to_string(i), i);
            if (write(pipeFds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
                // _exit skips destructors and the test framework's exit work, which belong to the
                // parent. Either exit code makes the parent's check for SIGKILL fail.
                _exit(2);
            }
        }
        _exit(3);
    }
    // The parent must drop its write end, or the draining loop below would never see end of file
    // and would hang after the child's death.
    close(pipeFds[1]);
    int last = -1;
    int value = 0;
    // Stops once index 200 has arrived, so at least 201 writes have returned before the kill.
    while (last < 200 && read(pipeFds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        last = value;
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with status " << status;
    // The child may have reported more writes before it died. Draining the pipe raises last to the
    // final reported index; a write that was cut off before its report is not claimed.
    while (read(pipeFds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        last = value;
    }
    close(pipeFds[0]);
    ASSERT_GE(last, 200);

    auto s = SettingsStore::open(db_);
    for (int i = 0; i <= last; ++i) {
        ASSERT_EQ(s->getInt("k" + std::to_string(i), -1), i) << "write " << i << " of " << last << " was lost";
    }
}

// Ways a settings file turns up damaged. Each writes the damaged file (and maybe companions).
struct Damage {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It returns
    // void because the ASSERT macros used inside need that.
    void (*make)(const fs::path& db);
};

// Runs SQL on a database file directly, the way another program could have left it.
void runSql(const fs::path& db, const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // the assertion, which would leave the function on failure.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Leaves a closed, valid database with Stage at 77. The 2000 fillers of 100 characters add about
// 200,000 bytes, so the file spans many pages and cutting it in half loses real content.
void makeRealDatabase(const fs::path& db) {
    auto s = SettingsStore::open(db);
    s->setInt("Stage", 77);
    for (int i = 0; i < 2000; ++i) {
        s->setString("filler" + std::to_string(i), std::string(100, 'a' + i % 26));
    }
}

const Damage kDamages[] = {
    {"GarbageBytes", [](const fs::path& db) { writeFile(db, garbage(8192, 1)); }},
    {"GarbageWithCompanions",
     [](const fs::path& db) {
         writeFile(db, garbage(8192, 2));
         writeFile(fs::path(db.string() + "-wal"), garbage(4000, 3));
         writeFile(fs::path(db.string() + "-shm"), garbage(32768, 4));
     }},
    {"TruncatedDatabase",
     [](const fs::path& db) {
         makeRealDatabase(db);
         fs::resize_file(db, fs::file_size(db) / 2);
     }},
    {"TableOfAnotherShape",
     [](const fs::path& db) {
         makeRealDatabase(db);
         std::string bytes = readFile(db);
         // SQLite keeps the text of CREATE TABLE in the file, so the column can be renamed by
         // editing bytes. The new name has the same four letters' length, which leaves every
         // offset in the page valid.
         const auto at = bytes.find("kind INTEGER");
         ASSERT_NE(at, std::string::npos);
         bytes.replace(at, 4, "sort");
         writeFile(db, bytes);
     }},
    // Every write would add a row and reads would find the oldest: progress would go back.
    {"TableWithoutPrimaryKey",
     [](const fs::path& db) {
         // No database exists here yet; opening the path in runSql creates it.
         runSql(db, "CREATE TABLE settings (key TEXT NOT NULL, kind INTEGER NOT NULL, value);"
                    "INSERT INTO settings VALUES ('Stage', 0, 77)");
     }},
};

// Adds the parameter to the existing fixture, so each kind of damage gets its own temporary
// folder.
class DamagedSettingsFileTest : public SettingsStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSettingsFileTest, IsKeptAsideAndTheGameStartsOnDefaults) {
    fs::create_directories(db_.parent_path());
    GetParam().make(db_);
    // Nothing may be kept aside yet, so whatever keptFiles() finds later was put there by open.
    ASSERT_TRUE(keptFiles().empty());
    // The file and its write-ahead log keep their bytes. The -shm file is only an index
    // that SQLite rebuilds from the log on open, so it just has to move along.
    std::vector<std::pair<std::string, std::string>> before;
    // The empty suffix stands for the database itself. Bytes are recorded before open, since
    // afterwards the old files have new names.
    for (const char* suffix : {"", "-wal"}) {
        const fs::path p(db_.string() + suffix);
        if (fs::exists(p)) {
            before.emplace_back(suffix, readFile(p));
        }
    }
    const bool hadShm = fs::exists(db_.string() + "-shm");

    LogCapture log;
    auto s = SettingsStore::open(db_);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->file(), db_);
    // Several of the damaged files held Stage as 77, so finding the key would mean old data was
    // still being read.
    EXPECT_FALSE(s->hasKey("Stage"));
    EXPECT_EQ(s->getInt("Stage", 1), 1);

    const auto kept = keptFiles();
    const auto isCompanion = [](const fs::path& p) {
        const std::string n = p.filename().string();
        return n.ends_with("-wal") || n.ends_with("-shm");
    };
    fs::path moved;
    for (const auto& p : kept) {
        if (!isCompanion(p)) {
            ASSERT_TRUE(moved.empty()) << "more than one file kept";
            moved = p;
        }
    }
    ASSERT_FALSE(moved.empty());
    for (const auto& [suffix, bytes] : before) {
        // A companion must carry the kept file's full name plus its own suffix, because SQLite
        // finds a log by that naming.
        const fs::path keptAs(moved.string() + suffix);
        ASSERT_TRUE(fs::exists(keptAs)) << keptAs;
        EXPECT_TRUE(readFile(keptAs) == bytes) << keptAs << " does not hold the old bytes";
    }
    if (hadShm) {
        EXPECT_TRUE(fs::exists(moved.string() + "-shm"));
    }

    ASSERT_EQ(warningCount(log), 1);
    const std::string warning = std::find_if(log.lines().begin(), log.lines().end(), [](const auto& l) {
                                    return l.level == Log::Level::Warning;
                                })->text;
    // Both names: the kept file's, and apart from it the new database's.
    const auto at = warning.find(moved.string());
    ASSERT_NE(at, std::string::npos) << warning;
    std::string rest = warning;
    // Removing the kept name first matters when it begins with the database path: a plain search
    // would then match inside it and prove nothing about the second name.
    rest.erase(at, moved.string().size());
    EXPECT_NE(rest.find(db_.string()), std::string::npos) << warning;

    // The new file works and stays healthy.
    s->setInt("Stage", 5);
    // Closes the file before the reopen, and the log is then cleared so that the earlier warning
    // does not count against it.
    s.reset();
    log.clear();
    auto reopened = SettingsStore::open(db_);
    EXPECT_EQ(reopened->getInt("Stage", 1), 5);
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSettingsFileTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, ASecondDamagedFileNeverReplacesTheFirst) {
    fs::create_directories(db_.parent_path());
    const std::string first = garbage(5000, 10);
    const std::string second = garbage(6000, 11);
    writeFile(db_, first);
    SettingsStore::open(db_).reset();
    writeFile(db_, second);
    SettingsStore::open(db_).reset();

    // The empty log and the index the first new file left beside it moved along with
    // the second damaged file, as its companions; the damaged files themselves count.
    std::multiset<std::string> keptBytes;
    for (const auto& p : keptFiles()) {
        const std::string name = p.filename().string();
        if (!name.ends_with("-wal") && !name.ends_with("-shm")) keptBytes.insert(readFile(p));
    }
    EXPECT_EQ(keptBytes, (std::multiset<std::string>{first, second}));
}

TEST_F(SettingsStoreTest, AnEmptyFileIsANewDatabase) {
    fs::create_directories(db_.parent_path());
    // SQLite treats a file of zero bytes as a new database, so this must not take the path for
    // damaged files.
    writeFile(db_, "");
    LogCapture log;
    auto s = SettingsStore::open(db_);
    s->setInt("Stage", 3);
    EXPECT_EQ(s->getInt("Stage"), 3);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(keptFiles().empty());
}

TEST_F(SettingsStoreTest, NoPlaceForAFileFallsBackToMemory) {
    // The folder the file should go in cannot exist: a plain file has its name.
    writeFile(dir_ / "data", "not a folder");
    LogCapture log;
    auto s = SettingsStore::open(db_);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->file().empty());
    s->setInt("Stage", 8);
    EXPECT_EQ(s->getInt("Stage"), 8);
    ASSERT_EQ(warningCount(log), 1);
    EXPECT_TRUE(log.lines()[0].text.find((dir_ / "data").string()) != std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(readFile(dir_ / "data"), "not a folder");
}

// A full disk: writes past the file's current size fail, as when less room is left than
// SQLite needs for its log. The file is intact, so it must stay where it is and its
// settings must still be read.
TEST_F(SettingsStoreTest, AFullDiskAtLaunchKeepsTheIntactFileAndItsProgress) {
    makeRealDatabase(db_);
    const std::string before = readFile(db_);
    // Closed cleanly: the log kept beside the file holds nothing.
    ASSERT_EQ(fs::file_size(db_.string() + "-wal"), 0u);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write fails with an error that SQLite can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
    // afterwards.
    full.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    LogCapture log;
    auto s = SettingsStore::open(db_);
    // The limit and the handler apply to the whole process, so both are restored before any
    // assertion can leave the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("Stage", 1), 77);
    EXPECT_TRUE(s->file().empty()) << "changes cannot be saved this run";
    // This change lives in memory only, which is why the last open below expects 77 again and not
    // 78.
    s->setInt("Stage", 78);
    EXPECT_EQ(s->getInt("Stage", 1), 78);
    ASSERT_EQ(warningCount(log), 1);
    EXPECT_EQ(log.lines()[0].text.find("damaged"), std::string::npos) << log.lines()[0].text;
    s.reset();

    EXPECT_TRUE(keptFiles().empty()) << "an intact file was moved aside";
    EXPECT_TRUE(readFile(db_) == before);
    // Once there is room again, the progress is all there.
    EXPECT_EQ(SettingsStore::open(db_)->getInt("Stage", 1), 77);
}

TEST_F(SettingsStoreTest, AFifoInPlaceOfTheFileIsLeftAloneAndNeverWaitedOn) {
    fs::create_directories(db_.parent_path());
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a store that waited would hang the test.
    ASSERT_EQ(mkfifo(db_.c_str(), 0600), 0);
    LogCapture log;
    auto s = SettingsStore::open(db_);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->file().empty());
    EXPECT_EQ(warningCount(log), 1);
    EXPECT_TRUE(fs::is_fifo(db_));
    EXPECT_TRUE(keptFiles().empty());
}

TEST_F(SettingsStoreTest, StoredIntegersBeyondTheRangeOfASettingReadAsAbsent) {
    {
        auto s = SettingsStore::open(db_);
        s->setInt("Small", 0);
        s->setInt("Text", 0);
        s->setInt("Limit", INT_MAX);
    }
    // Only the value column changes, so both rows still carry the integer kind. 1099511627777 is
    // 2^40 + 1, far above INT_MAX.
    runSql(db_, "UPDATE settings SET value = 1099511627777 WHERE key = 'Small';"
                "UPDATE settings SET value = 'x' WHERE key = 'Text'");
    LogCapture log;
    auto s = SettingsStore::open(db_);
    EXPECT_EQ(s->getInt("Small", 1), 1);
    EXPECT_EQ(s->getInt("Text", 1), 1);
    EXPECT_EQ(s->getInt("Limit", 1), INT_MAX);
    // The two altered rows account for the warnings; Limit fits exactly and adds none. The log is
    // what shows a refusal, since 2^40 + 1 cut to 32 bits would be 1, the same as the default.
    ASSERT_EQ(warningCount(log), 2);
    EXPECT_NE(log.lines()[0].text.find("1099511627777"), std::string::npos) << log.lines()[0].text;
}

} // namespace
