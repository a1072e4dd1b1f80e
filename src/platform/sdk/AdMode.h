#pragma once

#include <string>
#include <string_view>

namespace engine {

// How the local advert network behaves, as given with --ads: a comma-separated
// list of key=value items, any of them left out keeps its default.
//
//   fill=P        chance that a load is filled, 0 to 1 (default 1)
//   latency=S     seconds from a load request to its answer, 0 to 600 (default 1)
//   countdown=S   seconds a shown advert counts down before it can be closed
//                 (interstitial) or grants its reward (rewarded), over 0 up to 600
//                 (default 5)
//   reward=watch|close|fail
//                 how a shown rewarded advert ends (default watch): watched to the
//                 end (reward, then close), closed early (at half its countdown,
//                 no reward) or failing to show. In windowed runs the player's own
//                 close button decides between watch and close; fail holds there too.
//
// Example: --ads "fill=0.8,latency=1.5,reward=close". Spaces around items are
// ignored; a key given twice keeps its last value; an empty text is all defaults.
class AdMode {
public:
    enum class RewardEnd { Watch, Close, Fail };

    double fill = 1.0;
    double latency = 1.0;
    double countdown = 5.0;
    RewardEnd reward = RewardEnd::Watch;

    // False with a one-line reason (naming --ads, the item and the fault) when the
    // text is not a valid mode; `out` is left unchanged then.
    static bool parse(std::string_view text, AdMode& out, std::string& error);

    static const char* rewardEndName(RewardEnd end);
};

} // namespace engine
