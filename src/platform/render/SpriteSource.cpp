#include "platform/render/SpriteSource.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/core/Log.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<SpriteSource>>& sources() {
    static std::map<std::string, std::shared_ptr<SpriteSource>> table;
    return table;
}

std::set<std::string>& failedFiles() {
    static std::set<std::string> failed;
    return failed;
}

bool hasSvgExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

SDL_Surface* toRgba(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The length written at `at` (just past the attribute's name) in whole pixels,
// when it reads `= "N"`, `='N'`, `"N.0"` or `"Npx"` with spaces anywhere
// between (zero for more than six digits); nothing when written otherwise.
std::optional<int> pixelLengthAt(std::string_view tag, std::size_t at) {
    auto skipSpaces = [&] {
        while (at < tag.size() && isSpace(tag[at])) ++at;
    };
    auto take = [&](char c) {
        if (at >= tag.size() || tag[at] != c) return false;
        ++at;
        return true;
    };
    auto takeQuote = [&] { return take('"') || take('\''); };
    skipSpaces();
    if (!take('=')) return std::nullopt;
    skipSpaces();
    if (!takeQuote()) return std::nullopt;
    skipSpaces();
    const std::size_t digits = at;
    while (at < tag.size() && isDigit(tag[at])) ++at;
    const std::size_t count = at - digits;
    if (count == 0) return std::nullopt;
    if (take('.'))
        while (take('0')) {
        }
    skipSpaces();
    if (take('p') && !take('x')) return std::nullopt;
    skipSpaces();
    if (!takeQuote()) return std::nullopt;
    if (count > 6) return 0;
    return std::stoi(std::string(tag.substr(digits, count)));
}

// One length attribute of the <svg> tag, in whole pixels: a plain or "px"
// number. Zero when the attribute is missing or written in any other way. The
// first occurrence of the name at the tag's start or after a space that reads
// as a length counts (a plain scan: this runs for every picture at start-up).
int svgPixelLength(const std::string& tag, const char* name) {
    const std::string_view key(name);
    for (std::size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
        if (at > 0 && !isSpace(tag[at - 1])) continue;
        if (const auto length = pixelLengthAt(tag, at + key.size())) return *length;
    }
    return 0;
}

// An SVG text rasterised by SDL_image at the picture's own size; null when it
// cannot be drawn.
[[gnu::noinline]] SDL_Surface* naturalSvgSurface(const std::string& text) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    return surface;
}

// The size the rasteriser works out for an SVG whose tag does not say it plainly;
// false (with SDL_image's error set) when it cannot draw the file.
[[gnu::noinline]] bool measureUnsizedSvg(const std::string& text, int& width, int& height) {
    SDL_Surface* natural = naturalSvgSurface(text);
    const bool drawable = natural && natural->w > 0 && natural->h > 0;
    if (drawable) {
        width = natural->w;
        height = natural->h;
    }
    if (natural) SDL_FreeSurface(natural);
    return drawable;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define SUNNYSIDE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUNNYSIDE_LEAK_CHECKED 1
#endif
#endif
#ifdef SUNNYSIDE_LEAK_CHECKED
// SDL_image 2.6.3 (Debian 12) keeps the 16-byte parsed picture it made when an SVG
// parses to a size of zero and then refuses it without freeing it. That happens
// only in measureUnsizedSvg, once per such file (a file that fails is not tried
// again), so the leak checker is told to pass over it there. A frame-pointer stack
// taken inside SDL names the caller of the function that called SDL_image, hence
// the two functions above.
extern "C" const char* __lsan_default_suppressions() { return "leak:measureUnsizedSvg\n"; }
#endif

bool SpriteSource::svgSizeFromTag(const std::string& svg, int& width, int& height) {
    std::size_t open = svg.find("<svg");
    while (open != std::string::npos && open + 4 < svg.size() &&
           !std::isspace(static_cast<unsigned char>(svg[open + 4])))
        open = svg.find("<svg", open + 4);
    if (open == std::string::npos) return false;
    const std::size_t end = svg.find('>', open);
    if (end == std::string::npos || svg.rfind("</svg>") == std::string::npos) return false;
    const std::string tag = svg.substr(open + 4, end - open - 4);
    const int w = svgPixelLength(tag, "width");
    const int h = svgPixelLength(tag, "height");
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

SpriteSource::~SpriteSource() {
    if (bitmap_) SDL_FreeSurface(bitmap_);
}

std::shared_ptr<SpriteSource> SpriteSource::load(const std::filesystem::path& file) {
    auto source = std::shared_ptr<SpriteSource>(new SpriteSource());
    source->file_ = file;
    if (hasSvgExtension(file)) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            Log::error("Sprite file cannot be read: " + file.string());
            return nullptr;
        }
        std::ostringstream whole;
        whole << in.rdbuf();
        source->svgText_ = withPercentGradients(std::move(whole).str());
        source->vector_ = true;
        // Most files say their size in pixels on the <svg> tag; those are
        // rasterised only when drawn. Any other way of giving the size is left
        // to the rasteriser to work out.
        if (svgSizeFromTag(source->svgText_, source->width_, source->height_)) return source;
        if (!measureUnsizedSvg(source->svgText_, source->width_, source->height_)) {
            Log::error("Sprite file is not a drawable SVG: " + file.string() + " (" + IMG_GetError() + ")");
            return nullptr;
        }
        return source;
    }
    SDL_Surface* image = toRgba(IMG_Load(file.string().c_str()));
    if (!image) {
        Log::error("Sprite file cannot be decoded: " + file.string() + " (" + IMG_GetError() + ")");
        return nullptr;
    }
    source->bitmap_ = image;
    source->width_ = image->w;
    source->height_ = image->h;
    return source;
}

std::string SpriteSource::withPercentGradients(const std::string& svg) {
    if (svg.find("Gradient") == std::string::npos) return svg;
    static const std::regex tag(R"(<(linear|radial)Gradient\b[^>]*>)");
    static const std::regex coordinate(R"re(\b(x1|y1|x2|y2|cx|cy|r|fx|fy)\s*=\s*"\s*([-+]?(?:\d+\.?\d*|\.\d+))\s*")re");
    std::string out;
    out.reserve(svg.size() + 64);
    auto last = svg.cbegin();
    for (std::sregex_iterator it(svg.begin(), svg.end(), tag), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        last = m[0].second;
        const std::string element = m.str(0);
        if (element.find("userSpaceOnUse") != std::string::npos) {
            out += element;
            continue;
        }
        std::string rewritten;
        auto from = element.cbegin();
        for (std::sregex_iterator a(element.begin(), element.end(), coordinate), aend; a != aend; ++a) {
            const std::smatch& attr = *a;
            rewritten.append(from, attr[0].first);
            from = attr[0].second;
            const double fraction = std::stod(attr.str(2));
            std::ostringstream value;
            value << attr.str(1) << "=\"" << fraction * 100.0 << "%\"";
            rewritten += value.str();
        }
        rewritten.append(from, element.cend());
        out += rewritten;
    }
    out.append(last, svg.cend());
    return out;
}

std::shared_ptr<const SpriteSource> SpriteSource::get(const std::filesystem::path& file) {
    const std::string key = file.string();
    auto& table = sources();
    if (auto it = table.find(key); it != table.end()) return it->second;
    if (failedFiles().count(key)) return nullptr;
    auto source = load(file);
    if (!source) {
        failedFiles().insert(key);
        return nullptr;
    }
    table.emplace(key, source);
    return source;
}

void SpriteSource::clearAll() {
    sources().clear();
    failedFiles().clear();
}

SDL_Surface* SpriteSource::rasterizeTurned(int w, int h, int clockwiseDegrees, bool flipX, bool flipY) const {
    if (!vector_ || undrawable_) return nullptr;
    w = std::max(1, w);
    h = std::max(1, h);
    // The drawing inside the file's own <svg> element, and the view box it is drawn in.
    const std::size_t open = svgText_.find("<svg");
    const std::size_t openEnd = open == std::string::npos ? open : svgText_.find('>', open);
    const std::size_t close = svgText_.rfind("</svg>");
    if (openEnd == std::string::npos || close == std::string::npos || close < openEnd) return nullptr;
    const std::string tag = svgText_.substr(open, openEnd - open);
    double vx = 0, vy = 0, vw = width_, vh = height_;
    static const std::regex viewBox(
        R"re(viewBox\s*=\s*"\s*([-+.\deE]+)[\s,]+([-+.\deE]+)[\s,]+([-+.\deE]+)[\s,]+([-+.\deE]+)\s*")re");
    std::smatch m;
    if (std::regex_search(tag, m, viewBox)) {
        vx = std::stod(m.str(1));
        vy = std::stod(m.str(2));
        vw = std::stod(m.str(3));
        vh = std::stod(m.str(4));
    }
    if (vw <= 0 || vh <= 0) return nullptr;
    const double a = clockwiseDegrees * 3.14159265358979323846 / 180.0;
    const double c = std::abs(std::cos(a)), sn = std::abs(std::sin(a));
    const int tw = std::max(1, static_cast<int>(std::ceil(w * c + h * sn - 1e-6)));
    const int th = std::max(1, static_cast<int>(std::ceil(w * sn + h * c - 1e-6)));
    std::ostringstream doc;
    doc << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" << tw
        << "\" height=\"" << th << "\" viewBox=\"0 0 " << tw << ' ' << th << "\"><g transform=\"translate(" << tw * 0.5
        << ' ' << th * 0.5 << ") rotate(" << clockwiseDegrees << ") scale(" << (flipX ? -1 : 1) << ' '
        << (flipY ? -1 : 1) << ") translate(" << -w * 0.5 << ' ' << -h * 0.5 << ") scale(" << w / vw << ' ' << h / vh
        << ") translate(" << -vx << ' ' << -vy << ")\">" << svgText_.substr(openEnd + 1, close - openEnd - 1)
        << "</g></svg>";
    const std::string text = doc.str();
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, tw, th);
    SDL_RWclose(rw);
    return drawn(surface);
}

SDL_Surface* SpriteSource::rasterize(int w, int h) const {
    if (!vector_) {
        return bitmap_ ? SDL_ConvertSurfaceFormat(bitmap_, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    }
    if (undrawable_) return nullptr;
    w = std::max(1, w);
    h = std::max(1, h);
    // The SVG loader keeps the picture's proportions inside the box it is given, so
    // a box of other proportions is rasterised at the larger scale and shrunk when drawn.
    const double scale = std::max(static_cast<double>(w) / width_, static_cast<double>(h) / height_);
    const int boxW = std::max(1, static_cast<int>(std::lround(width_ * scale)));
    const int boxH = std::max(1, static_cast<int>(std::lround(height_ * scale)));
    SDL_RWops* rw = SDL_RWFromConstMem(svgText_.data(), static_cast<int>(svgText_.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, boxW, boxH);
    SDL_RWclose(rw);
    return drawn(surface);
}

// A file whose size was read from its tag is first drawn here; one that cannot
// be drawn is reported once and not tried again.
SDL_Surface* SpriteSource::drawn(SDL_Surface* surface) const {
    if (surface) return toRgba(surface);
    if (!undrawable_) Log::error("Sprite file is not a drawable SVG: " + file_.string() + " (" + IMG_GetError() + ")");
    undrawable_ = true;
    return nullptr;
}

} // namespace engine
