#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a logout, a shutdown) reach the user-interface thread
// as a signal of this object: the handler only writes the signal's number
// into a socket pair, whose other end a notifier watches. One instance at a
// time; the handlers go back to the default when it is destroyed.
class CTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit CTerminationSignals(QObject* parent = nullptr);
    ~CTerminationSignals() override;

    // False when the socket pair or the handlers could not be set up; the
    // signals then end the process as they would have.
    bool Installed() const { return notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void OnReadable();

    QSocketNotifier* notifier = nullptr;
};
