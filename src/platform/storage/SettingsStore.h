#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The game's stored settings: integers, floats and strings under text keys, kept in a
// small SQLite database. Every write is committed before it returns, so a value whose
// write returned survives the process being killed right after.
//
// Each key remembers the kind it was written as. Reading it as another kind gives the
// default, the way the phone key-value stores do (an int key read as a string gives "").
// Writing a key with another kind replaces both its value and its kind.
//
// Safe to call from more than one thread; the write observer runs on the writing thread,
// after the store's own lock is released.
class SettingsStore {
public:
    // Opens (creating folders and file as needed) the database. Never fails because of a
    // damaged or unreadable file: such a file (with its -wal/-shm companions) is moved aside
    // next to it under a new name (kept, never deleted), a fresh database is started on
    // defaults, and one warning line names both files. Only if even a fresh database cannot
    // be made (e.g. folder not writable) does it fall back to an in-memory database, with one
    // warning.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file);
    static std::unique_ptr<SettingsStore> openInMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // The database file in use; empty when the settings live in memory only.
    const std::filesystem::path& file() const;

    // Called after every successful set* with the key and the value written as text
    // (floats in their shortest round-trip form). Deletions are not reported.
    using WriteObserver = std::function<void(const std::string& key, const std::string& valueAsText)>;
    void setWriteObserver(WriteObserver observer);

private:
    struct Impl;
    explicit SettingsStore(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

} // namespace engine
