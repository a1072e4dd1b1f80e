/*
 * Redraws a review card on every enable. One layout is switched on and the others off, then its
 * stars, reviewer name, date, title and body are written, each skipped when its reference is
 * empty. The review comes from a fixed table through a random draw, and the star count is kept in
 * the component so that a draw choosing no review can repaint the last one. The layout's index
 * must exist in the list, or the work stops after an error is logged.
 */
#include "screens/ChangeText.h"

#include <cstdio>

#include "foundation/QAV.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/sdk/DeviceInfo.h"
#include "platform/sdk/LocalClock.h"

namespace {

const bool registered = engine::ComponentRegistry::define<ChangeText>("ChangeText")
                            .field("starReview", &ChangeText::starReview)
                            .field("deviceType", &ChangeText::deviceType)
                            .field("colorStar", &ChangeText::colorStar)
                            .field("star", &ChangeText::star);
// `type` is not a template field: the card sets it on every enable (and "type"
// names the component's class in a template entry).

constexpr int kLayoutShown = 1;
constexpr int kStarPicture = 1;
constexpr int kUnlitTint = 0;
constexpr int kLitTint = 1;
constexpr std::size_t kStars = 5;

} // namespace

const std::vector<ChangeText::Review>& ChangeText::Reviews() {
    static const std::vector<Review> reviews = {
        {"Egg on ice cream??", "why would you pun an egg on an ice cream??", 1},
        {"kitty cat", "I give you 5 stars for the cute cat", 5},
        {"no light, no cook", "cooking egg on a blackout isn't a great idea", 4},
        {"Hilarious",
         "who in the right mind thought that tossing egg everywhere is a great game idea. I've been proven wrong XD",
         5},
    };
    return reviews;
}

std::string ChangeText::FormatDate(int year, int month, int day) {
    // The second remainder keeps negative years in 0 to 99: -1 gives -1, then 99, while 2024 gives
    // 24.
    const int yy = ((year % 100) + 100) % 100;
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", day % 100, month % 100, yy);
    return text;
}

void ChangeText::onEnable() {
    const engine::LocalClock::DateTime today = engine::LocalClock::now();
    type = kLayoutShown;

    // Every root is switched off first, so a missing layout leaves none showing instead of a stale
    // one.
    for (DeviceType& layout : deviceType) {
        if (engine::SceneObject* root = layout.parent.get()) root->setActive(false);
    }
    if (deviceType.size() <= static_cast<std::size_t>(type)) {
        QAV::LogError("Review card \"" + object().name() + "\" has no layout " + std::to_string(type));
        return;
    }
    DeviceType& layout = deviceType[static_cast<std::size_t>(type)];
    if (engine::SceneObject* root = layout.parent.get()) root->setActive(true);

    // Lights the first `lit` stars and dims the rest, left to right.
    auto paintStars = [&](int lit) {
        for (std::size_t i = 0; i < layout.starSprite.size() && i < kStars; ++i) {
            engine::ScreenImage* picture = layout.starSprite[i].get();
            if (!picture) continue;
            if (starReview.size() > kStarPicture) picture->sprite = starReview[kStarPicture];
            const int tint = static_cast<int>(i) < lit ? kLitTint : kUnlitTint;
            if (colorStar.size() > static_cast<std::size_t>(tint))
                picture->color = colorStar[static_cast<std::size_t>(tint)];
        }
    };
    paintStars(0);

    if (engine::ScreenText* name = layout.nameText.get()) name->text = engine::DeviceInfo::deviceName();
    if (engine::ScreenText* date = layout.dateText.get()) date->text = FormatDate(today.year, today.month, today.day);

    // The upper bound is excluded: four reviews give range(0, 5), so draws run 0 to 4, and draw 3
    // reads index 2.
    const int draw = engine().random().range(0, static_cast<int>(Reviews().size()) + 1);
    if (draw > 0) {
        const Review& review = Reviews()[static_cast<std::size_t>(draw - 1)];
        if (engine::ScreenText* title = layout.titleText.get()) title->text = review.title;
        if (engine::ScreenText* body = layout.descText.get()) body->text = review.body;
        star = review.stars;
    }
    // With star at 4, indexes 0 to 3 get the lit tint and index 4 the unlit one; a draw of 0
    // reuses the earlier count.
    paintStars(star);
}
