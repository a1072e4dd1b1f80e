// Screen controls connected by name in templates: a button's click, a switch's
// and a slider's change calling a registered operation of a component, in the
// copies of the template, with broken connections reported.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TemplateFixtures.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/assets/TemplateError.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"

namespace {

using engine::Button;
using engine::SceneObject;

// What the menu screen of a game would be: operations the controls call by name.
// It writes what it saw into a journal shared by the test.
class MenuProbe : public engine::Component {
public:
    // Static because the template loader creates the components and the test has no chance to hand
    // each one a journal. While it is null, calls are still counted but not written down.
    static inline std::vector<std::string>* journal = nullptr;

    void play() { note("play"); }
    // Reads the switch at the moment of the call, so the journal also shows that the new state is
    // already in place when the operation runs: turning it off must give "sound off".
    void sound() { note(std::string("sound ") + (soundSwitch() && soundSwitch()->isOn() ? "on" : "off")); }
    void volume() { note("volume " + std::to_string(static_cast<int>(volumeSlider()->value()))); }
    // Throws without calling `note`, so neither the count nor the journal changes.
    void explode() { throw std::runtime_error("the menu broke"); }

    // Kept per component, unlike the shared journal, so that calls to different copies can be told
    // apart.
    int calls = 0;

private:
    void note(const std::string& what) {
        ++calls;
        if (journal) journal->push_back(what);
    }
    // Looks for a sibling through the parent, which makes each copy of the screen read its own
    // controls and not those of the template or of another copy.
    engine::Switch* soundSwitch() const { return object().parent()->find("Sound")->getComponent<engine::Switch>(); }
    engine::Slider* volumeSlider() const { return object().parent()->find("Volume")->getComponent<engine::Slider>(); }
};

// Registration happens while the program's statics are initialised, before a test parses a
// template that names "MenuProbe". Templates use the operation names given here, with a capital,
// not the method names.
const bool menuProbeRegistered = engine::ComponentRegistry::define<MenuProbe>("MenuProbe")
                                     .operation("Play", &MenuProbe::play)
                                     .operation("Sound", &MenuProbe::sound)
                                     .operation("Volume", &MenuProbe::volume)
                                     .operation("Explode", &MenuProbe::explode);

// A canvas with the menu object and a button, a switch and a slider connected to
// it; `onClick` is the button's connection as written in the file.
std::string menuTemplate(const std::string& onClick) {
    // The order of children and components matters: the button is component 2 of child 1, and the
    // expected error paths are built from these indexes. The image on Menu gives that object a
    // second component without operations. `onClick` is pasted in unquoted, so it must be a
    // complete JSON value.
    return R"({"components": [{"type": "Canvas"}],
               "children": [
                 {"name": "Menu", "components": [{"type": "ScreenImage", "raycastTarget": false}, {"type": "MenuProbe"}]},
                 {"name": "Play", "components": [{"type": "ScreenRect", "size": [200, 100]}, {"type": "ScreenImage"},
                                                 {"type": "Button", "onClick": )" +
           onClick + R"(}]},
                 {"name": "Sound", "position": [0, 400],
                  "components": [{"type": "ScreenRect", "size": [200, 100]},
                                 {"type": "Switch", "isOn": true,
                                  "onValueChanged": {"ref": "Menu", "component": "MenuProbe", "operation": "Sound"}}]},
                 {"name": "Volume", "position": [0, -400],
                  "components": [{"type": "ScreenRect", "size": [400, 100]},
                                 {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 10, "wholeNumbers": true,
                                  "onValueChanged": {"ref": "Menu", "operation": "Volume"}}]}
               ]})";
}

// Serves both as input and as the expected dump, so it has to keep all three keys.
constexpr const char* kPlayByName = R"({"ref": "Menu", "component": "MenuProbe", "operation": "Play"})";

// A 540 × 960 screen: the canvas centre (540, 960) is the pixel (270, 480).
class ControlOperationTest : public testsupport::EngineTest {
protected:
    engine::Input& input = engine.system<engine::Input>();
    engine::ResourceStore store{engine, testsupport::templateFixtures()};

    void SetUp() override {
        input.setScreenSize(540, 960);
        MenuProbe::journal = &journal;
    }
    // The static pointer outlives the fixture, so it is cleared before the journal it points to
    // goes away.
    void TearDown() override { MenuProbe::journal = nullptr; }

    // Builds the template itself in the store's template scene. A broken connection makes this
    // throw a TemplateError, before there is anything to copy.
    SceneObject& load(const std::string& text) {
        engine::TemplateLoader loader(store.templateScene(), &store);
        return loader.build(engine::TemplateLoader::parse(text), "MenuScreen");
    }
    // The frame after copying lets the new screen settle into the running scene before a test
    // sends input to it.
    SceneObject* copyOf(const std::string& text) {
        SceneObject* copy = engine::Template::copy(load(text));
        runFrames(1);
        return copy;
    }
    // A press and a release at a canvas point, then a frame.
    void tap(float x, float y) {
        // Canvas units are twice as fine as pixels here, so (540, 960) becomes (270, 480). Both
        // events are queued before the frame runs, which makes one frame enough for a whole click.
        input.pushPointerDown(x * 0.5f, y * 0.5f);
        input.pushPointerUp(x * 0.5f, y * 0.5f);
        runFrames(1);
    }
    static MenuProbe* menu(SceneObject* screen) { return screen->find("Menu")->getComponent<MenuProbe>(); }
};

struct ClickConnection {
    const char* name;
    const char* onClick;
};

class ButtonByNameTest : public ControlOperationTest, public ::testing::WithParamInterface<ClickConnection> {};

// Both ways of writing the connection must behave alike. The journal records the order within each
// click, the named operation first and the code handler second, so two hits give four entries.
TEST_P(ButtonByNameTest, EachClickCallsTheOperationOnceBeforeTheCodeHandler) {
    SceneObject* screen = copyOf(menuTemplate(GetParam().onClick));
    auto* play = screen->find("Play")->getComponent<Button>();
    play->onClick = [this] { journal.push_back("handler"); };
    tap(540, 960);
    tap(540, 960);
    // The button is 200 by 100 around (540, 960), covering x from 440 to 640 and y from 910 to
    // 1010, so this tap misses it and must add nothing.
    tap(900, 300); // beside the button
    EXPECT_EQ(journal, (std::vector<std::string>{"play", "handler", "play", "handler"}));
    EXPECT_EQ(play->clickCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Connections, ButtonByNameTest,
    ::testing::Values(ClickConnection{"NamedComponent", kPlayByName},
                      // Without "component": the first component of the object that has the operation.
                      ClickConnection{"FirstComponentWithTheOperation", R"({"ref": "Menu", "operation": "Play"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// The template starts the switch on. The tap turns it off and calls once, setIsOn(false) then
// changes nothing, setIsOn(true) calls again, and the last change is silent by request: two
// entries from six steps.
TEST_F(ControlOperationTest, ASwitchCallsByNameOnlyWhenItsShownStateChanges) {
    SceneObject* screen = copyOf(menuTemplate(kPlayByName));
    auto* sound = screen->find("Sound")->getComponent<engine::Switch>();
    sound->setIsOn(true); // already shown
    sound->setIsOnWithoutNotify(true);
    EXPECT_TRUE(journal.empty());
    // The switch sits 400 above the canvas centre, and 960 + 400 gives 1360.
    tap(540, 1360); // turns it off
    sound->setIsOn(false);
    sound->setIsOn(true);
    sound->setIsOnWithoutNotify(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"sound off", "sound on"}));
}

// The comparison is made after clamping and rounding: the slider starts at 10 with a range of 0 to
// 10 in whole numbers, so 25 and 9.8 both end at 10 and call nothing. Of the two calls with 4,
// only the first is a change.
TEST_F(ControlOperationTest, ASliderCallsByNameOnlyWhenItsValueChanges) {
    SceneObject* screen = copyOf(menuTemplate(kPlayByName));
    auto* volume = screen->find("Volume")->getComponent<engine::Slider>();
    volume->setValue(25);   // clamped to the 10 it shows
    volume->setValue(9.8f); // rounded to the 10 it shows
    EXPECT_TRUE(journal.empty());
    volume->setValue(4);
    volume->setValue(4);
    EXPECT_EQ(journal, (std::vector<std::string>{"volume 4"}));
}

// Copies both screens from one original and uses different controls in each, so a connection still
// tied to the original or to the other copy would show up as a wrong count.
TEST_F(ControlOperationTest, EachCopyCallsItsOwnMenuAndTheTemplateStaysUntouched) {
    SceneObject& original = load(menuTemplate(kPlayByName));
    SceneObject* first = engine::Template::copy(original);
    SceneObject* second = engine::Template::copy(original);
    runFrames(1);
    first->find("Play")->getComponent<Button>()->click();
    first->find("Play")->getComponent<Button>()->click();
    second->find("Sound")->getComponent<engine::Switch>()->setIsOn(false);
    EXPECT_EQ(menu(first)->calls, 2);
    EXPECT_EQ(menu(second)->calls, 1);
    EXPECT_EQ(menu(&original)->calls, 0);
    // The reference has been resolved to the Menu inside the second copy, checked here by address
    // because the names are the same in all three screens.
    EXPECT_EQ(second->find("Play")->getComponent<Button>()->onClickOperation.target.get(), second->find("Menu"));

    // The dump writes the connection as the file does, relative to the copy.
    const nlohmann::json dumped = engine::ComponentRegistry::dump(*second->find("Play")->getComponent<Button>());
    EXPECT_EQ(dumped["onClick"], nlohmann::json::parse(kPlayByName));
}

struct BrokenCall {
    const char* name;
    const char* onClick;
    // Complete text of the log line, compared exactly; it names the control and the event, then
    // what went wrong.
    const char* fired; // the error line when clicked
};

class BrokenCallTest : public ControlOperationTest, public ::testing::WithParamInterface<BrokenCall> {};

// These connections are well formed, so the template loads and the fault appears only on a click.
// Each click logs its own error, without being silenced after the first, and the exception from
// Explode must not escape into the frame or keep the code handler from running.
TEST_P(BrokenCallTest, IsOneErrorPerClickAndTheCodeHandlerStillRuns) {
    const BrokenCall c = GetParam();
    SceneObject* screen = copyOf(menuTemplate(c.onClick));
    auto* play = screen->find("Play")->getComponent<Button>();
    int handled = 0;
    play->onClick = [&] { ++handled; };
    engine::LogCapture log;
    tap(540, 960);
    // Stops the test here if the count is wrong, since the next checks read lines()[0].
    ASSERT_EQ(log.lines().size(), 1u) << c.name;
    EXPECT_EQ(log.lines()[0].level, engine::Log::Level::Error);
    EXPECT_EQ(log.lines()[0].text, c.fired);
    tap(540, 960);
    EXPECT_EQ(log.lines().size(), 2u) << c.name;
    EXPECT_EQ(handled, 2) << c.name;
    EXPECT_EQ(menu(screen)->calls, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BrokenCallTest,
    ::testing::Values(
        BrokenCall{"UnknownOperation", R"({"ref": "Menu", "component": "MenuProbe", "operation": "Quit"})",
                   "Button \"Play\" onClick: no component \"MenuProbe\" on \"Menu\" has the operation \"Quit\""},
        BrokenCall{"OperationOfAnotherType", R"({"ref": "Menu", "component": "ScreenImage", "operation": "Play"})",
                   "Button \"Play\" onClick: no component \"ScreenImage\" on \"Menu\" has the operation \"Play\""},
        BrokenCall{"ObjectWithoutTheOperation", R"({"ref": "Sound", "operation": "Play"})",
                   "Button \"Play\" onClick: no component on \"Sound\" has the operation \"Play\""},
        BrokenCall{"OperationThatThrows", R"({"ref": "Menu", "operation": "Explode"})",
                   "Button \"Play\" onClick Explode failed: the menu broke"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadConnection {
    const char* name;
    const char* onClick;
    // Path to the faulty spot in the template, made of keys and array indexes.
    const char* where;
    const char* reason;
};

class BadConnectionTest : public ControlOperationTest, public ::testing::WithParamInterface<BadConnection> {};

// Unlike the calls that fail on a click, these connections must be refused while the template is
// built, with the place and the reason reported separately.
TEST_P(BadConnectionTest, BreaksTheTemplateWithThePlace) {
    const BadConnection c = GetParam();
    try {
        load(menuTemplate(c.onClick));
        // Reached only if loading did not throw, so a connection that is wrongly accepted cannot
        // pass unnoticed.
        FAIL() << c.name << ": loaded";
    } catch (const engine::TemplateError& e) {
        EXPECT_EQ(e.where(), c.where) << c.name;
        EXPECT_EQ(e.reason(), c.reason) << c.name;
    }
}

// Child 1 is Play and its component 2 is the Button, counted from zero in menuTemplate.
constexpr const char* kButton = "/children/1/components/2/onClick";

// Faults in one key's value or name point at that key, such as ".../onClick/component"; a missing
// key, a dead reference or a wrong kind of value points at the connection as a whole. "MenuProb"
// fails here because no such type is registered, whereas a known type that merely lacks the
// operation loads and fails on the click.
INSTANTIATE_TEST_SUITE_P(
    Files, BadConnectionTest,
    ::testing::Values(
        BadConnection{"NoSuchObject", R"({"ref": "Menus", "operation": "Play"})", kButton,
                      "the reference \"Menus\" leads nowhere: no object named \"Menus\" under \".\""},
        BadConnection{"UnknownComponentType", R"({"ref": "Menu", "component": "MenuProb", "operation": "Play"})",
                      "/children/1/components/2/onClick/component", "unknown component type \"MenuProb\""},
        BadConnection{"NoOperation", R"({"ref": "Menu"})", kButton,
                      "expected an operation {\"ref\": path, \"component\": type, \"operation\": name} or null, the "
                      "\"operation\" key is missing"},
        BadConnection{"NoRef", R"({"operation": "Play"})", kButton,
                      "expected an operation {\"ref\": path, \"component\": type, \"operation\": name} or null, the "
                      "\"ref\" key is missing"},
        BadConnection{"UnknownKey", R"({"ref": "Menu", "operation": "Play", "argument": 3})",
                      "/children/1/components/2/onClick/argument", "unknown key \"argument\" in an operation"},
        BadConnection{"JustAName", R"("Play")", kButton,
                      "expected an operation {\"ref\": path, \"component\": type, \"operation\": name} or null, got a "
                      "string (\"Play\")"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
