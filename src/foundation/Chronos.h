#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Quillmoss {

// Runs a callback after a delay of game time or real time, for callers that
// have no routine of their own at hand. A started wait cannot be cancelled.
class Chronos : public engine::Component {
public:
    static Chronos* instance();
    static void setInstance(Chronos* host);
    // True once the first callback of any wait of this run has been reached.
    static bool chronosInit();

    static void WaitOnSecond(std::function<void()> act, float delay);
    static void WaitOnRealtimeSecond(std::function<void()> act, float delay);
    static void CheckInit();
    void IsInitDone();

    void awake() override;

private:
    static void startWait(std::function<void()> act, float delay, bool realtime);
    static inline engine::Ref<Chronos> instance_;
    static inline std::uint64_t initRun_ = 0;
};

} // namespace Quillmoss
