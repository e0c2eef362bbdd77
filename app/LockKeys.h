#pragma once

#include <QString>

// The keyboard's lock keys as the windowing system reports them.
struct LockKeys {
    enum class State { Unknown, Off, On };

    // What the status-bar pane of one lock key shows.
    struct Pane {
        QString text;
        bool enabled = true;
    };

    State capsLock = State::Unknown;
    State numLock = State::Unknown;
    State scrollLock = State::Unknown;

    // Reads the keyboard indicators of the X11 display the application runs
    // on; every key is Unknown on other platforms (offscreen, Wayland).
    static LockKeys Read();

    // A pane shows its indicator text while its key is locked and is blank
    // while it is not; where the platform does not tell, the text stays,
    // greyed.
    static Pane PaneFor(State state, const QString& indicatorText);
};
