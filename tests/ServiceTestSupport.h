#pragma once

// Stand-ins and test media shared by the tests of the outside services.

#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "platform/sdk/UrlOpener.h"

namespace testsupport {

// Writes down every address it is asked to open.
class RecordingOpener : public engine::UrlOpener {
public:
    std::vector<std::string> opened;
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

// One second of a plain blue picture, 160 x 120 at 25 frames a second, made with
// the ffmpeg program; empty when ffmpeg is not installed.
inline std::string blueVideo() {
    static const std::string bytes = [] {
        TempFolder tmp;
        const std::string out = tmp.file("blue.ts");
        auto r = runProcess({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                             "color=c=0x3366CC:s=160x120:r=25", "-t", "1", "-c:v", "mpeg1video", "-q:v", "2", "-f",
                             "mpegts", "-y", out});
        return r.exitCode == 0 ? readFile(out) : std::string();
    }();
    return bytes;
}

} // namespace testsupport
