#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

namespace engine {

// `sunnyside --dump-template PATH`: reads one object template from a resource
// store and prints its tree in the template format, every registered field of
// every component included, so a content author sees what the game will copy.
class TemplateDump {
public:
    // Exit status: 0 when the template loaded and was printed to `out`; 1 when it
    // is missing or broken (the store's report, or a line of its own, goes to `err`).
    static int run(const std::filesystem::path& assets, std::string_view path, std::ostream& out, std::ostream& err);
};

} // namespace engine
