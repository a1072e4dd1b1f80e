// The resource store: lookups by path and kind, one template per path, broken
// files reported once, and paths that could lead out of the store refused.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "EngineTestSupport.h"
#include "TemplateFixtures.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::ResourceStore;

// Every test gets its own temporary folder with the store's root one level down in assets. That
// extra level lets secret.json be a real file outside the root, so a lookup that climbs out would
// find something instead of failing by chance.
class ResourceStoreTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/sunnyside-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        root = folder / "assets";
        write("Prefabs/Egg.json", R"({"tag": "Player"})");
        write("Prefabs/Both.json", R"({})");
        write("Prefabs/Both.wav", "RIFF");
        write("Audio/SFX/click.wav", "RIFF");
        write("Audio/SFX/click.ogg", "OggS");
        write("Audio/BGM/theme.ogg", "OggS");
        write("Sprites/egg.svg", "<svg/>");
        write("Sprites/egg.png", "PNG");
        write("Sprites/photo.png", "PNG");
        write("secret.json", R"({"name": "Outside"})"); // beside the store, not in it
        store = std::make_unique<ResourceStore>(engine, root);
    }
    void TearDown() override {
        // The store goes before the files it was built over. Some tests have already reset it, and
        // a second reset on the empty pointer does nothing.
        store.reset();
        fs::remove_all(folder);
    }
    // Only the exact name secret.json lands beside the root; other names go below it. Writing to
    // an existing name replaces its content, which the tests use to change a file after a lookup.
    void write(const std::string& relative, const std::string& text) {
        const fs::path file = (relative == "secret.json" ? folder : root) / relative;
        // An output stream does not create missing folders, so they are made first; folders that
        // already exist are no error.
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the caller's next lookup.
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path folder;
    fs::path root;
    std::unique_ptr<ResourceStore> store;
};

struct KindCase {
    const char* path;
    AssetKind kind;
    const char* file; // below the root; "" when nothing of the kind is there
};

// Both.json and Both.wav share one path, so only the kind can tell them apart. The rows with an
// empty file ask for a path that exists as another kind, as a folder, with its extension, in other
// letter case, or not at all.
const KindCase kKinds[] = {
    {"Prefabs/Egg", AssetKind::Template, "Prefabs/Egg.json"},
    {"Prefabs/Egg", AssetKind::AudioClip, ""},
    {"Prefabs/Egg", AssetKind::Sprite, ""},
    {"Prefabs/Both", AssetKind::Template, "Prefabs/Both.json"},
    {"Prefabs/Both", AssetKind::AudioClip, "Prefabs/Both.wav"},
    {"Audio/SFX/click", AssetKind::AudioClip, "Audio/SFX/click.wav"}, // .wav before .ogg
    {"Audio/BGM/theme", AssetKind::AudioClip, "Audio/BGM/theme.ogg"},
    {"Audio/SFX/click", AssetKind::Template, ""},
    {"Sprites/egg", AssetKind::Sprite, "Sprites/egg.svg"}, // .svg before .png
    {"Sprites/photo", AssetKind::Sprite, "Sprites/photo.png"},
    {"Sprites", AssetKind::Template, ""},          // a folder
    {"Prefabs/Egg.json", AssetKind::Template, ""}, // paths carry no extension
    {"prefabs/egg", AssetKind::Template, ""},      // names are exact
    {"Prefabs/Nothing", AssetKind::Template, ""},
};

TEST_F(ResourceStoreTest, FindsEachKindByPathAndNothingOfAnotherKind) {
    // The rows share one store, so later ones also meet whatever earlier lookups left behind:
    // Prefabs/Egg is asked for as a template first and then as two kinds it does not have.
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(std::string(c.path) + " as kind " + std::to_string(static_cast<int>(c.kind)));
        const auto file = store->fileOf(c.path, c.kind);
        const bool expected = *c.file != '\0';
        // This has to be an ASSERT because the next check dereferences the optional. A mismatch
        // ends the whole table, not just this row.
        ASSERT_EQ(file.has_value(), expected);
        if (expected) {
            EXPECT_EQ(*file, root / c.file);
        }

        // The typed lookup for the row's kind must agree with fileOf, both on whether there is
        // anything and on which file it is.
        switch (c.kind) {
            case AssetKind::Template: {
                engine::Template* t = store->findTemplate(c.path);
                EXPECT_EQ(t != nullptr, expected);
                // EXPECT carries on after a failure, so the pointer is tested again before it is
                // used.
                if (t) {
                    EXPECT_EQ(t->file(), root / c.file);
                }
                break;
            }
            case AssetKind::AudioClip: {
                const engine::AudioClipAsset* clip = store->findClip(c.path);
                EXPECT_EQ(clip != nullptr, expected);
                if (clip) {
                    EXPECT_EQ(clip->file, root / c.file);
                }
                break;
            }
            case AssetKind::Sprite: {
                const engine::SpriteAsset* sprite = store->findSprite(c.path);
                EXPECT_EQ(sprite != nullptr, expected);
                if (sprite) {
                    EXPECT_EQ(sprite->file, root / c.file);
                }
                break;
            }
        }
    }
}

TEST_F(ResourceStoreTest, ATemplateIsReadOnceAndTheSameOneIsHandedOutAfterwards) {
    engine::Template* first = store->findTemplate("Prefabs/Egg");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->root().tag(), "Player");
    // The template's objects live in a scene marked dormant, apart from the scene the game runs.
    EXPECT_TRUE(first->root().scene().dormant());
    // The file changes behind the store's back. Getting the same pointer with the old tag shows
    // that the second lookup neither rereads the file nor replaces the template.
    write("Prefabs/Egg.json", R"({"tag": "Changed"})");
    EXPECT_EQ(store->findTemplate("Prefabs/Egg"), first);
    EXPECT_EQ(first->root().tag(), "Player");
    // Clips are compared by address as well: two lookups of one path must give the same asset
    // object, not two equal ones.
    EXPECT_EQ(store->findClip("Audio/SFX/click"), store->findClip("Audio/SFX/click"));
}

TEST_F(ResourceStoreTest, PathsThatCouldLeaveTheStoreAreRefused) {
    // The entries with secret lead to a file that exists: from assets, ../secret plus .json is the
    // secret.json written in SetUp, and Prefabs/../../secret ends at the same place. The others
    // are empty, absolute, or hold a dot step, a doubled or trailing slash, or a backslash. Some
    // of these would stay inside the root and are refused all the same.
    const char* unsafe[] = {"",
                            "/etc/passwd",
                            "../secret",
                            "Prefabs/../../secret",
                            "./Prefabs/Egg",
                            "Prefabs//Egg",
                            "Prefabs/Egg/",
                            "Prefabs\\Egg",
                            "..",
                            "Prefabs/./Egg"};
    for (const char* path : unsafe) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ResourceStore::pathProblem(path).empty());
        // A new capture for each path keeps the count below to the lines this path caused.
        engine::LogCapture log;
        EXPECT_EQ(store->findTemplate(path), nullptr);
        EXPECT_EQ(store->lookUpTemplate(path), nullptr);
        EXPECT_EQ(store->findClip(path), nullptr);
        EXPECT_EQ(store->findSprite(path), nullptr);
        EXPECT_FALSE(store->fileOf(path, AssetKind::Template).has_value());
        ASSERT_EQ(log.lines().size(), 4u);
        EXPECT_NE(log.lines()[0].text.find("Resource store: cannot look up the template: "), std::string::npos)
            << log.lines()[0].text;
    }
    // An empty string means the path is acceptable; nested folders and digits in names are fine.
    EXPECT_EQ(ResourceStore::pathProblem("Prefabs/Stage/Stage12"), "");
    EXPECT_EQ(ResourceStore::pathProblem("Prefabs/Particles/Splash1"), "");
}

// Found files are remembered per kind; a path that held nothing is looked for again.
TEST_F(ResourceStoreTest, AFileAddedAfterALookupThatFoundNothingIsFoundTheNextTime) {
    // This miss must not be remembered, or the file written next would stay invisible.
    EXPECT_FALSE(store->fileOf("Sprites/late", AssetKind::Sprite).has_value());
    write("Sprites/late.svg", "<svg/>");
    EXPECT_EQ(store->fileOf("Sprites/late", AssetKind::Sprite), root / "Sprites/late.svg");
    // The repeated call checks that a remembered answer equals the one first found on disk.
    EXPECT_EQ(store->fileOf("Sprites/late", AssetKind::Sprite), root / "Sprites/late.svg");
    // The sprite just found under this path must not answer for another kind.
    EXPECT_FALSE(store->fileOf("Sprites/late", AssetKind::Template).has_value());
    EXPECT_EQ(store->fileOf("Prefabs/Both", AssetKind::AudioClip), root / "Prefabs/Both.wav");
    EXPECT_EQ(store->fileOf("Prefabs/Both", AssetKind::Template), root / "Prefabs/Both.json");
}

// From its second lookup on a folder is answered from one listing of it; what the
// listing lacks or cannot tell is still looked for on the disk.
TEST_F(ResourceStoreTest, AListedFolderAnswersAsTheDiskDoes) {
    // A folder, a link to a file, a link to a folder and a link to nothing all carry a .json name.
    // They are made before the first lookup so that the listing of Prefabs contains them, and the
    // name alone cannot tell which of them is a usable file.
    fs::create_directories(root / "Prefabs/Folder.json");
    fs::create_symlink(root / "Prefabs/Egg.json", root / "Prefabs/Linked.json");
    fs::create_symlink(root / "Prefabs/Folder.json", root / "Prefabs/LinkedFolder.json");
    fs::create_symlink(root / "Prefabs/Gone.json", root / "Prefabs/Dangling.json");
    ASSERT_TRUE(store->fileOf("Prefabs/Egg", AssetKind::Template));
    ASSERT_FALSE(store->fileOf("Prefabs/Nothing", AssetKind::Template)); // Prefabs and Sprites are listed now
    ASSERT_TRUE(store->fileOf("Sprites/egg", AssetKind::Sprite));
    ASSERT_FALSE(store->fileOf("Sprites/none", AssetKind::Sprite));
    // Written after Prefabs was listed, so the listing lacks it and only a look at the disk can
    // find it.
    write("Prefabs/Late.json", "{}");
    write("Sprites/photo.svg", "<svg/>"); // beside the listed photo.png, and found first

    // A linked template is reported under the link's own path, not its target's. Only links that
    // end at a regular file count: the one to a folder and the dangling one are not found.
    const KindCase cases[] = {
        {"Prefabs/Both", AssetKind::Template, "Prefabs/Both.json"},
        {"Prefabs/Both", AssetKind::AudioClip, "Prefabs/Both.wav"},
        {"Prefabs/Late", AssetKind::Template, "Prefabs/Late.json"},
        {"Prefabs/Linked", AssetKind::Template, "Prefabs/Linked.json"},
        {"Prefabs/Folder", AssetKind::Template, ""},
        {"Prefabs/LinkedFolder", AssetKind::Template, ""},
        {"Prefabs/Dangling", AssetKind::Template, ""},
        {"Sprites/photo", AssetKind::Sprite, "Sprites/photo.svg"},
        {"Sprites/egg", AssetKind::Template, ""},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.path);
        const auto file = store->fileOf(c.path, c.kind);
        if (*c.file == '\0') {
            EXPECT_FALSE(file.has_value());
        } else {
            // The optional is compared directly with the path, so an empty one fails the check
            // instead of being dereferenced.
            EXPECT_EQ(file, root / c.file);
        }
    }
}

TEST_F(ResourceStoreTest, ABrokenTemplateIsReportedOnceAndStaysNotFound) {
    // The text is nine characters long and stops where a value should begin, which is why the
    // message expected below names column 10, one past the end.
    write("Prefabs/Bad.json", "{\"name\": ");
    engine::LogCapture log;
    EXPECT_EQ(store->findTemplate("Prefabs/Bad"), nullptr);
    // The second lookup must give null again without a second line; the capture spans both calls.
    EXPECT_EQ(store->findTemplate("Prefabs/Bad"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Template Prefabs/Bad (" + (root / "Prefabs/Bad.json").string() +
                                       ") is broken at line 1, column 10: syntax error while parsing value - "
                                       "unexpected end of input; expected '[', '{', or a literal");
    // The game goes on: other templates still load.
    EXPECT_NE(store->findTemplate("Prefabs/Egg"), nullptr);
}

// A template only looked up is read when its tree is first needed: a broken file is
// reported then, with the same message as findTemplate gives, and only once.
TEST_F(ResourceStoreTest, ALookedUpTemplateIsReadWhenItsTreeIsFirstNeeded) {
    write("Prefabs/Bad.json", "{\"name\": ");
    engine::LogCapture log;
    // The lookup succeeds although the file is broken, since finding the file does not parse it. A
    // non-null result here therefore says nothing about the content.
    engine::Template* bad = store->lookUpTemplate("Prefabs/Bad");
    engine::Template* egg = store->lookUpTemplate("Prefabs/Egg");
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(store->lookUpTemplate("Prefabs/Nothing"), nullptr);
    EXPECT_EQ(store->lookUpTemplate("Prefabs/Egg"), egg);
    EXPECT_EQ(egg->file(), root / "Prefabs/Egg.json");
    EXPECT_FALSE(bad->read());
    EXPECT_FALSE(egg->read());
    // Neither lookup may have built any objects yet, so the scene that holds the templates' trees
    // is still empty.
    EXPECT_TRUE(store->templateScene().roots().empty());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;

    write("Prefabs/Egg.json", R"({"tag": "Changed"})"); // before the first read: it is what is read
    ASSERT_NE(egg->tree(), nullptr);
    EXPECT_TRUE(egg->read());
    EXPECT_EQ(egg->root().tag(), "Changed");
    // findTemplate and lookUpTemplate share one template per path, so either may come first.
    EXPECT_EQ(store->findTemplate("Prefabs/Egg"), egg);

    // This first call reads the file and logs the error. The calls after it find the template
    // already known as broken, and the single line checked below shows that none of them reports
    // it again.
    EXPECT_EQ(bad->tree(), nullptr);
    EXPECT_EQ(bad->instantiate(), nullptr);
    EXPECT_EQ(store->findTemplate("Prefabs/Bad"), nullptr);
    // root() is used as a reference, with no null to hand back, so it throws where tree() returns
    // null.
    EXPECT_THROW(bad->root(), std::logic_error);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Template Prefabs/Bad (" + (root / "Prefabs/Bad.json").string() +
                                       ") is broken at line 1, column 10: syntax error while parsing value - "
                                       "unexpected end of input; expected '[', '{', or a literal");
}

// Callers keep templates by reference; one held past its store reads as gone.
TEST_F(ResourceStoreTest, AReferenceToATemplateReadsAsNullOnceItsStoreIsGone) {
    // The Ref does not keep the template alive: it follows the object and turns empty when the
    // store destroys it.
    engine::Ref<engine::Template> held = store->lookUpTemplate("Prefabs/Egg")->ref();
    EXPECT_EQ(held.get(), store->findTemplate("Prefabs/Egg"));
    store.reset();
    EXPECT_FALSE(held);
}

TEST_F(ResourceStoreTest, AStoreThatGoesStopsBeingCurrent) {
    ResourceStore::setCurrent(store.get());
    EXPECT_EQ(ResourceStore::current(), store.get());
    // Destroying the current store must also clear current(), which would otherwise point at a
    // dead object.
    store.reset();
    EXPECT_EQ(ResourceStore::current(), nullptr);
}

TEST_F(ResourceStoreTest, TemplatesMayNameThemselvesAndEachOther) {
    // Ping names Pong, while Pong names both Ping and itself. Loading must settle this cycle
    // without endless recursion and without making a second copy of either.
    write("Prefabs/Ping.json", R"({"components": [{"type": "FixtureLight", "spawn": {"asset": "Prefabs/Pong"}}]})");
    write("Prefabs/Pong.json", R"({"components": [{"type": "FixtureLight", "spawn": {"asset": "Prefabs/Ping"}},
                                                  {"type": "FixtureLight", "spawn": {"asset": "Prefabs/Pong"}}]})");
    ResourceStore::setCurrent(store.get());
    engine::LogCapture log;
    engine::Template* ping = store->findTemplate("Prefabs/Ping");
    ASSERT_NE(ping, nullptr);
    engine::Template* pong = ping->root().getComponent<testsupport::FixtureLight>()->spawn.get();
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->path(), "Prefabs/Pong");
    const auto lights = pong->root().components();
    // Asserted before indexing. The casts below are unchecked and rely on both components in
    // Pong.json being FixtureLight.
    ASSERT_EQ(lights.size(), 2u);
    // The same address as ping proves that the reference leads back to the template that started
    // the load, not to another one read from the same file.
    EXPECT_EQ(std::static_pointer_cast<testsupport::FixtureLight>(lights[0])->spawn.get(), ping);
    EXPECT_EQ(std::static_pointer_cast<testsupport::FixtureLight>(lights[1])->spawn.get(), pong);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    ResourceStore::setCurrent(nullptr);
}

} // namespace
