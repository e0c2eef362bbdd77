#include "app/StartWarmUp.h"

#include <QBuffer>
#include <QByteArray>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>

namespace {

// Only the X11 platform's accessibility connects to the session bus.
bool PlatformAsksForSessionBus() {
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

// A reader given no format and nothing to read asks every image plugin
// whether it can, which loads them all.
void LoadImagePlugins() {
    QByteArray nothing;
    QBuffer device(&nothing);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    (void)reader.canRead();
}

} // namespace

StartWarmUp::StartWarmUp() {
    // The font database's functions are thread-safe.
    fonts = std::jthread([] { (void)QFontDatabase::families(); });
    const bool sessionBus = PlatformAsksForSessionBus();
    services = std::jthread([sessionBus] {
        // The bus first: the first window is shown before the menu bar is
        // made. Qt keeps the connection (or its failure) for the whole run.
        if (sessionBus)
            (void)QDBusConnection::sessionBus();
        LoadImagePlugins();
    });
}
