#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace sunnyside_fuzz {

// The entry points the fuzz targets drive, one per kind of outside input. Each takes
// the raw bytes, feeds them to the game's own readers and checks what must hold whatever
// the bytes are; a broken promise aborts, which the fuzzer reports. The same functions
// replay the kept inputs in the ordinary test build.
class FuzzEntries {
public:
    // The resource store the template loader resolves asset references in.
    static void setAssets(const std::filesystem::path& root);

    // A template file: objects, or a TemplateError naming the place; nothing else.
    static int templateLoader(const std::uint8_t* data, std::size_t size);
    // A --input script: events in time order within the clock, or one short printable error line.
    static int inputScript(const std::uint8_t* data, std::size_t size);
    // A stored settings value: the first byte picks the reader (reminder list, reminder
    // channels, cross-promotion list, double, collections), the rest is the stored text.
    static int storedValue(const std::uint8_t* data, std::size_t size);
    // A cross-promotion server's answer body, as the game wraps and reads it.
    static int crossPromotionBody(const std::uint8_t* data, std::size_t size);
};

} // namespace sunnyside_fuzz
