/*
 * Measures the frame rate for the statistics line and saves screenshots. The existence of the
 * label is the on/off state of the statistics: frames add to the counters while it is there, and
 * the text is refreshed once half a second of virtual time has gathered. A screenshot draws the
 * scene afresh, reads the pixels back and puts the PNG in place by renaming a temporary file.
 */
#include "platform/core/Director.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/core/Label.h"
#include "platform/core/Log.h"
#include "platform/core/Renderer.h"
#include "platform/core/Texture.h"

namespace platform {

void Director::setDisplayStats(bool on) {
    if (!on) {
        statsLabel_.reset();
        return;
    }
    // Switching on twice keeps the measurement already under way.
    if (statsLabel_) return;
    statsLabel_ = Label::createWithSystemFont(resources_, "-- fps", "", 10);
    statsLabel_->setAnchorPoint({0, 0});
    statsLabel_->setTextColor({255, 255, 0, 255});
    statsSince_ = time_;
    statsWork_ = 0;
    statsFrames_ = 0;
}

void Director::updateStats(double workSeconds) {
    if (!statsLabel_) return;
    statsWork_ += workSeconds;
    ++statsFrames_;
    // The span is virtual time but the work is wall time. With 30 frames in 0.5 s and 0.12 s of
    // work, the line shows 60.0 fps and 4.00 ms; the draw count is the renderer's current one, not
    // an average.
    const double span = time_ - statsSince_;
    if (span < 0.5) return;  // a steady number is readable; one per frame is not
    char text[96];
    std::snprintf(text, sizeof text, "%.1f fps  %.2f ms  %d draws",
                  static_cast<double>(statsFrames_) / span,
                  1000.0 * statsWork_ / static_cast<double>(statsFrames_), renderer_->drawCalls());
    statsLabel_->setString(text);
    statsSince_ = time_;
    statsWork_ = 0;
    statsFrames_ = 0;
}

// --- output -------------------------------------------------------------------------------

bool Director::saveScreenshot(const std::string& path, std::string* error) {
    // Logs the reason before moving it into the caller's string, which may be null.
    auto fail = [error](std::string why) {
        logWarning("director", why);
        if (error) *error = std::move(why);
        return false;
    };
    Busy busy(*this);
    drawFrame();
    const int w = static_cast<int>(view_.frameSize().width);
    const int h = static_cast<int>(view_.frameSize().height);
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!shot) return fail(std::string("no memory for a screenshot: ") + SDL_GetError());
    // Read before presenting: after a present the back buffer's content is undefined.
    if (SDL_RenderReadPixels(sdlRenderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                             shot->pitch) != 0) {
        return fail(std::string("cannot read the frame: ") + SDL_GetError());
    }
    // Written beside the target so the rename stays within one folder; until it succeeds, an
    // earlier file at `path` is untouched.
    const std::string temp = path + ".tmp";
    if (IMG_SavePNG(shot.get(), temp.c_str()) != 0) {
        std::remove(temp.c_str());
        return fail("cannot write " + path + ": " + IMG_GetError());
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return fail("cannot write " + path + ": " + ec.message());
    }
    return true;
}

}  // namespace platform
