#pragma once

#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/render/SpriteAsset.h"
#include "screens/DeviceType.h"

// A review card that looks like a store review: every time its object is shown it
// names the device as the reviewer, dates the review today ("dd/MM/yy"), picks one
// of four reviews at random (or, one time in five, keeps what it showed last) and
// lights as many of its five stars as that review gives.
class ChangeText : public engine::Component {
public:
    // Star pictures; the one at index 1 is used for every star.
    std::vector<engine::SpriteAsset> starReview;
    // Layouts of the card; the one at index 1 is shown.
    std::vector<DeviceType> deviceType;
    // Index 0: tint of an unlit star; index 1: tint of a lit star.
    std::vector<engine::Color> colorStar;
    // Lit stars, 0 to 5, set by the review shown.
    int star = 0;
    // The layout in use.
    int type = 0;

    struct Review {
        const char* title;
        const char* body;
        int stars;
    };
    // Draws 1 to 4 pick these; a draw of 0 keeps the card as it is.
    static const std::vector<Review>& Reviews();

    // A date as the card writes it: two-digit day, month and year.
    static std::string FormatDate(int year, int month, int day);

    void onEnable() override;
};
