#include "services/AdsManager.h"

#include "platform/ComponentRegistry.h"

namespace {
const bool registered = engine::ComponentRegistry::define<AdsManager>("AdsManager");
}

// The advert flows come with the ads manager proper; until then no advert is shown
// and none is ever ready, so the help buttons stay hidden.
void AdsManager::ShowBanner() {}

void AdsManager::ShowInterstitial(bool /*isWin*/) {}

bool AdsManager::IsRewardedVideoReady() { return false; }
