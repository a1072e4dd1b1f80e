// The review card: who wrote it, when, which review it shows and how many of its
// stars are lit, every time it is shown.

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/assets/TemplateError.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/sdk/DeviceInfo.h"
#include "platform/sdk/LocalClock.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/ScreenText.h"
#include "screens/ChangeText.h"

using engine::LocalClock;
using engine::SceneObject;

namespace {

// The fixture puts these in colorStar as unlit at index 0 and lit at index 1, and starRow()
// compares against the same values.
const engine::Color kUnlit{0.8f, 0.8f, 0.8f, 1};
const engine::Color kLit{1, 0.8f, 0.2f, 1};
const engine::SpriteAsset kEmptyStar{"Sprites/UI/star_empty", {}};
const engine::SpriteAsset kStar{"Sprites/UI/star_plain", {}};

// A seed whose first draws from 0 to 4 are `draws`, as the card draws them.
std::uint64_t seedFor(const std::vector<int>& draws) {
    // Tries seeds in turn until one fits. A list of n draws fits about one seed in 5^n, so three
    // draws take around 125 tries; much longer lists could run past the limit.
    for (std::uint64_t seed = 1; seed < 1000000; ++seed) {
        engine::Random r(seed);
        bool match = true;
        // The range must be the one the card uses, upper bound excluded, or the seed found here
        // would give the card other draws.
        for (int d : draws) match = match && r.range(0, 5) == d;
        if (match) return seed;
    }
    // The failure is recorded without stopping the test, so a seed still has to be returned.
    ADD_FAILURE() << "no seed gives these draws";
    return 1;
}

// The host name as the kernel reports it, read another way than the card does.
std::string hostName() {
    utsname u{};
    // A failed call gives an empty name, which the reviewer test rejects.
    return uname(&u) == 0 ? u.nodename : "";
}

// Builds a card by hand with two layouts, so that tests can tell the one the card fills from the
// one it must leave alone. The card does its work when it becomes active, so tests change its
// fields first and then call showWithDraws().
class ChangeTextTest : public testsupport::EngineTest {
protected:
    // Plain pointers to the parts of one layout for the tests to read; the card itself reaches the
    // same objects through the refs in its DeviceType. title stays null for a layout made without
    // one.
    struct Layout {
        SceneObject* root = nullptr;
        engine::ScreenText* title = nullptr;
        engine::ScreenText* body = nullptr;
        engine::ScreenText* name = nullptr;
        engine::ScreenText* date = nullptr;
        std::vector<engine::ScreenImage*> stars;
    };

    SceneObject* card = nullptr;
    ChangeText* text = nullptr;
    // Their order in deviceType matters: tablet is entry 0 and phone is entry 1, the one the card
    // shows.
    Layout tablet, phone;

    void SetUp() override {
        // A fixed date makes the expected text known: cards shown without another start time read
        // 05/03/24.
        LocalClock::startAt({2024, 3, 5, 10, 0, 0});
        card = scene().createObject("Card");
        // Kept inactive while it is put together, so that it is not shown before its stars,
        // colours and layouts are in place.
        card->setActive(false);
        text = card->addComponent<ChangeText>();
        text->starReview = {kEmptyStar, kStar};
        text->colorStar = {kUnlit, kLit};
        tablet = layout("Tablet");
        phone = layout("Phone");
    }
    // The clock is shared by the whole process, so a start time left in place would carry over
    // into later tests.
    void TearDown() override { LocalClock::startFromSystem(); }

    // Makes the objects of one layout below the card and appends the matching entry to deviceType,
    // so the order of calls sets the index. The labels start with template texts, which lets a
    // test see whether the card wrote to them.
    Layout layout(const std::string& kind, bool withTitle = true) {
        Layout l;
        l.root = scene().createObject(kind, card);
        auto label = [&](const char* name, const std::string& initial) {
            auto* t = scene().createObject(name, l.root)->addComponent<engine::ScreenText>();
            t->text = initial;
            return t;
        };
        if (withTitle) l.title = label("Title", "Template title");
        l.body = label("Body", "Template body");
        l.name = label("Name", "Template name");
        l.date = label("Date", "Template date");
        DeviceType d;
        d.type = kind;
        d.parent = l.root->ref();
        // Without a title the ref stays unset, which is the state the test of a layout without a
        // title needs.
        if (l.title) d.titleText = l.title->ref<engine::ScreenText>();
        d.descText = l.body->ref<engine::ScreenText>();
        d.nameText = l.name->ref<engine::ScreenText>();
        d.dateText = l.date->ref<engine::ScreenText>();
        for (int i = 0; i < 5; ++i) {
            auto* s = scene().createObject("Star" + std::to_string(i + 1), l.root)->addComponent<engine::ScreenImage>();
            // Starts with the other picture, so a star showing kStar later proves that the card
            // changed it.
            s->sprite = kEmptyStar;
            l.stars.push_back(s);
            d.starSprite.push_back(s->ref<engine::ScreenImage>());
        }
        text->deviceType.push_back(d);
        return l;
    }

    // Shows the card once for each draw (hidden in between), the engine's random
    // source seeded to give exactly those draws.
    void showWithDraws(const std::vector<int>& draws) {
        // Seeded once for the whole list: every showing takes the next draw, so {2, 0} shows
        // review 2 and then draws a 0. Anything else drawing from this source in between would
        // shift the sequence.
        engine.random().seed(seedFor(draws));
        for (std::size_t i = 0; i < draws.size(); ++i) {
            // Only a change from inactive to active shows the card, so it is hidden first even
            // when an earlier round left it up.
            card->setActive(false);
            card->setActive(true);
        }
    }

    // "*" for a lit star, "." for an unlit one, left to right; every star must show the
    // star picture at index 1.
    static std::string starRow(const Layout& l) {
        std::string row;
        for (auto* s : l.stars) {
            EXPECT_EQ(s->sprite, kStar);
            // A colour that is neither of the two gives a question mark, so the comparison fails
            // and shows which star is wrong.
            row += s->color == kLit ? '*' : (s->color == kUnlit ? '.' : '?');
        }
        return row;
    }
};

// One run of the card: editorStars is the rating set before it is shown, while stars and star are
// the row and the rating expected after the last draw.
struct DrawCase {
    const char* name;
    std::vector<int> draws;
    int editorStars;
    const char* title;
    const char* body;
    const char* stars;
    int star;
};

class ChangeTextDrawTest : public ChangeTextTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ChangeTextDrawTest, ShowsTheDrawnReviewWithItsStars) {
    const DrawCase& c = GetParam();
    // Set before the first showing, since a first draw of 0 lights this many stars. The other
    // cases must overwrite it.
    text->star = c.editorStars;
    showWithDraws(c.draws);
    EXPECT_EQ(phone.title->text, c.title);
    EXPECT_EQ(phone.body->text, c.body);
    EXPECT_EQ(starRow(phone), c.stars);
    EXPECT_EQ(text->star, c.star);
}

// In {2, 1} the first showing lights five stars and the second must leave one, which fails if the
// old ones are not dimmed. In {3, 0, 0} the two zeros must keep both the texts and the four stars
// of review 3.
INSTANTIATE_TEST_SUITE_P(
    Reviews, ChangeTextDrawTest,
    ::testing::Values(
        DrawCase{"IceCream", {1}, 3, "Egg on ice cream??", "why would you pun an egg on an ice cream??", "*....", 1},
        DrawCase{"KittyCat", {2}, 3, "kitty cat", "I give you 5 stars for the cute cat", "*****", 5},
        DrawCase{"NoLight", {3}, 3, "no light, no cook", "cooking egg on a blackout isn't a great idea", "****.", 4},
        DrawCase{
            "Hilarious",
            {4},
            3,
            "Hilarious",
            "who in the right mind thought that tossing egg everywhere is a great game idea. I've been proven wrong XD",
            "*****",
            5},
        // A first draw of 0 keeps the template's texts and lights the editor's stars.
        DrawCase{"ZeroFirst", {0}, 2, "Template title", "Template body", "**...", 2},
        DrawCase{"ZeroFirstNoStars", {0}, 0, "Template title", "Template body", ".....", 0},
        // Every star is dimmed before the new rating is lit.
        DrawCase{
            "OneAfterTwo", {2, 1}, 3, "Egg on ice cream??", "why would you pun an egg on an ice cream??", "*....", 1},
        // A 0 shows the last review again, stars and all.
        DrawCase{"ZeroAfterKittyCat", {2, 0}, 3, "kitty cat", "I give you 5 stars for the cute cat", "*****", 5},
        DrawCase{"ZeroTwiceAfterNoLight",
                 {3, 0, 0},
                 3,
                 "no light, no cook",
                 "cooking egg on a blackout isn't a great idea",
                 "****.",
                 4}),
    [](const auto& info) { return std::string(info.param.name); });

// A first draw of 0 keeps the rating of 7, while the layout has just five star images; lighting
// must stop at the last of them.
TEST_F(ChangeTextTest, AnEditorRatingAboveFiveLightsTheFiveStarsOnly) {
    text->star = 7;
    showWithDraws({0});
    EXPECT_EQ(starRow(phone), "*****");
}

struct DateCase {
    const char* name;
    LocalClock::DateTime start;
    double secondsLater; // real time run before the card is shown
    const char* shown;
};

class ChangeTextDateTest : public ChangeTextTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(ChangeTextDateTest, DatesTheReviewTodayAsDayMonthYear) {
    const DateCase& c = GetParam();
    LocalClock::startAt(c.start);
    // Frames advance the clock at 30 to the second, so 60 seconds are 1800 frames: 23:59:30 on the
    // 4th becomes 00:00:30 on the 5th.
    runFrames(static_cast<int>(c.secondsLater * 30));
    showWithDraws({2});
    EXPECT_EQ(phone.date->text, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Dates, ChangeTextDateTest,
                         ::testing::Values(DateCase{"FifthOfMarch", {2024, 3, 5, 9, 30, 0}, 0, "05/03/24"},
                                           DateCase{"NewYearsEve", {2009, 12, 31, 23, 0, 0}, 0, "31/12/09"},
                                           DateCase{"TurnOfTheCentury", {2000, 1, 1, 0, 0, 0}, 0, "01/01/00"},
                                           // The date of the moment it is shown, not of the run's start.
                                           DateCase{"PastMidnight", {2024, 3, 4, 23, 59, 30}, 60, "05/03/24"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checked against two sources, since comparing with DeviceInfo alone would also pass if both gave
// the same wrong name. The last check rules out two empty names agreeing.
TEST_F(ChangeTextTest, NamesTheDeviceAsTheReviewer) {
    showWithDraws({4});
    EXPECT_EQ(phone.name->text, engine::DeviceInfo::deviceName());
    EXPECT_EQ(phone.name->text, hostName());
    EXPECT_FALSE(phone.name->text.empty());
}

TEST_F(ChangeTextTest, ShowsOnlyTheSecondLayoutAndLeavesTheFirstAlone) {
    // Starts the wrong way round, with the tablet visible and the phone hidden, so the card has to
    // switch both.
    tablet.root->setActive(true);
    phone.root->setActive(false);
    showWithDraws({3});
    EXPECT_EQ(text->type, 1);
    EXPECT_FALSE(tablet.root->activeSelf());
    EXPECT_TRUE(phone.root->activeInHierarchy());
    EXPECT_EQ(tablet.title->text, "Template title");
    EXPECT_EQ(tablet.name->text, "Template name");
    for (auto* s : tablet.stars) EXPECT_EQ(s->sprite, kEmptyStar);
}

TEST_F(ChangeTextTest, ALayoutWithoutATitleGetsTheRestOfTheCard) {
    // Drops the entries made by SetUp, so that the new phone layout lands at index 1 again. The
    // earlier objects stay below the card, but it no longer refers to them.
    text->deviceType.clear();
    tablet = layout("Tablet");
    phone = layout("Phone", false);
    engine::LogCapture log;
    showWithDraws({3});
    EXPECT_EQ(phone.body->text, "cooking egg on a blackout isn't a great idea");
    EXPECT_EQ(phone.date->text, "05/03/24");
    EXPECT_EQ(starRow(phone), "****.");
    // A missing title is a legal layout, so it must not be logged.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ChangeTextTest, ACardWithoutItsSecondLayoutSaysSoAndShowsNothing) {
    // Leaves entry 0 alone, so index 1 is out of range when the card is shown.
    text->deviceType.resize(1);
    engine::LogCapture log;
    showWithDraws({2});
    // The first layout is hidden even though there is nothing to show in its place, and its texts
    // stay as they were.
    EXPECT_FALSE(tablet.root->activeSelf());
    EXPECT_EQ(tablet.title->text, "Template title");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::Log::Level::Error);
    EXPECT_NE(log.lines()[0].text.find("has no layout 1"), std::string::npos);
}

// layout is the JSON of the second deviceType entry, and where is the path at which the loader
// must report the fault.
struct LayoutFaultCase {
    const char* name;
    const char* layout;
    const char* where;
};

class ChangeTextLayoutFaultTest : public testsupport::EngineTest,
                                  public ::testing::WithParamInterface<LayoutFaultCase> {};

// A mistyped layout in a template is an error at its place, not a card that silently
// lacks a part.
TEST_P(ChangeTextLayoutFaultTest, AFaultyLayoutIsReportedWhereItIs) {
    const LayoutFaultCase& c = GetParam();
    // The tested layout is spliced in after a valid one, so the expected paths contain
    // deviceType/1. The child "Name" carries a ScreenText, which gives the refs a real object to
    // find.
    const std::string document =
        R"({"name": "Card", "children": [{"name": "Name", "components": [{"type": "ScreenText"}]}],
        "components": [{"type": "ChangeText", "deviceType": [{"type": "Tablet"}, )" +
        std::string(c.layout) + "]}]}";
    engine::Scene dormant(engine, true);
    engine::TemplateLoader loader(dormant, nullptr);
    try {
        loader.build(engine::TemplateLoader::parse(document), "Card");
        // Reached only when the loader accepts the faulty layout, which would otherwise pass
        // unnoticed.
        ADD_FAILURE() << "loaded";
    } catch (const engine::TemplateError& e) {
        EXPECT_EQ(e.where(), c.where) << e.what();
    }
}

// The cases cover a misspelt key, a ref to an object that does not exist, a ref asking for a
// component of the wrong type, and a string in place of an object. The last is reported at the
// entry itself, having no key to point to.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ChangeTextLayoutFaultTest,
    ::testing::Values(LayoutFaultCase{"UnknownKey", R"({"type": "Phone", "nameTxt": {"ref": "Name"}})",
                                      "/components/0/deviceType/1/nameTxt"},
                      LayoutFaultCase{"MissingObject", R"({"type": "Phone", "nameText": {"ref": "Nobody"}})",
                                      "/components/0/deviceType/1/nameText"},
                      LayoutFaultCase{"NotAText",
                                      R"({"type": "Phone", "dateText": {"ref": "Name", "component": "ScreenImage"}})",
                                      "/components/0/deviceType/1/dateText"},
                      LayoutFaultCase{"NotALayout", R"("Phone")", "/components/0/deviceType/1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The game's own card template, as the leave screen carries it.
TEST_F(ChangeTextTest, TheCardTemplateFillsItsPhoneLayout) {
    engine::ResourceStore store(engine, SUNNYSIDE_BUILD_ASSETS);
    engine::LogCapture log;
    engine::Template* t = store.findTemplate("Prefabs/UI/ReviewCard");
    ASSERT_NE(t, nullptr);
    // Must come before the copy is made, because the card takes its first draw as the copy comes
    // up. The 3 serves that showing and the 2 the one after the copy is hidden and shown again.
    engine.random().seed(seedFor({3, 2}));
    SceneObject* copy = t->instantiate();
    runFrames(1);
    SceneObject* cardObject = copy->find("ReviewCard");
    ASSERT_NE(cardObject, nullptr);
    auto* card = cardObject->getComponent<ChangeText>();
    ASSERT_NE(card, nullptr);
    // Stops the test here if the second layout is missing, since the next line indexes it.
    ASSERT_EQ(card->deviceType.size(), 2u);
    const DeviceType& shown = card->deviceType[1];
    // The copy's layout points into the copy, not into the template.
    ASSERT_EQ(shown.parent.get(), copy->find("ReviewCard/Phone"));
    ASSERT_NE(shown.titleText.get(), nullptr);
    EXPECT_EQ(&shown.titleText->object(), copy->find("ReviewCard/Phone/Title"));
    EXPECT_EQ(&shown.starSprite.at(4)->object(), copy->find("ReviewCard/Phone/Stars/Star5"));
    EXPECT_TRUE(shown.parent->activeInHierarchy());
    ASSERT_EQ(shown.starSprite.size(), 5u);
    // Used after each showing. An ASSERT in here leaves just the lambda, so the test goes on after
    // it.
    auto check = [&](const char* title, int lit) {
        EXPECT_EQ(shown.titleText->text, title);
        EXPECT_EQ(shown.nameText->text, engine::DeviceInfo::deviceName());
        EXPECT_EQ(shown.dateText->text, "05/03/24");
        for (int i = 0; i < 5; ++i) {
            const engine::ScreenImage* s = shown.starSprite[static_cast<std::size_t>(i)].get();
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->sprite, card->starReview.at(1));
            // The first lit stars take colour 1 and the rest colour 0: with a rating of 4, stars 0
            // to 3 are lit and star 4 is not.
            EXPECT_EQ(s->color, card->colorStar.at(i < lit ? 1 : 0)) << title << " star " << i + 1;
        }
    };
    check("no light, no cook", 4);
    // Shown again (the leave screen comes back): a new review.
    copy->setActive(false);
    // Activating the copy's root again reaches the card below it, which then draws the 2.
    copy->setActive(true);
    check("kitty cat", 5);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

} // namespace
