// Named effects: the queue that starts one request a frame, creation a physics
// step later and removal after the lifetime on game time.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "resources/ParticleManager.h"

using namespace testsupport;
using engine::SceneObject;
using engine::Vec3;

namespace {

namespace fs = std::filesystem;

// Works on a small resource folder of its own, so the tests depend on the manager's timing and
// placement and not on the game's real effects.
class ParticleManagerTest : public EngineTest {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/sunnyside-effects-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The templates differ in name alone. Their position and rotation are not zero, so a test
        // can tell whether an effect kept its placement or had it replaced.
        for (const char* name : {"Crack", "Confetti", "Firework_win"}) {
            const fs::path file = folder / "Prefabs/Particles" / (std::string(name) + ".json");
            fs::create_directories(file.parent_path());
            std::ofstream(file)
                << R"({"position": [5, 5, 5], "rotation": 30, "components": [{"type": "ParticleSystem", "burst": 4}],
                                      "children": [{"name": "Part", "position": [0, 1]}]})";
        }
        store = std::make_unique<engine::ResourceStore>(engine, folder);
        // The store is made current before the manager is fetched, so the effects come from this
        // folder.
        engine::ResourceStore::setCurrent(store.get());
        manager = ParticleManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    // Taken down in order of use: the engine with its objects first, then the store they were
    // loaded from, then the files.
    void TearDown() override {
        engine.shutdown();
        store.reset();
        fs::remove_all(folder);
    }

    // The effect copies at the top of the scene with this name.
    std::vector<SceneObject*> copies(const std::string& name) {
        std::vector<SceneObject*> out;
        for (const auto& root : scene().roots()) {
            // Looks at the top level only, so an effect placed under a parent is not found here,
            // nor is one already marked as destroyed.
            if (root->name() == name && !root->isDestroyed()) out.push_back(root.get());
        }
        return out;
    }

    fs::path folder;
    std::unique_ptr<engine::ResourceStore> store;
    ParticleManager* manager = nullptr;
};

TEST_F(ParticleManagerTest, RequestsOfOneFrameStartOnConsecutiveFramesInRequestOrder) {
    runFrames(1);
    manager->InstantiateVfx("Firework_win", engine::Vec2{1, 0}, 2);
    manager->InstantiateVfx("Crack", engine::Vec2{2, 0}, 2);
    manager->InstantiateVfx("Confetti", engine::Vec2{3, 0}, 2);
    EXPECT_EQ(manager->pendingCount(), 3u);

    std::vector<std::pair<std::string, std::uint64_t>> created;
    std::vector<std::uint64_t> steps;
    for (int i = 0; i < 6; ++i) {
        const std::uint64_t stepsBefore = engine.time().physicsStepCount();
        runFrames(1);
        for (const char* name : {"Firework_win", "Crack", "Confetti"}) {
            // An effect lives for two seconds and is still there in the following frames, so only
            // its first appearance is noted.
            if (!copies(name).empty() &&
                std::none_of(created.begin(), created.end(), [&](auto& c) { return c.first == name; })) {
                created.emplace_back(name, frame());
                steps.push_back(stepsBefore);
            }
        }
    }
    // Read before the size check below, so the empty case needs its own answer.
    const std::uint64_t first = created.empty() ? 0 : created[0].second;
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[0].first, "Firework_win");
    // With the first effect made in frame 3, the second belongs to frame 4 and the third to frame
    // 5.
    EXPECT_EQ(created[1], std::make_pair(std::string("Crack"), first + 1));
    EXPECT_EQ(created[2], std::make_pair(std::string("Confetti"), first + 2));
    // Started in the frame after the request, made in the next frame's physics step.
    EXPECT_EQ(first, 3u);
}

TEST_F(ParticleManagerTest, AWorldEffectSitsAtItsPointAndGoesAfterItsLifetimeOfGameTime) {
    manager->InstantiateVfx("Crack", engine::Vec2{2, 3}, 0.75f);
    // One frame starts the request and the next one makes the copy.
    runFrames(2);
    std::vector<SceneObject*> made = copies("Crack");
    ASSERT_EQ(made.size(), 1u);
    // A Ref turns false once the object is gone, where the plain pointer would be left dangling.
    engine::Ref<SceneObject> crack = made[0]->ref();
    // The requested point and no rotation replace the template's own (5, 5, 5) and 30 degrees.
    EXPECT_EQ(crack->position(), Vec3(2, 3, 0));
    EXPECT_EQ(crack->rotation(), 0.0f);
    EXPECT_GT(crack->getComponent<engine::ParticleSystem>()->particleCount(), 0u);

    // Time stands still on the pause screen: the effect outlives its nominal life.
    engine.time().setTimeScale(0);
    // Well beyond 0.75 s if the lifetime were counted in frames or real time.
    runFrames(60);
    EXPECT_TRUE(crack);
    engine.time().setTimeScale(1);
    // At 30 frames a second, 22 frames make 0.733 s, just short of the lifetime; the next one
    // brings 0.767 s and ends it.
    runFrames(22);
    EXPECT_TRUE(crack);
    runFrames(1); // 0.75 s of game time after it was made
    EXPECT_FALSE(crack);
}

TEST_F(ParticleManagerTest, AMissingEffectShowsNothingAndLaterRequestsGoOn) {
    engine::LogCapture log;
    manager->InstantiateVfx("Splash9", engine::Vec2{0, 0}, 1);
    manager->InstantiateVfx("Crack", engine::Vec2{0, 0}, 1);
    // The first effect has no file in the folder. The second starts in the second frame at the
    // latest and is made in the third, so four are enough.
    runFrames(4);
    EXPECT_TRUE(log.contains("Effect \"Splash9\" not shown: no template at Prefabs/Particles/Splash9"));
    EXPECT_TRUE(copies("Splash9").empty());
    EXPECT_EQ(copies("Crack").size(), 1u);
}

TEST_F(ParticleManagerTest, AParentedEffectKeepsItsLocalPlacementMovesWithItsParentAndGoes) {
    SceneObject* canvas = scene().createObject("Canvas");
    canvas->setPosition({10, 0, 0});
    manager->InstantiateVfx("Confetti", canvas, 1);
    runFrames(2);
    ASSERT_EQ(canvas->childCount(), 1u);
    engine::Ref<SceneObject> effect = canvas->child(0)->ref();
    // Under a parent the template's placement counts as local, unlike for an effect at a world
    // point.
    EXPECT_EQ(effect->localPosition(), Vec3(5, 5, 5));
    EXPECT_EQ(effect->localRotation(), 30.0f);
    canvas->setPosition({20, 0, 0});
    // The parent's 20 plus the local 5; before the move it stood at 15.
    EXPECT_EQ(effect->position().x, 25.0f);
    runFrames(30);
    EXPECT_FALSE(effect);
}

} // namespace
