#pragma once

#include <string>

#include "platform/core/Component.h"

// A link out of the game to a store page (the maker's other games). It opens when
// the button on its object is clicked, when its object's collider is tapped, or
// when OpenURL is called. The addresses are stored settings ("urlAndroid",
// "urlIOS"); without them the component's own values are used.
class OpenLink : public engine::Component {
public:
    static constexpr const char* kDefaultUrlAndroid = "https://store.sunnyside.example/apps/sunnyside-pancake-flip";
    static constexpr const char* kDefaultUrlIOS = "https://store.sunnyside.example/ios/sunnyside-pancake-flip";
    static constexpr const char* kUrlAndroidKey = "urlAndroid";
    static constexpr const char* kUrlIOSKey = "urlIOS";

    std::string urlAndroid = kDefaultUrlAndroid;
    std::string urlIOS = kDefaultUrlIOS;

    // Asks the system to open `urlAndroid`; only http and https addresses are
    // handed on. Nothing waits for, or checks, what the system does with it.
    void OpenURL();

    // Takes the stored addresses and binds the button of its object.
    void awake() override;
    void onTap() override;
};
