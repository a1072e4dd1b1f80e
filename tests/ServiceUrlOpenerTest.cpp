/*
 * Checks which addresses the opener passes to an outside program, and in what form. A small shell
 * script takes that program's place and records its arguments in a temporary file, which the tests
 * read back. An accepted address must arrive whole and log nothing; a refused one must return
 * false, log one line and start nothing. Two more tests cover an opener told not to open and a
 * program that does not exist.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ProcessRunner.h"
#include "platform/core/Log.h"
#include "platform/sdk/LocalUrlOpener.h"

using engine::LocalUrlOpener;

namespace {

struct AddressCase {
    const char* url;
    bool opened;
};

class UrlOpenerTest : public ::testing::TestWithParam<AddressCase> {
protected:
    // Must stay the first member, since the two paths below are built from it.
    testsupport::TempFolder tmp;
    std::string program = tmp.file("open-stand-in");
    std::string record = tmp.file("opened.txt");

    void SetUp() override {
        // Stands in for xdg-open: writes down each argument it gets, one a line. The
        // record appears whole (written aside, then renamed), so a reader never sees
        // it half written.
        testsupport::writeFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                                            ".part' && mv '" + record + ".part' '" + record + "'\n");
        // Without the execute bit the script could not be started as a program.
        chmod(program.c_str(), 0755);
    }
    std::string recorded() {
        // The opener does not wait for the program; give it a moment to write.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Looks every 10 ms and gives up after 10 seconds, so a program that never ran ends in a
        // failed comparison and not in a hang.
        while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return testsupport::readFile(record);
    }
};

TEST_P(UrlOpenerTest, OnlyWebAddressesAreHandedOnAsOneArgument) {
    const AddressCase& c = GetParam();
    LocalUrlOpener opener(nullptr, true, program);
    engine::LogCapture log;
    EXPECT_EQ(opener.open(c.url), c.opened);
    if (c.opened) {
        // The script prints one line for each argument, so an address split in two would show as
        // an extra line, and one that had passed through a shell would have lost its $(id).
        EXPECT_EQ(recorded(), std::string(c.url) + "\n");
        EXPECT_TRUE(log.lines().empty());
    } else {
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("only http and https addresses are opened"), std::string::npos);
        // There is nothing to wait for when no program should start, so one started by mistake
        // gets 50 ms to leave its record.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(std::filesystem::exists(record));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlOpenerTest,
    ::testing::Values(AddressCase{"https://example.com/store?id=com.example.two&x=$(id)", true},
                      AddressCase{"http://127.0.0.1:8080/", true}, AddressCase{"HTTPS://EXAMPLE.COM", true},
                      AddressCase{"file:///etc/passwd", false}, AddressCase{"javascript:alert(1)", false},
                      AddressCase{"ftp://example.com/x", false}, AddressCase{"market://details?id=x", false},
                      AddressCase{"-https://example.com", false}, AddressCase{" https://example.com", false},
                      AddressCase{"https://example.com/a b", false}, AddressCase{"https://example.com/\n--help", false},
                      AddressCase{"https://", false}, AddressCase{"https://:443/", false}, AddressCase{"", false},
                      AddressCase{"example.com", false}));

TEST(LocalUrlOpenerTest, AHeadlessRunOpensNothing) {
    testsupport::TempFolder tmp;
    // The program does not exist, so an attempt to start it would show up; the call reports
    // success and logs nothing instead.
    LocalUrlOpener opener(nullptr, false, tmp.file("no-such-program"));
    engine::LogCapture log;
    EXPECT_TRUE(opener.open("https://example.com/"));
    EXPECT_TRUE(log.lines().empty());
}

TEST(LocalUrlOpenerTest, AMissingOpenerIsOneWarning) {
    testsupport::TempFolder tmp;
    LocalUrlOpener opener(nullptr, true, tmp.file("no-such-program"));
    engine::LogCapture log;
    EXPECT_FALSE(opener.open("https://example.com/"));
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
