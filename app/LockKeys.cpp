#include "app/LockKeys.h"

#include <QGuiApplication>

#ifdef TESSEL_HAVE_X11
#include <X11/XKBlib.h>
#endif

LockKeys LockKeys::Read() {
    LockKeys keys;
#ifdef TESSEL_HAVE_X11
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return keys;
    // Indicators are looked up by name: their bit positions vary by keymap.
    const auto named = [display](const char* name) {
        const Atom atom = XInternAtom(display, name, True);
        Bool on = False;
        if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return State::Unknown;
        return on ? State::On : State::Off;
    };
    keys.capsLock = named("Caps Lock");
    keys.numLock = named("Num Lock");
    keys.scrollLock = named("Scroll Lock");
#endif
    return keys;
}

LockKeys::Pane LockKeys::PaneFor(State state, const QString& indicatorText) {
    return {state == State::Off ? QString() : indicatorText, state != State::Unknown};
}
