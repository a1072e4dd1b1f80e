// The effects the game shows by name: every one loads from the game's resource
// store and shows something when copied into the scene.

#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"
#include "platform/animation/Animation.h"
#include "platform/animation/ParticleRenderer.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/render/TextRenderer.h"

using namespace testsupport;
using engine::SceneObject;

namespace {

class ParticleEffectsTest : public EngineTest {};

TEST_F(ParticleEffectsTest, EveryNamedEffectLoadsAndShowsSomething) {
    engine::ResourceStore store(engine, SUNNYSIDE_BUILD_ASSETS);
    // Stays open over the whole loop, so a message logged while loading, playing or removing any
    // effect fails the test at the end.
    engine::LogCapture log;
    for (const char* name : {"Crack", "Release", "Confetti", "Firework_win", "ComboReset", "Splash1", "Splash2",
                             "Splash3", "Perfect", "Great", "Cool", "Stop"}) {
        engine::Template* t = store.findTemplate(std::string("Prefabs/Particles/") + name);
        // Stops the test here, as the template is used right after.
        ASSERT_NE(t, nullptr) << name;
        SceneObject* copy = t->instantiate();
        // Gives the emitters a few frames to put out particles before they are counted.
        runFrames(3);
        std::size_t particles = 0;
        for (auto* p : copy->getComponentsInChildren<engine::ParticleSystem>()) {
            particles += p->particleCount();
            EXPECT_NE(p->object().getComponent<engine::ParticleRenderer>(), nullptr)
                << name << ": " << p->object().name();
        }
        const auto texts = copy->getComponentsInChildren<engine::TextRenderer>();
        // An effect may consist of particles, of a word or of both, but a copy with neither would
        // show nothing.
        EXPECT_TRUE(particles > 0 || !texts.empty()) << name;
        // A word effect shows its own word.
        for (auto* t : texts) EXPECT_EQ(t->text, name);
        for (auto* a : copy->getComponentsInChildren<engine::Animation>()) EXPECT_TRUE(a->isPlaying()) << name;
        scene().destroy(copy);
        // Lets the removal finish, so each effect runs without the copy before it.
        runFrames(1);
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

} // namespace
