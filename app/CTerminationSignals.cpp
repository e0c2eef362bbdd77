/*
 * Carries a signal from its handler to the Qt event loop: the handler writes a byte into one
 * socket, and the notifier on the other has OnReadable emit terminationRequested.
 */
#include "app/CTerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// At file scope because a signal handler gets no object. The handler writes to 0, the notifier
// reads from 1, and -1 means no instance is active.
int sockets[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP};

void Handle(int signalNumber) {
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const char byte = static_cast<char>(signalNumber);
    // Nothing else is safe here; a full pipe drops the byte, and one is
    // enough.
    [[maybe_unused]] const ssize_t written = ::write(sockets[0], &byte, 1);
    errno = saved;
}

} // namespace

CTerminationSignals::CTerminationSignals(QObject* parent) : QObject(parent) {
    // A second instance stops here with no notifier, so its destructor leaves the first one's
    // sockets alone.
    if (sockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return;
    ::fcntl(sockets[0], F_SETFL, O_NONBLOCK);
    ::fcntl(sockets[1], F_SETFL, O_NONBLOCK);
    notifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &CTerminationSignals::OnReadable);
    struct sigaction action {};
    action.sa_handler = Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Handlers come last, when the sockets they write to are ready.
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

CTerminationSignals::~CTerminationSignals() {
    if (!notifier)
        return;
    // Handlers go before the sockets, so none writes to a closed descriptor.
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
    delete notifier;
    ::close(sockets[0]);
    ::close(sockets[1]);
    sockets[0] = sockets[1] = -1;
}

void CTerminationSignals::OnReadable() {
    char byte = 0;
    int last = 0;
    // Reads until the non-blocking socket is empty: SIGHUP (1) then SIGTERM (15) waiting together
    // give one emission, with 15.
    while (::read(sockets[1], &byte, 1) == 1)
        last = static_cast<unsigned char>(byte);
    if (last)
        emit terminationRequested(last);
}
