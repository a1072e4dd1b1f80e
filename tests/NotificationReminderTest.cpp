/*
 * Checks the reminders a player gets after leaving the game at three levels: the manager inside a
 * running engine, the stored notification list alone, and the built program started as a separate
 * process. In the first, a pause event makes the manager schedule three reminders, and a resume or
 * a fresh start clears them. The second reopens or prepares settings stores to see what is kept,
 * numbered and marked as shown. The last passes the time on the command line and reads what is
 * printed. The settings store links them all: what one object or process writes there, the next
 * one finds.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "EngineTestSupport.h"
#include "ProcessRunner.h"
#include "platform/core/Log.h"
#include "platform/sdk/DueNotifications.h"
#include "platform/sdk/LocalClock.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/PlatformServices.h"
#include "platform/storage/SettingsStore.h"
#include "services/LocalNotificationManager.h"

using engine::LocalClock;
using engine::LocalNotifications;
using testsupport::kFrame30;

namespace {

// Given to runFrames as the length of a frame, so that many hours pass in a single frame.
constexpr engine::Ticks kHour = engine::kTicksPerSecond * 3600;

// Seconds are zero, so at(2026, 3, 10, 10) means exactly 10:00:00.
LocalClock::DateTime at(int y, int mo, int d, int h, int mi = 0) { return {y, mo, d, h, mi, 0}; }

// The two lists may differ in length, which is how the tests build a title that has no text at its
// index.
std::shared_ptr<PushNotificationMessages> table(std::vector<std::string> titles, std::vector<std::string> bodies) {
    auto m = std::make_shared<PushNotificationMessages>();
    m->pushNotificationProperty.t = std::move(titles);
    m->pushNotificationProperty.b = std::move(bodies);
    return m;
}

// An engine whose local clock starts at 10:00 on 10 March 2026, with the local
// notifications kept in an in-memory settings store, and the reminder manager.
class ReminderTest : public testsupport::EngineTest {
protected:
    // Declared before the notifications, which are built on it: members are destroyed in reverse
    // order, so the store outlives them.
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
    LocalNotifications notifications{*store, &engine};
    engine::PlatformServices services;
    LocalNotificationManager* manager = nullptr;

    // The order matters: the manager clears stored notifications as it starts, so the clock and
    // the installed services have to be in place before its first frame runs.
    void SetUp() override {
        LocalClock::startAt(at(2026, 3, 10, 10));
        services.notifications = &notifications;
        engine::PlatformServices::install(&services);
        manager = scene().createObject("Notifications")->addComponent<LocalNotificationManager>();
        runFrames(1); // its first frame
    }
    // The installed pointer leads to a member of this fixture, so it is taken back before the
    // members are destroyed.
    void TearDown() override { engine::PlatformServices::install(nullptr); }

    // The frame after the post lets the manager react, so callers can look at the result at once.
    void appPause(bool paused) {
        engine.postAppPause(paused);
        runFrames(1);
    }
    // Keeps the order in which scheduled() lists the reminders; the tests compare whole lists and
    // take the front as the next day's reminder.
    std::vector<LocalClock::DateTime> fireTimes() const {
        std::vector<LocalClock::DateTime> times;
        for (const auto& n : notifications.scheduled()) times.push_back(n.fireTime);
        return times;
    }
};

TEST_F(ReminderTest, GoingToTheBackgroundSchedulesRemindersOneTwoAndThreeDaysLaterOnTheGamesChannel) {
    engine::LogCapture log;
    appPause(true);
    // The clock moves with the frames, but the few short ones run so far stay below one second, so
    // the times still read 10:00:00.
    const std::vector<LocalClock::DateTime> expected = {at(2026, 3, 11, 10), at(2026, 3, 12, 10), at(2026, 3, 13, 10)};
    EXPECT_EQ(fireTimes(), expected);
    EXPECT_TRUE(log.contains("setOneDay Notification"));
    const auto messages = PushNotificationMessages::FriendlyReminders();
    const auto& titles = messages->pushNotificationProperty.t;
    // The messages are drawn from the table, so a title only has to be one of its entries.
    for (const auto& n : notifications.scheduled()) {
        EXPECT_EQ(n.channel, "com.kq.qav.sdk.ANDROID");
        EXPECT_NE(std::find(titles.begin(), titles.end(), n.title), titles.end()) << n.title;
        EXPECT_FALSE(n.text.empty());
    }
    const auto channels = notifications.channels();
    // Three reminders share one registered channel; a second entry here would mean it was
    // registered more than once.
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].id, "com.kq.qav.sdk.ANDROID");
    EXPECT_EQ(channels[0].name, "QAV Channel");
    EXPECT_EQ(channels[0].importance, engine::Notifications::Importance::High);
    EXPECT_EQ(channels[0].description, "This channel for QAV Games");
}

TEST_F(ReminderTest, FireTimesFollowTheLocalCalendarAcrossAMonthEnd) {
    LocalClock::startAt(at(2026, 2, 27, 21, 30)); // 2026 is no leap year
    appPause(true);
    // The time of day stays while the date rolls over: the 27th plus one, two and three days gives
    // 28 February, 1 March and 2 March.
    const std::vector<LocalClock::DateTime> expected = {at(2026, 2, 28, 21, 30), at(2026, 3, 1, 21, 30),
                                                        at(2026, 3, 2, 21, 30)};
    EXPECT_EQ(fireTimes(), expected);
}

TEST_F(ReminderTest, FireTimesCountFromTheMomentOfLeaving) {
    // The start at 10:00 plus five hours is 15:00, so the first reminder belongs to 15:00 the next
    // day, not to 10:00.
    runFrames(1, 5 * kHour); // played for five hours
    appPause(true);
    EXPECT_EQ(fireTimes().front(), at(2026, 3, 11, 15));
}

TEST_F(ReminderTest, ComingBackBeforeADayCancelsAllThreeAndTheShownOnes) {
    appPause(true);
    // This brings the clock to 09:00 on 11 March, an hour short of the first reminder, so all
    // three are still pending.
    runFrames(1, 23 * kHour);
    ASSERT_EQ(notifications.scheduled().size(), 3u);
    // One was shown meanwhile (say the player's clock ran ahead), then the player returns.
    ASSERT_EQ(notifications.takeDue(at(2026, 3, 11, 10)).size(), 1u);
    // Capturing starts only now, so a message logged earlier cannot satisfy the check below.
    engine::LogCapture log;
    // At this point the list holds one shown and two pending entries, and the resume has to remove
    // both kinds.
    appPause(false);
    EXPECT_TRUE(notifications.all().empty());
    EXPECT_TRUE(log.contains("cancel All Notifications"));
}

TEST_F(ReminderTest, EveryBackgroundTransitionReplacesThePendingReminders) {
    appPause(true);
    appPause(true); // reported twice without a resume between
    // Six here would mean that the second pause added its reminders to the first three.
    EXPECT_EQ(notifications.scheduled().size(), 3u);
    appPause(false);
    appPause(true);
    EXPECT_EQ(notifications.scheduled().size(), 3u);
}

TEST_F(ReminderTest, StartingClearsWhatAnEarlierRunLeftBehind) {
    // Sent after the fixture's manager has had its first frame, so the clearing seen below is the
    // work of the second manager's start.
    notifications.send({"Old", "from yesterday", at(2026, 3, 11, 9)}, "com.kq.qav.sdk.ANDROID");
    auto* fresh = scene().createObject("Again")->addComponent<LocalNotificationManager>();
    runFrames(1);
    EXPECT_TRUE(notifications.all().empty());
    // Starting also draws a first message, so both halves are filled before any pause.
    EXPECT_FALSE(fresh->title.empty());
    EXPECT_FALSE(fresh->body.empty());
}

// One message table and what a single pause makes of it: either all three reminders are scheduled
// or none.
struct TableCase {
    const char* name;
    std::vector<std::string> titles, bodies;
    std::size_t scheduled;
    const char* onlyTitle; // every reminder carries this title, when set
    const char* onlyBody;
};

class ReminderTableTest : public ReminderTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(ReminderTableTest, TheLastDrawnMessageDecidesAndEachReminderDrawsItsOwn) {
    const TableCase& c = GetParam();
    manager->messages = table(c.titles, c.bodies);
    // The manager drew a message from its own table when it started, so it has to draw again after
    // the table is swapped, before the pause looks at the message.
    manager->SetMessages();
    appPause(true);
    const auto list = notifications.scheduled();
    ASSERT_EQ(list.size(), c.scheduled);
    for (const auto& n : list) {
        // A null pointer means there is no expected title; it must not reach the comparison, as
        // comparing a std::string with a null char pointer is undefined.
        if (c.onlyTitle) {
            EXPECT_EQ(n.title, c.onlyTitle);
        }
        if (c.onlyBody) {
            EXPECT_EQ(n.text, c.onlyBody);
        }
    }
}

// A table with one message makes the draw predictable, so the exact words can be checked. The
// other cases lack a title, a text or both, and a message needs both halves to be scheduled. The
// names become part of the test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Tables, ReminderTableTest,
    ::testing::Values(
        TableCase{"OneCompleteMessage", {"Come back"}, {"The pan waits"}, 3, "Come back", "The pan waits"},
        TableCase{"EmptyTable", {}, {}, 0, nullptr, nullptr},
        TableCase{"TitleWithoutText", {"Lonely title"}, {}, 0, nullptr, nullptr},
        TableCase{"EmptyText", {"Title"}, {""}, 0, nullptr, nullptr},
        TableCase{"EmptyTitle", {""}, {"Text"}, 0, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReminderTest, AMissingTableSchedulesNothing) {
    manager->messages = nullptr;
    // Drawing without a table must not crash, and it has to replace the message drawn at the
    // start, or the pause would still have words to send.
    manager->SetMessages();
    appPause(true);
    EXPECT_TRUE(notifications.all().empty());
    EXPECT_EQ(manager->GetitleMessage(0), "");
}

TEST_F(ReminderTest, MessageLookupIsEmptyOutsideTheTable) {
    // The lists have different lengths, so index 1 is valid for titles but past the end for
    // bodies; 2 and -1 test both sides of the title list.
    manager->messages = table({"A", "B"}, {"a"});
    EXPECT_EQ(manager->GetitleMessage(1), "B");
    EXPECT_EQ(manager->GetBodyMessage(1), "");
    EXPECT_EQ(manager->GetitleMessage(2), "");
    EXPECT_EQ(manager->GetitleMessage(-1), "");
}

// The stored reminders outlive the run and are shown once.
TEST(LocalNotificationsTest, RemindersSurviveReopeningAndFallDueInTimeOrderOnce) {
    testsupport::TempFolder tmp;
    const std::string db = tmp.file("settings.db");
    {
        auto store = engine::SettingsStore::open(db);
        LocalNotifications n(*store, nullptr);
        // Sent out of time order, so the order checked below must come from the fire times and not
        // from the sending.
        n.send({"Later", "b", at(2026, 3, 12, 10)}, "c");
        n.send({"Sooner", "a", at(2026, 3, 11, 10)}, "c");
        n.send({"Far", "c", at(2026, 3, 20, 10)}, "c");
    }
    // The first store was closed at the end of the block, so what is read here comes from the
    // file.
    auto store = engine::SettingsStore::open(db);
    LocalNotifications n(*store, nullptr);
    ASSERT_EQ(n.scheduled().size(), 3u);
    EXPECT_TRUE(n.takeDue(at(2026, 3, 11, 9, 59)).empty());
    // A fire time equal to the given time counts as due, so Later, set for exactly this minute, is
    // included.
    const auto due = n.takeDue(at(2026, 3, 12, 10));
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].title, "Sooner");
    EXPECT_EQ(due[1].title, "Later");
    // Taking the reminders marked them as shown, so the same time yields nothing more.
    EXPECT_TRUE(n.takeDue(at(2026, 3, 12, 10)).empty());
    EXPECT_EQ(n.scheduled().size(), 1u);
    // Drops the two shown entries and leaves Far, which is still pending.
    n.cancelAllDisplayed();
    EXPECT_EQ(n.all().size(), 1u);
}

// Several reminders sent at once are stored, numbered and written down exactly as that many
// single sends would do it, after what was kept already.
TEST(LocalNotificationsTest, SendingSeveralAtOnceStoresAndWritesWhatSingleSendsWould) {
    const std::vector<engine::Notifications::Notification> reminders = {
        {"One", "a", at(2026, 3, 11, 10)}, {"Two", "b", at(2026, 3, 12, 10)}, {"Three", "c", at(2026, 3, 13, 10)}};
    struct Run {
        std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::openInMemory();
        std::vector<std::string> writes;
        std::vector<int> ids;
    };
    // Gives both runs the same past: one entry already shown and a stored counter at 7. The write
    // observer comes last, so the preparation itself is not recorded. It keeps a reference to the
    // run, which must stay where it is while its store is in use.
    auto prepare = [](Run& r) {
        LocalNotifications n(*r.store, nullptr);
        n.send({"Kept", "k", at(2026, 3, 10, 9)}, "c");
        n.takeDue(at(2026, 3, 10, 10));
        r.store->setInt(LocalNotifications::kNextIdKey, 7);
        r.store->setWriteObserver(
            [&r](const std::string& key, const std::string& value) { r.writes.push_back(key + "=" + value); });
    };
    Run single, together;
    prepare(single);
    prepare(together);
    // Built after the preparation, so it takes up the kept entry and the counter from the store.
    LocalNotifications one(*single.store, nullptr);
    for (const auto& reminder : reminders) single.ids.push_back(one.send(reminder, "c"));
    LocalNotifications all(*together.store, nullptr);
    together.ids = all.sendAll(reminders, "c");

    // Numbering goes on from the stored counter, not from the number of entries, which is one
    // here.
    EXPECT_EQ(together.ids, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(together.ids, single.ids);
    // Compares keys, values and their order, so sending together may not merge or reorder the
    // writes.
    EXPECT_EQ(together.writes, single.writes);
    EXPECT_EQ(all.all(), one.all());
    ASSERT_EQ(all.all().size(), 4u);
    // The kept entry stays first and keeps its shown mark, so of the four entries three are still
    // scheduled.
    EXPECT_TRUE(all.all()[0].displayed);
    EXPECT_EQ(all.scheduled().size(), 3u);
    EXPECT_TRUE(all.sendAll({}, "c").empty());
    EXPECT_EQ(all.all().size(), 4u);
}

TEST(LocalNotificationsTest, ADamagedStoredListReadsAsEmptyAndIsReplacedOnTheNextSend) {
    auto store = engine::SettingsStore::openInMemory();
    // The JSON breaks off after a key, so it cannot be parsed.
    store->setString(LocalNotifications::kListKey, "[{\"id\":1,\"title\":");
    LocalNotifications n(*store, nullptr);
    EXPECT_TRUE(n.all().empty());
    n.send({"T", "x", at(2026, 1, 1, 0)}, "c");
    EXPECT_EQ(n.all().size(), 1u);
}

// sunnyside --due-notifications, as a user's timer runs it.
class DueNotificationsCommandTest : public ::testing::Test {
protected:
    // Comes first because the paths below are built from it as the members are initialised.
    testsupport::TempFolder tmp;
    std::string data = tmp.file("data");
    std::string bin = tmp.file("bin");
    std::string shown = tmp.file("shown.txt");

    void SetUp() override {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(data);
        // A notify-send that writes down the arguments it was given, one a line.
        testsupport::writeFile(bin + "/notify-send",
                               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + shown + "'\n");
        // Without the execute permission the script could not be started through PATH.
        chmod((bin + "/notify-send").c_str(), 0755);
        // Store and list are closed when SetUp returns, before the separate process opens the same
        // database.
        auto store = engine::SettingsStore::open(data + "/settings.db");
        LocalNotifications n(*store, nullptr);
        n.registerChannel({"com.kq.qav.sdk.ANDROID", "QAV Channel", engine::Notifications::Importance::High, "d"});
        // The text holds shell substitutions: were it ever run through a shell, the file named in
        // it would appear and the words would change.
        n.send({"Your egg misses you!", "Come back; $(touch " + tmp.file("pwned") + ") `id`", at(2026, 3, 11, 10)},
               "com.kq.qav.sdk.ANDROID");
        // The leading dash shows whether the title could be mistaken for an option.
        n.send({"-Day two", "b", at(2026, 3, 12, 10)}, "com.kq.qav.sdk.ANDROID");
    }
    // The caller's path decides which notify-send, if any, the program finds.
    testsupport::ProcessResult due(const std::string& now, const std::string& path) {
        return testsupport::runProcess({SUNNYSIDE_BINARY, "--due-notifications", "--data-dir", data, "--now", now},
                                       {"PATH=" + path});
    }
};

TEST_F(DueNotificationsCommandTest, PrintsAndShowsTheDueRemindersWordForWordThenNeverAgain) {
    // The script's folder comes first, so it is found before an installed notify-send.
    auto r = due("2026-03-11 10:00", bin + ":/usr/bin:/bin");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2026-03-11 10:00:00  Your egg misses you!: Come back; $(touch " + tmp.file("pwned") + ") `id`\n");
    // With one argument a line, this shows that title and text arrive as one argument each, after
    // the marker that ends the options.
    EXPECT_EQ(testsupport::readFile(shown),
              "--app-name=Sunnyside\n--urgency=normal\n--\nYour egg misses you!\nCome back; $(touch " +
                  tmp.file("pwned") + ") `id`\n");
    EXPECT_FALSE(std::filesystem::exists(tmp.file("pwned")));

    r = due("2026-03-11 12:00", bin + ":/usr/bin:/bin");
    EXPECT_EQ(r.out, "");

    // The printed time is the reminder's own, 12 March at 10:00, although the command runs a day
    // later.
    r = due("2026-03-13 08:00", bin + ":/usr/bin:/bin");
    EXPECT_EQ(r.out, "2026-03-12 10:00:00  -Day two: b\n");
    EXPECT_NE(testsupport::readFile(shown).find("--\n-Day two\nb\n"), std::string::npos);
}

TEST_F(DueNotificationsCommandTest, WithoutNotifySendTheRemindersAreStillPrintedAndMarked) {
    // The folder named here is never created, so no notify-send can be found.
    auto r = due("2026-03-12 10:00", tmp.file("nowhere"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2026-03-11 10:00:00  Your egg misses you!: Come back; $(touch " + tmp.file("pwned") +
                         ") `id`\n2026-03-12 10:00:00  -Day two: b\n");
    EXPECT_FALSE(std::filesystem::exists(shown));
    // Printing alone is enough to mark the reminders, so a second run at the same time has nothing
    // left.
    EXPECT_EQ(due("2026-03-12 10:00", tmp.file("nowhere")).out, "");
}

// The whole road: the game leaves reminders when its run ends, the user's timer shows
// them as they fall due, and the next start of the game clears what is left.
TEST(DueNotificationsEndToEndTest, RemindersLeftByTheGameAreShownDayByDayAndClearedByTheNextStart) {
    testsupport::TempFolder tmp;
    const std::string data = tmp.file("data");
    auto game = [&](const std::string& now) {
        return testsupport::runProcess(
            {SUNNYSIDE_BINARY, "--headless", "--seconds", "1", "--seed", "3", "--now", now, "--data-dir", data});
    };
    // PATH names a folder that does not exist, so the test puts nothing on the desktop of whoever
    // runs it.
    auto due = [&](const std::string& now) {
        return testsupport::runProcess({SUNNYSIDE_BINARY, "--due-notifications", "--data-dir", data, "--now", now},
                                       {"PATH=" + tmp.file("no-notifier")});
    };
    auto lines = [](const std::string& out) { return std::count(out.begin(), out.end(), '\n'); };

    ASSERT_EQ(game("2026-03-10 10:00").exitCode, 0);
    EXPECT_EQ(due("2026-03-11 10:00").out, ""); // left at 10:00:01
    const auto first = due("2026-03-11 10:01");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(lines(first.out), 1);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the fire time.
    EXPECT_EQ(first.out.rfind("2026-03-11 10:00:01  ", 0), 0u) << first.out;
    // Two days have passed since the last look, so both remaining reminders come out in one run.
    const auto rest = due("2026-03-13 10:01");
    EXPECT_EQ(lines(rest.out), 2);
    EXPECT_NE(rest.out.find("2026-03-12 10:00:01  "), std::string::npos);
    EXPECT_NE(rest.out.find("2026-03-13 10:00:01  "), std::string::npos);
    EXPECT_EQ(due("2026-03-13 10:02").out, "");

    ASSERT_EQ(game("2026-03-14 09:00").exitCode, 0); // clears, then leaves three new ones
    // The second run ends at 09:00:01 on 14 March, so its first reminder is due a day after that.
    // Output here would be a leftover or a reminder shown too early.
    EXPECT_EQ(due("2026-03-15 08:59").out, "");
    EXPECT_EQ(lines(due("2026-03-17 09:01").out), 3);
}

} // namespace
