#pragma once

#include <memory>
#include <string>

#include "platform/sdk/Advert.h"

namespace engine {

// The ad network the game shows its banner, interstitial and rewarded adverts
// through. Adverts are made, loaded and shown through their handles (Advert); their
// handlers arrive on the network's callback thread.
//
// A shown interstitial or rewarded advert covers the whole screen and takes all
// input until it closes; the game draws it from screen() over everything else and
// blocks presses while takingInput() is true. The banner is a strip at the bottom
// of the screen, hidden until shown.
class AdNetwork {
public:
    // What is on screen now, for the overlay that draws the adverts.
    struct Screen {
        bool showing = false; // a full-screen advert is up
        Advert::Kind kind = Advert::Kind::Interstitial;
        std::string title;
        double secondsLeft = 0; // of its countdown; 0 once it has run out
        bool closable = false;  // the close button is live
        bool rewardEarned = false;

        bool bannerVisible = false;
        Advert::Position bannerPosition = Advert::Position::Bottom;
        std::string bannerText;
    };

    // The banner strip's height as a share of the screen height.
    static constexpr double kBannerHeight = 0.08;

    virtual ~AdNetwork() = default;

    virtual void initialize(const std::string& appId) = 0;
    // Whether the adverts play their own sound (the game reports itself muted).
    virtual void setAppMuted(bool muted) = 0;

    // A new advert for an ad unit, not yet loading. Safe from any thread.
    virtual std::shared_ptr<Advert> createAdvert(Advert::Kind kind, const std::string& unitId,
                                                 Advert::Callbacks callbacks) = 0;

    // True while a full-screen advert is up: no press may reach the game then.
    virtual bool takingInput() const = 0;
    virtual Screen screen() const = 0;

    // The close button of the advert that is up was pressed. False when nothing is
    // up or it is not closable yet.
    virtual bool pressClose() = 0;
    // The banner was pressed (it opens, and the player would leave the app).
    virtual bool pressBanner() = 0;

protected:
    friend class Advert;
    virtual void loadAdvert(const std::shared_ptr<Advert>& advert) = 0;
    virtual void showAdvert(const std::shared_ptr<Advert>& advert) = 0;
    virtual void hideAdvert(const std::shared_ptr<Advert>& advert) = 0;
    virtual void placeAdvert(const std::shared_ptr<Advert>& advert, Advert::Position position) = 0;
    virtual void destroyAdvert(const std::shared_ptr<Advert>& advert) = 0;
};

} // namespace engine
