#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// The platform's game service: the local user's sign-in and achievements.
// Every callback runs on the main thread.
class GameService {
public:
    struct Achievement {
        std::string id;
        double percentCompleted = 0;
        bool completed = false;
        bool operator==(const Achievement&) const = default;
    };

    virtual ~GameService() = default;
    virtual bool localUserAuthenticated() const = 0;
    virtual void authenticate(std::function<void(bool success)> done) = 0;
    virtual void loadAchievements(std::function<void(const std::vector<Achievement>&)> done) = 0;
    virtual void reportProgress(const std::string& achievementId, double percent,
                                std::function<void(bool success)> done) = 0;
};

} // namespace engine
