#include "app/LockKeys.h"

#include <QGuiApplication>

#ifdef TESSEL_HAVE_X11
#include <X11/XKBlib.h>
#endif

#ifdef TESSEL_HAVE_X11
namespace {

// The indicators' name atoms, asked for together in one round trip and kept
// once the server knows all three (names are never uninterned). A name the
// server does not know yet is asked for again on the next read.
const Atom* IndicatorAtoms(Display* display) {
    static Display* askedOf = nullptr;
    static Atom atoms[3] = {None, None, None};
    const bool known = askedOf == display && atoms[0] != None && atoms[1] != None &&
                       atoms[2] != None;
    if (!known) {
        char* names[3] = {const_cast<char*>("Caps Lock"), const_cast<char*>("Num Lock"),
                          const_cast<char*>("Scroll Lock")};
        // None for a name the server does not know (the status says only
        // whether every name was known).
        (void)XInternAtoms(display, names, 3, True, atoms);
        askedOf = display;
    }
    return atoms;
}

} // namespace
#endif

LockKeys LockKeys::Read() {
    LockKeys keys;
#ifdef TESSEL_HAVE_X11
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return keys;
    // Indicators are looked up by name: their bit positions vary by keymap.
    const Atom* atoms = IndicatorAtoms(display);
    const auto named = [display](Atom atom) {
        Bool on = False;
        if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return State::Unknown;
        return on ? State::On : State::Off;
    };
    keys.capsLock = named(atoms[0]);
    keys.numLock = named(atoms[1]);
    keys.scrollLock = named(atoms[2]);
#endif
    return keys;
}

LockKeys::Pane LockKeys::PaneFor(State state, const QString& indicatorText) {
    return {state == State::Off ? QString() : indicatorText, state != State::Unknown};
}
