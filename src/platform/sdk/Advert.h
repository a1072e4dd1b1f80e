#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class AdNetwork;

// One advert of the ad network: a banner, an interstitial or a rewarded advert for
// one ad unit, with the handlers the game registered when it made it.
//
// The handlers are called on the network's callback thread, never on the game's
// main thread, and may call back into the network (a closed interstitial requests
// the next one). All operations are safe to call from any thread. The handle stays
// valid after the network is gone; its operations then do nothing.
class Advert : public std::enable_shared_from_this<Advert> {
public:
    enum class Kind { Banner, Interstitial, Rewarded };
    enum class Position { Top, Bottom };

    struct Callbacks {
        std::function<void()> onLoaded;
        std::function<void(const std::string& message)> onFailedToLoad;
        std::function<void()> onOpening;
        std::function<void()> onClosed;
        std::function<void()> onLeavingApplication;
        std::function<void()> onEarnedReward;                           // rewarded only
        std::function<void(const std::string& message)> onFailedToShow; // interstitial and rewarded
    };

    Advert(AdNetwork& network, int id, Kind kind, std::string unitId, Callbacks callbacks);
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    int id() const { return id_; }
    Kind kind() const { return kind_; }
    const std::string& unitId() const { return unitId_; }
    const Callbacks& callbacks() const { return callbacks_; }

    // Starts loading; the answer (loaded or failed to load) arrives later. A load
    // while one is under way is ignored.
    void load();
    // Filled and not yet shown (an interstitial or rewarded advert shows once).
    bool isLoaded() const { return loaded_.load(); }
    // A banner becomes visible (once loaded); a full-screen advert goes up.
    void show();
    // Banners only: hidden until shown again.
    void hide();
    // Banners only: where the strip sits on the screen.
    void setPosition(Position position);
    // The advert stops: it is hidden, and no further handler of it is called.
    void destroy();
    bool destroyed() const { return destroyed_.load(); }

    static const char* kindName(Kind kind);

    // For the network that made it.
    void setLoaded(bool loaded) { loaded_.store(loaded); }
    void detachFromNetwork();

private:
    template <class F>
    void withNetwork(F&& f);

    const int id_;
    const Kind kind_;
    const std::string unitId_;
    const Callbacks callbacks_;
    std::atomic<bool> loaded_{false};
    std::atomic<bool> destroyed_{false};
    std::mutex linkMutex_;
    AdNetwork* network_;
};

} // namespace engine
