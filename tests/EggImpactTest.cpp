// The egg's knocks: how hard a touch must be to be heard or felt, and that the
// egg's own parts and a burst of contacts do not make a sound each.

#include <gtest/gtest.h>

#include "PlayfieldFixture.h"
#include "platform/physics/ContactEvent.h"
#include "playfield/EggImpact.h"

namespace {

class EggImpactTest : public testsupport::PlayfieldTest {
protected:
    EggImpact* impact = nullptr;

    void SetUp() override {
        PlayfieldTest::SetUp();
        impact = egg->addComponent<EggImpact>();
    }

    // A collision of the egg with `tag`, meeting it at `speed` along the normal and
    // sliding along it at `slide`.
    static engine::ContactEvent knock(const char* tag, float speed, float slide = 0) {
        engine::ContactEvent e;
        e.otherTag = tag;
        e.normal = {0, 1};
        e.relativeVelocity = {slide, -speed};
        return e;
    }
    int vibrations() const { return traceCount("vibrate", "ms", EggImpact::kHardHitMs); }
};

TEST_F(EggImpactTest, TheHarderTheKnockTheLouderAndOnlyHardOnesAreFelt) {
    struct Case {
        const char* name;
        float speed, slide;
        float volume; // 0: silent
        bool felt;
    };
    const Case cases[] = {
        {"a touch", 1.0f, 0, 0.0f, false},
        {"rolling fast along a plank", 0.5f, 9.0f, 0.0f, false},
        {"the softest knock heard", 1.5f, 0, EggImpact::kQuietest, false},
        {"a fall onto a plank", 7.0f, 0, 0.2f + 0.8f * (5.5f / 8.5f), true},
        {"beyond full volume", 25.0f, 0, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(impact->VolumeFor(c.speed), c.volume, 1e-5f);
        const int before = vibrations();
        runSeconds(0.2f); // past the pacing of the case before
        impact->onCollisionEnter(knock("Untagged", c.speed, c.slide));
        EXPECT_EQ(vibrations() - before, c.felt ? 1 : 0);
    }
}

TEST_F(EggImpactTest, TheEggsOwnPartsAndABurstOfContactsKnockOnce) {
    impact->onCollisionEnter(knock("Player", 20.0f));
    EXPECT_EQ(vibrations(), 0) << "its parts touching each other";
    for (int i = 0; i < 4; ++i) impact->onCollisionEnter(knock("Untagged", 20.0f));
    EXPECT_EQ(vibrations(), 1) << "four parts striking the same plank in one step";
    runSeconds(0.2f);
    impact->onCollisionEnter(knock("Untagged", 20.0f));
    EXPECT_EQ(vibrations(), 2);
}

} // namespace
