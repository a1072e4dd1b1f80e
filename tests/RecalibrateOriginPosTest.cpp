/*
 * Checks that a piece moved away from its starting local position and rotation is eased back only
 * while another object's body has a vertical speed strictly between -0.25 and 0.25. One frame runs
 * first so that the component records its origin, then the piece is displaced and a second of
 * frames passes.
 */
#include "playfield/RecalibrateOriginPos.h"
#include "PlayfieldFixture.h"

using testsupport::PlayfieldTest;

namespace {

// The object is knocked off its place; its body moves at a steady vertical speed.
struct SpeedCase {
    const char* name;
    float vy;
    bool recalibrates;
};

class RecalibrateOriginPosTest : public PlayfieldTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(RecalibrateOriginPosTest, PullsBackOnlyWhileTheVerticalSpeedIsInsideTheBand) {
    engine::SceneObject* holder = scene().createObject("Holder");
    holder->setPosition({1.0f, 1.0f});
    engine::SceneObject* piece = scene().createObject("Piece", holder);
    piece->setLocalPosition({0.5f, 0.25f, 0.0f});
    auto* recalibrate = piece->addComponent<RecalibrateOriginPos>();

    engine::SceneObject* mover = scene().createObject("Mover");
    auto* body = mover->addComponent<engine::Rigidbody>();
    // Without gravity or damping the body keeps the case's speed for the whole run.
    body->setGravityScale(0);
    body->setLinearDamping(0);
    body->setVelocity({0.0f, GetParam().vy});
    recalibrate->rb2D = body->ref<engine::Rigidbody>();
    // This frame has to come before the displacement: by its end originPos holds the starting
    // place that the later pull aims at.
    runFrames(1);
    ASSERT_EQ(recalibrate->originPos, engine::Vec3(0.5f, 0.25f, 0.0f));

    piece->setLocalPosition({2.0f, -1.0f, 0.0f});
    piece->setLocalRotation(35.0f);
    // Each frame starts a fresh pull from where the piece is, so it closes in
    // on its place rather than landing after exactly 0.2 s.
    runSeconds(1.0f);

    const engine::Vec3 at = piece->localPosition();
    if (GetParam().recalibrates) {
        EXPECT_NEAR(at.x, 0.5f, 1e-3f);
        EXPECT_NEAR(at.y, 0.25f, 1e-3f);
        EXPECT_NEAR(piece->localRotation(), 0.0f, 1e-2f);
    } else {
        // The position is compared exactly, because outside the band the component must not move
        // the piece at all, not even slightly.
        EXPECT_EQ(at, engine::Vec3(2.0f, -1.0f, 0.0f));
        EXPECT_FLOAT_EQ(piece->localRotation(), 35.0f);
    }
}

// 0.25 is exact in binary, so the two bound cases test the strict comparison itself with no
// rounding to blur it; 0.24 lies just inside.
INSTANTIATE_TEST_SUITE_P(Speeds, RecalibrateOriginPosTest,
                         ::testing::Values(SpeedCase{"still", 0.0f, true}, SpeedCase{"slowlyUp", 0.24f, true},
                                           SpeedCase{"slowlyDown", -0.24f, true},
                                           SpeedCase{"atTheUpperBound", 0.25f, false},
                                           SpeedCase{"atTheLowerBound", -0.25f, false},
                                           SpeedCase{"falling", -3.0f, false}, SpeedCase{"rising", 2.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
