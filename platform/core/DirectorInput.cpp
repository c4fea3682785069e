/*
 * Turns SDL events into touches and key presses and hands them to the event dispatcher. Mouse
 * positions are first scaled from window units to frame pixels, then the touch methods map them to
 * design coordinates. The Director remembers where each touch began and was last seen, so moves
 * and ends count only after a matching begin. Delivery runs inside a Busy scope, which keeps nodes
 * removed by a handler alive until the event is over.
 */
#include "platform/core/Director.h"

#include <SDL.h>

#include "platform/core/Scene.h"

namespace platform {

namespace {

int keyCodeFor(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_ESCAPE:
            return kKeyEscape;
        case SDLK_AC_BACK:
            return kKeyEscape;
        case SDLK_BACKSPACE:
            return kKeyBackspace;
        case SDLK_RETURN:
            return kKeyEnter;
        case SDLK_SPACE:
            return kKeySpace;
        case SDLK_LEFT:
            return kKeyLeftArrow;
        case SDLK_RIGHT:
            return kKeyRightArrow;
        case SDLK_UP:
            return kKeyUpArrow;
        case SDLK_DOWN:
            return kKeyDownArrow;
        default:
            // The mask keeps the offset from kKeyOtherBase within 0 to 65535, so 'a' (97) becomes
            // kKeyOtherBase + 97.
            return kKeyOtherBase + static_cast<int>(sym & 0xffff);
    }
}

}  // namespace

// --- input --------------------------------------------------------------------------------

void Director::handleEvent(const SDL_Event& event) {
    float sx = 1, sy = 1;
    {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_.get(), &ww, &wh);
        // SDL reports the mouse in window units, while the frame may have more pixels: a 640 wide
        // frame in a 320 wide window gives sx = 2, so x = 100 becomes 200. A zero window size
        // leaves the factor at 1 and avoids dividing by zero.
        if (ww > 0 && wh > 0) {
            sx = view_.frameSize().width / static_cast<float>(ww);
            sy = view_.frameSize().height / static_cast<float>(wh);
        }
    }
    switch (event.type) {
        case SDL_QUIT:
            end();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                touchBegan(0, {static_cast<float>(event.button.x) * sx,
                               static_cast<float>(event.button.y) * sy});
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK) {
                touchMoved(0, {static_cast<float>(event.motion.x) * sx,
                               static_cast<float>(event.motion.y) * sy});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                touchEnded(0, {static_cast<float>(event.button.x) * sx,
                               static_cast<float>(event.button.y) * sy});
            }
            break;
        case SDL_KEYDOWN:
            // Auto-repeat is dropped, so a held key gives one press and one release.
            if (!event.key.repeat) keyPressed(keyCodeFor(event.key.keysym.sym));
            break;
        case SDL_KEYUP:
            keyReleased(keyCodeFor(event.key.keysym.sym));
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) syncFrameSize();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (onBackground_) onBackground_();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (onForeground_) onForeground_();
            break;
        default:
            break;
    }
}

void Director::touchBegan(int id, Vec2 framePixel) {
    if (!running_) return;
    Busy busy(*this);
    const Vec2 p = toDesign(framePixel);
    // Both records are written before the handlers run, and their presence is what lets later
    // moves and the end through.
    touchStarts_[id] = p;
    touchLast_[id] = p;
    dispatcher_.touchBegan(*running_, Touch{id, p, p, p});
}

void Director::touchMoved(int id, Vec2 framePixel) {
    const auto start = touchStarts_.find(id);
    if (start == touchStarts_.end()) return;
    Busy busy(*this);
    const Vec2 p = toDesign(framePixel);
    // Carries the current, previous and starting points. Began at x = 10, moved to 15 and then to
    // 22, the second move reports 22, 15 and 10.
    const Touch touch{id, p, touchLast_[id], start->second};
    touchLast_[id] = p;
    dispatcher_.touchMoved(touch);
}

void Director::touchEnded(int id, Vec2 framePixel) {
    const auto start = touchStarts_.find(id);
    if (start == touchStarts_.end()) return;
    Busy busy(*this);
    const Vec2 p = toDesign(framePixel);
    const Touch touch{id, p, touchLast_[id], start->second};
    // Erased only after the touch has copied its points, because this invalidates `start`, and
    // before delivery, so a handler may begin a touch with the same id.
    touchStarts_.erase(id);
    touchLast_.erase(id);
    dispatcher_.touchEnded(touch);
}

void Director::keyPressed(int keyCode) {
    if (!running_) return;
    Busy busy(*this);
    dispatcher_.keyPressed(*running_, keyCode);
}

void Director::keyReleased(int keyCode) {
    if (!running_) return;
    Busy busy(*this);
    dispatcher_.keyReleased(*running_, keyCode);
}

}  // namespace platform
