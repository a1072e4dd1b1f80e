/*
 * Passes the operations of an advert handle on to its network for as long as the link lasts and
 * the advert is not destroyed.
 */
#include "platform/sdk/Advert.h"

#include "platform/sdk/AdNetwork.h"

namespace engine {

Advert::Advert(AdNetwork& network, int id, Kind kind, std::string unitId, Callbacks callbacks)
    : id_(id), kind_(kind), unitId_(std::move(unitId)), callbacks_(std::move(callbacks)), network_(&network) {}

const char* Advert::kindName(Kind kind) {
    switch (kind) {
        case Kind::Banner: return "banner";
        case Kind::Interstitial: return "interstitial";
        case Kind::Rewarded: return "rewarded";
    }
    return "banner";
}

// The lock is held during the call, so detachFromNetwork waits until the network is done. The
// mutex is not recursive: the network must not call these operations of the same advert from
// inside f.
template <class F>
void Advert::withNetwork(F&& f) {
    std::lock_guard lock(linkMutex_);
    if (network_ && !destroyed_.load()) f(*network_);
}

void Advert::load() {
    withNetwork([this](AdNetwork& n) { n.loadAdvert(shared_from_this()); });
}

void Advert::show() {
    withNetwork([this](AdNetwork& n) { n.showAdvert(shared_from_this()); });
}

void Advert::hide() {
    withNetwork([this](AdNetwork& n) { n.hideAdvert(shared_from_this()); });
}

void Advert::setPosition(Position position) {
    withNetwork([this, position](AdNetwork& n) { n.placeAdvert(shared_from_this(), position); });
}

void Advert::destroy() {
    // The network is told first, since withNetwork skips an advert already marked destroyed.
    withNetwork([this](AdNetwork& n) { n.destroyAdvert(shared_from_this()); });
    destroyed_.store(true);
    loaded_.store(false);
}

void Advert::detachFromNetwork() {
    std::lock_guard lock(linkMutex_);
    network_ = nullptr;
}

} // namespace engine
