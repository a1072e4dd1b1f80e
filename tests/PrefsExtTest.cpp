/*
 * Checks the bool and double helpers that sit on top of a settings store, looking into the raw
 * store as well to pin down how values are kept. Each fixture test gets a new in-memory store and
 * installs it as the process-wide settings, so what the helpers write and what the test reads
 * through store_ meet in the same place. Text parsing is tested apart from the store. The last
 * test repeats the double round trips while the process uses a decimal comma, so text written
 * under one locale has to read back under another.
 */
#include "foundation/PrefsExt.h"
#include "platform/storage/Settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

extern char** environ;

namespace fs = std::filesystem;
using Quillmoss::PrefsExt;

namespace {

class PrefsExtTest : public ::testing::Test {
protected:
    // The global gets a bare pointer while store_ keeps ownership, so TearDown has to clear it
    // before the fixture's members are destroyed.
    void SetUp() override { engine::setSettings(store_.get()); }
    void TearDown() override { engine::setSettings(nullptr); }

    std::unique_ptr<engine::SettingsStore> store_ = engine::SettingsStore::openInMemory();
};

TEST_F(PrefsExtTest, BoolsAreStoredAsOneOrZero) {
    PrefsExt::SetBool("VibrateEnable", true);
    // The default of -1 differs from both expected values, so a key that was not written cannot
    // pass as either.
    EXPECT_EQ(store_->getInt("VibrateEnable", -1), 1);
    PrefsExt::SetBool("VibrateEnable", false);
    EXPECT_EQ(store_->getInt("VibrateEnable", -1), 0);
}

TEST_F(PrefsExtTest, GetBoolIsTrueOnlyForTheIntegerOne) {
    struct Case {
        const char* stored;
        // monostate stands for a key that is not stored at all.
        std::variant<std::monostate, int, std::string> value;
        bool plain, defaultTrue, defaultFalse;
    };
    const Case cases[] = {
        {"missing", std::monostate{}, false, true, false},
        {"1", 1, true, true, true},
        {"0", 0, false, false, false},
        {"2", 2, false, false, false},
        {"-1", -1, false, false, false},
        {"text \"1\"", std::string("1"), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored: ") + c.stored);
        // The rows share the key "b"; without this, the value or kind left by one row could decide
        // the next.
        store_->deleteAll();
        if (const int* i = std::get_if<int>(&c.value)) {
            store_->setInt("b", *i);
        } else if (const std::string* s = std::get_if<std::string>(&c.value)) {
            store_->setString("b", *s);
        }
        EXPECT_EQ(PrefsExt::GetBool("b"), c.plain);
        // The default counts for a missing key alone. A stored 2, or the text "1", gives false
        // even here, whereas GetDouble treats a key of another kind as missing.
        EXPECT_EQ(PrefsExt::GetBool("b", true), c.defaultTrue);
        EXPECT_EQ(PrefsExt::GetBool("b", false), c.defaultFalse);
    }
}

// Compares bits because == would take -0.0 for 0.0. NaN is handled apart: it is unequal even to
// itself, and its exact bits need not survive the trip through text.
bool sameDouble(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Values that lose something in careless formatting: fractions with no exact binary form, a signed
// zero, the largest and smallest magnitudes, and the three that are not finite.
const double kDoubles[] = {
    0.1,
    1.0 / 3.0,
    -0.0,
    -2.5e-8,
    123456789012345678.0,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::lowest(),
    std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
};

TEST_F(PrefsExtTest, DoublesReadBackExactly) {
    for (double value : kDoubles) {
        SCOPED_TRACE(PrefsExt::DoubleToString(value));
        PrefsExt::SetDouble("d", value);
        EXPECT_PRED2(sameDouble, PrefsExt::GetDouble("d"), value);
        EXPECT_PRED2(sameDouble, PrefsExt::GetDouble("missing", value), value);
    }
    // Shortest text, not 17 digits.
    PrefsExt::SetDouble("d", 0.1);
    EXPECT_EQ(store_->getString("d"), "0.1");
}

TEST_F(PrefsExtTest, GetDoubleFallsBackToTheDefault) {
    EXPECT_EQ(PrefsExt::GetDouble("missing"), 0.0);
    EXPECT_EQ(PrefsExt::GetDouble("missing", 0.1), 0.1);
    // A key of another kind reads as missing.
    store_->setInt("number", 3);
    EXPECT_EQ(PrefsExt::GetDouble("number", 0.7), 0.7);
    store_->setString("broken", "12abc");
    // Text that is present but not wholly a number throws instead of giving the default 1.0; the
    // valid "12" at its start does not save it.
    EXPECT_THROW(PrefsExt::GetDouble("broken", 1.0), std::invalid_argument);
}

TEST(PrefsExtStringToDouble, ParsesNumbersAndRejectsTheRest) {
    // Empty text counts as zero, and a space on either side or a leading plus is accepted.
    const std::pair<const char*, double> numbers[] = {
        {"", 0.0},    {"1.5", 1.5}, {"-0.25", -0.25},
        {" 2 ", 2.0}, {"+3", 3.0},  {"1e3", 1000.0},
        {"7", 7.0},   {".5", 0.5},  {"inf", std::numeric_limits<double>::infinity()},
    };
    for (const auto& [text, value] : numbers) {
        EXPECT_EQ(PrefsExt::StringToDouble(text), value) << '"' << text << '"';
    }
    // A lone space is refused although empty text is not. "0x10" is refused too, though strtod
    // would read it as 16, and so is "1,5" whatever the locale.
    for (const char* text : {"abc", "1,5", "1.5x", " ", "+-1", "--1", ".", "0x10", "1 2"}) {
        EXPECT_THROW(PrefsExt::StringToDouble(text), std::invalid_argument) << '"' << text << '"';
    }
    // 1e400 is beyond the largest double, about 1.8e308. It throws instead of turning into the
    // infinity that the text "inf" gives.
    EXPECT_THROW(PrefsExt::StringToDouble("1e400"), std::out_of_range);
}

// A number format with a decimal comma, for C++ streams.
struct CommaNumpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // One byte of value 3 means groups of three digits, repeated: 1234567 prints as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

// Switches the process to a decimal-comma locale for the life of the object: the C++ global
// locale always, and the C library's LC_NUMERIC when a comma locale can be had, either one
// the machine has or a tiny one made with localedef in a temporary folder.
class CommaLocale {
public:
    CommaLocale() {
        // The locale takes ownership of the facet, so there is no delete. The combined locale has
        // no name, so it cannot be relied on to switch the C library; the loop below does that
        // separately.
        std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr) {
                return;
            }
        }
        makeLocale();
    }
    // Returns to the "C" locale before the generated files are deleted. folder_ is empty when an
    // installed locale was found, and LOCPATH was then not touched.
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
        if (!folder_.empty()) {
            if (oldLocPath_) {
                setenv("LOCPATH", oldLocPath_->c_str(), 1);
            } else {
                unsetenv("LOCPATH");
            }
            std::error_code ec;
            fs::remove_all(folder_, ec);
        }
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Whether printf and strtod use the comma too.
    static bool cLibraryUsesComma() {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        return std::string(text) == "0,5";
    }

private:
    void makeLocale() {
        std::string pattern = (fs::temp_directory_path() / "sunnyside-locale-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable string.
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        folder_ = pattern;
        const fs::path source = folder_ / "comma.def";
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // localedef reads it.
        std::ofstream(source) << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                                 "grouping 3;3\nEND LC_NUMERIC\n";
        const std::string sourceText = source.string();
        const std::string output = (folder_ / "comma").string();
        const char* argv[] = {"localedef",      "-c",           "-i",   sourceText.c_str(), "-f",
                              "ANSI_X3.4-1968", output.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // localedef complains (and exits non-zero) about the categories left out, but still
        // writes the number format, which is all that is needed.
        if (!fs::exists(folder_ / "comma" / "LC_NUMERIC")) {
            return;
        }
        if (const char* old = std::getenv("LOCPATH")) {
            oldLocPath_ = old;
        }
        // LOCPATH has to be set before setlocale, which looks for a folder called "comma" inside
        // it.
        setenv("LOCPATH", folder_.c_str(), 1);
        std::setlocale(LC_NUMERIC, "comma");
    }

    fs::path folder_;
    // Empty means LOCPATH was not set, which differs from being set to empty text.
    std::optional<std::string> oldLocPath_;
};

TEST_F(PrefsExtTest, DoublesDoNotDependOnTheLocale) {
    // Written with a decimal point in force and read back below under the comma; "during" makes
    // the opposite trip.
    PrefsExt::SetDouble("before", 0.1);
    {
        CommaLocale comma;
        if (CommaLocale::cLibraryUsesComma()) {
            // The locale really is in the way of the C library's own number handling.
            ASSERT_NE(std::strtod("0.5", nullptr), 0.5);
        } else {
            std::printf("note: no decimal-comma C locale here; only the C++ global locale is switched\n");
        }
        EXPECT_EQ(PrefsExt::GetDouble("before"), 0.1);
        EXPECT_EQ(PrefsExt::DoubleToString(1.25), "1.25");
        EXPECT_EQ(PrefsExt::StringToDouble("2.5"), 2.5);
        PrefsExt::SetDouble("during", 1.0 / 3.0);
        EXPECT_EQ(PrefsExt::GetDouble("during"), 1.0 / 3.0);
        EXPECT_EQ(PrefsExt::GetDouble("missing", 0.1), 0.1);
    }
    EXPECT_EQ(PrefsExt::GetDouble("during"), 1.0 / 3.0);
}

} // namespace
