#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/core/Random.h"
#include "platform/core/SystemTable.h"
#include "platform/sdk/AdMode.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/CallbackQueue.h"

namespace engine {

class Engine;

// The desktop's ad network: house adverts that the game draws itself.
//
// A load is answered `latency` seconds later (on the run's unscaled clock) with a
// fill drawn from the network's own random source, seeded from the run's seed, with
// the chance `fill`; offline every load fails with "Network error". A shown
// interstitial can be closed once its countdown has run out; a shown rewarded advert
// grants its reward when the countdown runs out and can be closed at any time, a
// close before that being a cancel. Headless runs close adverts by themselves, the
// way the mode's `reward` says. Every handler is called on the network's callback
// thread, released at the start of a frame (see CallbackQueue).
//
// Trace: kind "ad" with "event" (init, muted, load, fill, no_fill, load_failed,
// banner_show, banner_hide, banner_place, show, show_failed, show_refused, reward,
// close, click, destroy), "advert" (banner, interstitial, rewarded), "id" and "unit".
//
// Adds itself to the engine's systems and removes itself when it goes; it must go
// before the engine does.
class LocalAdNetwork : public AdNetwork, public EngineSystem {
public:
    static constexpr SystemSlot kSlot = SystemSlot::AdNetwork;

    LocalAdNetwork(Engine& engine, AdMode mode, std::uint64_t seed, bool offline = false);
    ~LocalAdNetwork() override;

    const AdMode& mode() const { return mode_; }

    void initialize(const std::string& appId) override;
    void setAppMuted(bool muted) override;
    std::shared_ptr<Advert> createAdvert(Advert::Kind kind, const std::string& unitId,
                                         Advert::Callbacks callbacks) override;
    bool takingInput() const override { return takingInput_.load(); }
    Screen screen() const override;
    bool pressClose() override;
    bool pressBanner() override;

    void beginFrame() override;

    // No handler is called after this returns; a handler that is running finishes first.
    void stop();

protected:
    void loadAdvert(const std::shared_ptr<Advert>& advert) override;
    void showAdvert(const std::shared_ptr<Advert>& advert) override;
    void hideAdvert(const std::shared_ptr<Advert>& advert) override;
    void placeAdvert(const std::shared_ptr<Advert>& advert, Advert::Position position) override;
    void destroyAdvert(const std::shared_ptr<Advert>& advert) override;

private:
    struct Record {
        std::weak_ptr<Advert> advert;
        bool loading = false;
        bool bannerShown = false;
        Advert::Position position = Advert::Position::Bottom;
    };
    struct Shown {
        std::shared_ptr<Advert> advert;
        Ticks shownAt = 0;
        Ticks endsAt = 0;
        bool rewardGiven = false;
    };
    // Calls one of the advert's handlers on the callback thread, `delay` from now.
    void deliver(const std::shared_ptr<Advert>& advert, Ticks delay, std::function<void(Advert&)> handler);
    void record(std::string_view event, const Advert& advert, nlohmann::json extra = nlohmann::json::object());
    void closeShownLocked();
    Record* recordOf(const Advert& advert);

    Engine& engine_;
    const AdMode mode_;
    const bool offline_;
    CallbackQueue queue_;
    std::atomic<bool> takingInput_{false};

    mutable std::mutex mutex_; // everything below
    Random random_;
    std::map<int, Record> adverts_;
    std::optional<Shown> shown_;
    int nextId_ = 1;
};

} // namespace engine
