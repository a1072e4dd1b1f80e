#pragma once

#include <memory>
#include <string>

#include "platform/video/VideoFrame.h"

namespace engine {

// Plays a video from a web address, over and over, without sound; the picture to
// show now is frame(), which the drawing code uploads into a texture (VideoTexture).
// Main thread only. A frame handed out stays valid as long as it is held.
class VideoPlayer {
public:
    enum class State { Idle, Opening, Playing, Failed };

    virtual ~VideoPlayer() = default;
    // Starts playing `url` from its beginning (an http or https address); whatever
    // played before stops. A video that cannot be opened ends in Failed, with one
    // log line.
    virtual void play(const std::string& url) = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
    virtual const std::string& url() const = 0;
    // The picture for the present moment; null before the first one is decoded.
    virtual std::shared_ptr<const VideoFrame> frame() const = 0;
};

} // namespace engine
