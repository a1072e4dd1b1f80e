/*
 * Simulates an advert network whose loads, countdowns, rewards and closes follow a frame-driven
 * clock. Calls from the game change state under one mutex and post the resulting callbacks to a
 * queue, and beginFrame advances the shown advert and then releases what is due. At most one
 * full-screen advert is up at a time, held in shown_, while banners are flags on their records. An
 * interstitial or rewarded advert has to be loaded before it is shown, and each show uses that
 * load up.
 */
#include "platform/sdk/LocalAdNetwork.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// Keeps the advert draws apart from the game's own draws made with the same seed.
constexpr std::uint64_t kSeedSalt = 0xad5eed0f11ull;

const char* titleOf(Advert::Kind kind) {
    return kind == Advert::Kind::Rewarded ? "Watch to the end for your reward" : "A word from Sunnyside";
}

} // namespace

// Joining the engine comes last, when the members are ready for beginFrame.
LocalAdNetwork::LocalAdNetwork(Engine& engine, AdMode mode, std::uint64_t seed, bool offline)
    : engine_(engine), mode_(mode), offline_(offline), queue_("advert callback"), random_(seed ^ kSeedSalt) {
    engine_.join(kSlot, *this);
}

// Callbacks are stopped before leaving, so no handler runs while the members are being destroyed.
LocalAdNetwork::~LocalAdNetwork() {
    stop();
    engine_.leave(*this);
}

void LocalAdNetwork::stop() {
    // Stopping the queue waits for a running handler, and the load handler takes mutex_, so this
    // must happen before the lock below or the two could deadlock.
    queue_.stop();
    std::vector<std::shared_ptr<Advert>> live;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, r] : adverts_)
            if (auto a = r.advert.lock()) live.push_back(std::move(a));
        adverts_.clear();
        shown_.reset();
        takingInput_.store(false);
    }
    // The adverts are detached after the mutex is released; the shared pointers in live keep them
    // alive until then.
    for (auto& a : live) a->detachFromNetwork();
}

// Takes no lock, because it is called both with mutex_ held and, from the load handler, without
// it.
void LocalAdNetwork::record(std::string_view event, const Advert& advert, nlohmann::json extra) {
    extra["event"] = event;
    extra["advert"] = Advert::kindName(advert.kind());
    extra["id"] = advert.id();
    extra["unit"] = advert.unitId();
    engine_.record("ad", extra);
}

// The queued call owns a reference, so the advert outlives the wait even if the game drops it.
// Destruction is tested when the call runs, not when it is posted, so an advert destroyed in
// between gets no callback.
void LocalAdNetwork::deliver(const std::shared_ptr<Advert>& advert, Ticks delay, std::function<void(Advert&)> handler) {
    queue_.post(delay, CallbackQueue::Thread::Worker, [advert, handler = std::move(handler)] {
        if (!advert->destroyed()) handler(*advert);
    });
}

// Call with mutex_ held, and drop the pointer before unlocking, since createAdvert and
// destroyAdvert erase records. Null means the advert was destroyed or the network stopped.
LocalAdNetwork::Record* LocalAdNetwork::recordOf(const Advert& advert) {
    auto it = adverts_.find(advert.id());
    return it == adverts_.end() ? nullptr : &it->second;
}

void LocalAdNetwork::initialize(const std::string& appId) {
    engine_.record("ad", {{"event", "init"}, {"app_id", appId}});
}

void LocalAdNetwork::setAppMuted(bool muted) { engine_.record("ad", {{"event", "muted"}, {"muted", muted}}); }

std::shared_ptr<Advert> LocalAdNetwork::createAdvert(Advert::Kind kind, const std::string& unitId,
                                                     Advert::Callbacks callbacks) {
    std::lock_guard lock(mutex_);
    // Records hold weak pointers, so adverts dropped without a destroy leave dead entries, which
    // are swept here.
    std::erase_if(adverts_, [](const auto& entry) { return entry.second.advert.expired(); });
    auto advert = std::make_shared<Advert>(*this, nextId_++, kind, unitId, std::move(callbacks));
    adverts_[advert->id()].advert = advert;
    return advert;
}

void LocalAdNetwork::loadAdvert(const std::shared_ptr<Advert>& advert) {
    std::lock_guard lock(mutex_);
    Record* r = recordOf(*advert);
    // A second load during a pending one is ignored and gets no answer of its own.
    if (!r || r->loading) return;
    r->loading = true;
    advert->setLoaded(false);
    // The draw is made at request time, so results follow the order of the load calls and not the
    // timing of the callback thread. Offline, no random value is consumed.
    const bool filled = !offline_ && random_.value() < mode_.fill;
    record("load", *advert);
    deliver(advert, secondsToTicks(mode_.latency), [this, filled](Advert& a) {
        {
            std::lock_guard inner(mutex_);
            // The record is looked up again because it may have been erased during the latency.
            if (Record* rec = recordOf(a)) rec->loading = false;
            a.setLoaded(filled);
        }
        // The game's callbacks run after the inner lock has ended, since a handler that loads or
        // shows an advert again needs the same mutex.
        if (filled) {
            record("fill", a);
            if (a.callbacks().onLoaded) a.callbacks().onLoaded();
        } else {
            const std::string message = offline_ ? "Network error" : "No fill";
            record(offline_ ? "load_failed" : "no_fill", a, {{"message", message}});
            if (a.callbacks().onFailedToLoad) a.callbacks().onFailedToLoad(message);
        }
    });
}

void LocalAdNetwork::showAdvert(const std::shared_ptr<Advert>& advert) {
    std::lock_guard lock(mutex_);
    Record* r = recordOf(*advert);
    if (!r) return;
    if (advert->kind() == Advert::Kind::Banner) {
        // A banner may be shown before it is loaded: the flag stays set and screen() reports the
        // banner once a load fills.
        r->bannerShown = true;
        record("banner_show", *advert);
        return;
    }
    auto refuse = [&](std::string_view event, const std::string& message) {
        record(event, *advert, {{"message", message}});
        // The message is captured by copy because the handler runs after this function has
        // returned.
        deliver(advert, 0, [message](Advert& a) {
            if (a.callbacks().onFailedToShow) a.callbacks().onFailedToShow(message);
        });
    };
    if (!advert->isLoaded()) return refuse("show_refused", "The advert is not loaded");
    // The two refusals up to here leave the loaded flag alone, so the advert can be shown later;
    // the simulated failure below comes after the flag is cleared and needs a new load.
    if (shown_) return refuse("show_refused", "Another advert is showing");
    advert->setLoaded(false); // a full-screen advert shows once
    if (advert->kind() == Advert::Kind::Rewarded && mode_.reward == AdMode::RewardEnd::Fail) {
        return refuse("show_failed", "The advert failed to show");
    }
    const Ticks now = queue_.now();
    // shown_ holds a strong reference, so the advert stays alive while on screen. takingInput_
    // changes together with shown_ throughout, which lets takingInput() answer without the mutex.
    shown_ = Shown{advert, now, now + secondsToTicks(mode_.countdown), false};
    takingInput_.store(true);
    record("show", *advert, {{"countdown", mode_.countdown}});
    deliver(advert, 0, [](Advert& a) {
        if (a.callbacks().onOpening) a.callbacks().onOpening();
    });
}

void LocalAdNetwork::hideAdvert(const std::shared_ptr<Advert>& advert) {
    std::lock_guard lock(mutex_);
    Record* r = recordOf(*advert);
    if (!r || advert->kind() != Advert::Kind::Banner) return;
    r->bannerShown = false;
    record("banner_hide", *advert);
}

void LocalAdNetwork::placeAdvert(const std::shared_ptr<Advert>& advert, Advert::Position position) {
    std::lock_guard lock(mutex_);
    Record* r = recordOf(*advert);
    if (!r || advert->kind() != Advert::Kind::Banner) return;
    r->position = position;
    record("banner_place", *advert, {{"position", position == Advert::Position::Top ? "top" : "bottom"}});
}

void LocalAdNetwork::destroyAdvert(const std::shared_ptr<Advert>& advert) {
    std::lock_guard lock(mutex_);
    // Destroying the shown advert takes it down without a "close" line or an onClosed call.
    if (shown_ && shown_->advert == advert) {
        shown_.reset();
        takingInput_.store(false);
    }
    if (adverts_.erase(advert->id())) record("destroy", *advert);
}

// Needs mutex_ held and shown_ set. The advert is copied out first because the reset drops the
// reference held by shown_.
void LocalAdNetwork::closeShownLocked() {
    const std::shared_ptr<Advert> advert = shown_->advert;
    nlohmann::json extra = nlohmann::json::object();
    if (advert->kind() == Advert::Kind::Rewarded) extra["rewarded"] = shown_->rewardGiven;
    shown_.reset();
    takingInput_.store(false);
    record("close", *advert, extra);
    deliver(advert, 0, [](Advert& a) {
        if (a.callbacks().onClosed) a.callbacks().onClosed();
    });
}

void LocalAdNetwork::beginFrame() {
    const Ticks now = engine_.time().realTicks();
    {
        std::lock_guard lock(mutex_);
        if (shown_) {
            const bool rewarded = shown_->advert->kind() == Advert::Kind::Rewarded;
            // The reward is granted once, and before any close in the same frame, so
            // onEarnedReward is queued ahead of onClosed.
            if (rewarded && !shown_->rewardGiven && now >= shown_->endsAt) {
                shown_->rewardGiven = true;
                record("reward", *shown_->advert);
                deliver(shown_->advert, 0, [](Advert& a) {
                    if (a.callbacks().onEarnedReward) a.callbacks().onEarnedReward();
                });
            }
            if (engine_.headless()) {
                Ticks closeAt = shown_->endsAt;
                // A cancelled rewarded advert closes halfway: shown at 10 s with a 6 s countdown
                // it would end at 16 s, so it closes at 13 s.
                if (rewarded && mode_.reward == AdMode::RewardEnd::Close)
                    closeAt = shown_->shownAt + (shown_->endsAt - shown_->shownAt) / 2;
                if (now >= closeAt) closeShownLocked();
            }
        }
    }
    // Released outside the lock, because the load handler takes mutex_ itself.
    queue_.release(now, engine_.headless());
}

AdNetwork::Screen LocalAdNetwork::screen() const {
    const Ticks now = queue_.now();
    std::lock_guard lock(mutex_);
    Screen s;
    if (shown_) {
        s.showing = true;
        s.kind = shown_->advert->kind();
        s.title = titleOf(s.kind);
        s.secondsLeft = ticksToSeconds(std::max<Ticks>(shown_->endsAt - now, 0));
        // This must match the test in pressClose, or the drawn button would disagree with what a
        // press does.
        s.closable = s.kind == Advert::Kind::Rewarded || now >= shown_->endsAt;
        s.rewardEarned = shown_->rewardGiven;
    }
    // Ids grow and the map is ordered by id, so with several visible banners the newest overwrites
    // the rest.
    for (const auto& [id, r] : adverts_) {
        auto a = r.advert.lock();
        if (a && a->kind() == Advert::Kind::Banner && r.bannerShown && a->isLoaded()) {
            s.bannerVisible = true;
            s.bannerPosition = r.position;
            s.bannerText = "Sunnyside house advert";
        }
    }
    return s;
}

bool LocalAdNetwork::pressClose() {
    const Ticks now = queue_.now();
    std::lock_guard lock(mutex_);
    if (!shown_) return false;
    if (shown_->advert->kind() != Advert::Kind::Rewarded && now < shown_->endsAt) return false;
    closeShownLocked();
    return true;
}

bool LocalAdNetwork::pressBanner() {
    std::lock_guard lock(mutex_);
    if (shown_) return false;
    // Walks from the newest id down, so the press reaches the same banner that screen() reports.
    for (auto it = adverts_.rbegin(); it != adverts_.rend(); ++it) {
        auto a = it->second.advert.lock();
        if (!a || a->kind() != Advert::Kind::Banner || !it->second.bannerShown || !a->isLoaded()) continue;
        record("click", *a);
        // Both callbacks go in one delivery, which keeps onOpening ahead of onLeavingApplication.
        deliver(a, 0, [](Advert& ad) {
            if (ad.callbacks().onOpening) ad.callbacks().onOpening();
            if (ad.callbacks().onLeavingApplication) ad.callbacks().onLeavingApplication();
        });
        return true;
    }
    return false;
}

} // namespace engine
