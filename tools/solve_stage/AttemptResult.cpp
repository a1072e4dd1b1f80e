/*
 * Carries an attempt's outcome through JSON, so that a child process can hand it to its parent as
 * text. Both directions must agree on the key names and on the order inside the short arrays,
 * which have no names of their own. A missing key falls back to a default, while a value of the
 * wrong type throws.
 */
#include "AttemptResult.h"

namespace solver {

nlohmann::json AttemptResult::toJson() const {
    nlohmann::json path_ = nlohmann::json::array();
    // Each sample becomes a bare [t, x, y] triple, for example [1.5, 0.2, 3], which fromJson reads
    // back by position.
    for (const EggSample& s : path) path_.push_back({s.t, s.x, s.y});
    return {{"ran", ran},
            {"won", won},
            {"winTime", winTime},
            {"storedStage", storedStage},
            {"cracks", cracks},
            {"dropTime", dropTime},
            {"closest", closest},
            {"ending", ending},
            {"blackOut", blackOut},
            {"sticky", sticky},
            {"ledge", ledge},
            {"restOnLedge", restOnLedge},
            {"restAt", {restX, restY}},
            {"panAt", {panX, panY}},
            {"aim", {powerX, powerY, gravity}},
            {"solid", solid},
            {"path", path_}};
}

AttemptResult AttemptResult::fromJson(const nlohmann::json& j) {
    AttemptResult r;
    r.ran = j.value("ran", false);
    r.won = j.value("won", false);
    r.winTime = j.value("winTime", 0.0);
    r.storedStage = j.value("storedStage", 0);
    r.cracks = j.value("cracks", 0);
    r.dropTime = j.value("dropTime", -1.0);
    // The huge default means no distance was measured, so any real distance compares as closer.
    r.closest = j.value("closest", 1e9f);
    r.ending = j.value("ending", std::string());
    r.blackOut = j.value("blackOut", false);
    r.sticky = j.value("sticky", false);
    r.ledge = j.value("ledge", false);
    r.restOnLedge = j.value("restOnLedge", -1.0);
    // Without the key, the struct's own initial values stay in place; the same goes for "panAt"
    // and "aim".
    if (j.contains("restAt")) {
        r.restX = j["restAt"][0].get<float>();
        r.restY = j["restAt"][1].get<float>();
    }
    if (j.contains("panAt")) {
        r.panX = j["panAt"][0].get<float>();
        r.panY = j["panAt"][1].get<float>();
    }
    if (j.contains("aim")) {
        r.powerX = j["aim"][0].get<float>();
        r.powerY = j["aim"][1].get<float>();
        r.gravity = j["aim"][2].get<float>();
    }
    r.solid = j.value("solid", std::string());
    for (const auto& s : j.value("path", nlohmann::json::array()))
        r.path.push_back({s[0].get<double>(), s[1].get<float>(), s[2].get<float>()});
    return r;
}

} // namespace solver
