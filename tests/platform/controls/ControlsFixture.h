/*
 * Builds a director with a hidden window for each test and offers helpers for touching, passing
 * time and reading pixels. Touch helpers turn design points into frame points and act as one
 * finger, id 0, so a down needs its up before the next press. pixelAt draws afresh before it
 * reads, so changes show without stepping time.
 */
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Director.h"
#include "platform/core/Layers.h"
#include "platform/core/Renderer.h"
#include "platform/core/Scene.h"

namespace platform::test {

// A 320 x 480 scene on SDL's dummy video driver, driven by touches given in design points
// and by stepped virtual time.
class ControlsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The final 0 keeps a video driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        DirectorOptions options;
        options.frameWidth = 320;
        options.frameHeight = 480;
        options.hiddenWindow = true;
        std::string error;
        director = Director::create(options, &error);
        // A fatal failure here also keeps the test body from running, so tests can use director
        // unchecked.
        ASSERT_TRUE(director) << error;
        director->setDesignResolution({320, 480}, ResolutionPolicy::NoBorder);
        auto s = Scene::create();
        // Taken before ownership moves to the director; the pointer does not keep the scene alive.
        scene = s.get();
        director->runWithScene(std::move(s));
        frame();
    }

    void frame(float dt = 1.0f / 60) { director->stepFrame(dt); }
    void settle(double seconds = 2.0) { director->advance(seconds); }

    Vec2 toFrame(Vec2 design) const { return director->view().designToFrame(design); }
    void down(Vec2 p) { director->touchBegan(0, toFrame(p)); }
    void move(Vec2 p) { director->touchMoved(0, toFrame(p)); }
    void up(Vec2 p) { director->touchEnded(0, toFrame(p)); }
    void tap(Vec2 p) {
        down(p);
        up(p);
    }
    // A finger drag in `steps` moves, one frame apart, then lifted.
    void drag(Vec2 from, Vec2 to, int steps = 10, bool lift = true) {
        down(from);
        for (int i = 1; i <= steps; ++i) {
            frame();
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            // At the last step t is 1, so the finger reaches `to` before it is lifted. With 10
            // steps over 100 points each move covers 10.
            move(from + (to - from) * t);
        }
        // Without the lift the finger stays down, and the test must call up() itself.
        if (lift) up(to);
    }

    // The colour drawn at a design point (y up).
    SDL_Color pixelAt(Vec2 design) {
        director->drawFrame();
        const Vec2 p = toFrame(design);
        const SDL_Rect rect{static_cast<int>(p.x), static_cast<int>(p.y), 1, 1};
        Uint32 value = 0;
        SDL_RenderReadPixels(director->renderer().sdl(), &rect, SDL_PIXELFORMAT_ARGB8888, &value,
                             4);
        // ARGB8888 keeps alpha in the top byte: 0xFF0000C8 unpacks to red 0, green 0, blue 200,
        // alpha 255.
        return SDL_Color{static_cast<Uint8>(value >> 16), static_cast<Uint8>(value >> 8),
                         static_cast<Uint8>(value), static_cast<Uint8>(value >> 24)};
    }

    static std::unique_ptr<LayerColor> box(Color4B color, Size size) {
        return LayerColor::create(color, size);
    }

    std::unique_ptr<Director> director;
    Scene* scene = nullptr;
};

// Alpha is left out of the comparison.
inline bool sameRgb(SDL_Color c, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return c.r == r && c.g == g && c.b == b;
}

}  // namespace platform::test
