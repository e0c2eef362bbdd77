// The lock-key panes' source under a real X server: the three indicators
// are known by name, and Caps Lock and Num Lock follow the keyboard's
// locked modifiers, reading after reading (the indicators' names are asked
// for once and kept).

#include "app/LockKeys.h"

#include <QGuiApplication>
#include <QTest>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

Display* X11Display() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Locks or unlocks the given real modifiers, as the lock keys do; the
// server has updated its indicators when the call returns.
void LockModifiers(Display* display, unsigned int mask, bool locked) {
    XkbLockModifiers(display, XkbUseCoreKbd, mask, locked ? mask : 0);
    XSync(display, False);
}

} // namespace

class TestXvfbLockKeys : public QObject {
    Q_OBJECT
private slots:
    void indicatorsFollowTheLockedModifiers() {
        Display* display = X11Display();
        if (!display)
            QSKIP("needs the xcb platform on an X server");
        const unsigned int numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
        QVERIFY(numLock != 0);
        LockModifiers(display, LockMask | numLock, false);

        const LockKeys start = LockKeys::Read();
        QCOMPARE(start.capsLock, LockKeys::State::Off);
        QCOMPARE(start.numLock, LockKeys::State::Off);
        QCOMPARE(start.scrollLock, LockKeys::State::Off);

        for (int round = 0; round < 2; ++round) {
            LockModifiers(display, LockMask, true);
            LockKeys keys = LockKeys::Read();
            QCOMPARE(keys.capsLock, LockKeys::State::On);
            QCOMPARE(keys.numLock, LockKeys::State::Off);

            LockModifiers(display, numLock, true);
            keys = LockKeys::Read();
            QCOMPARE(keys.capsLock, LockKeys::State::On);
            QCOMPARE(keys.numLock, LockKeys::State::On);

            LockModifiers(display, LockMask | numLock, false);
            keys = LockKeys::Read();
            QCOMPARE(keys.capsLock, LockKeys::State::Off);
            QCOMPARE(keys.numLock, LockKeys::State::Off);
            QCOMPARE(keys.scrollLock, LockKeys::State::Off);
        }
    }
};

QTEST_MAIN(TestXvfbLockKeys)
#include "test_xvfb_lockkeys.moc"
