#pragma once

// The keyboard's lock keys as the windowing system reports them.
struct LockKeys {
    enum class State { Unknown, Off, On };

    State capsLock = State::Unknown;
    State numLock = State::Unknown;
    State scrollLock = State::Unknown;

    // Reads the keyboard indicators of the X11 display the application runs
    // on; every key is Unknown on other platforms (offscreen, Wayland).
    static LockKeys Read();
};
