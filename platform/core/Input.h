#pragma once

#include <functional>

#include "platform/core/Geometry.h"

namespace platform {

// Key codes handed to key listeners. The Android back key arrives as Escape or Backspace, so
// scenes treat both codes as "back".
enum KeyCode : int {
    kKeyNone = 0,
    kKeyEscape = 6,
    kKeyBackspace = 7,
    kKeyEnter = 35,
    kKeySpace = 59,
    kKeyLeftArrow = 26,
    kKeyRightArrow = 27,
    kKeyUpArrow = 28,
    kKeyDownArrow = 29,
    // Any other key: kKeyOtherBase + the desktop key symbol.
    kKeyOtherBase = 0x10000,
};

inline bool isBackKey(int code) {
    return code == kKeyEscape || code == kKeyBackspace;
}

// One finger (or the mouse with its left button held). Locations are in design points.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;
};

// A one-by-one touch listener. onBegan returning true claims the touch: the listener then
// receives its moves and its end. A swallowing listener that claims a touch hides it from
// every listener below it.
struct TouchListener {
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallowTouches = false;
};

// The listener of a control that handles its own touches: it swallows them and hands each
// phase to the owner's handlers, a cancel as an end with `cancelled` set.
template <class Owner>
TouchListener swallowingListener(Owner* owner, bool (Owner::*began)(const Touch&),
                                 void (Owner::*moved)(const Touch&),
                                 void (Owner::*ended)(const Touch&, bool)) {
    TouchListener listener;
    listener.onBegan = [owner, began](const Touch& t) { return (owner->*began)(t); };
    listener.onMoved = [owner, moved](const Touch& t) { (owner->*moved)(t); };
    listener.onEnded = [owner, ended](const Touch& t) { (owner->*ended)(t, false); };
    listener.onCancelled = [owner, ended](const Touch& t) { (owner->*ended)(t, true); };
    listener.swallowTouches = true;
    return listener;
}

struct KeyListener {
    std::function<void(int keyCode)> onPressed;
    std::function<void(int keyCode)> onReleased;
};

}  // namespace platform
