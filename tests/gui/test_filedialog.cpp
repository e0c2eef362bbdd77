// The real file dialog lists a folder without opening what it holds, so
// that a FIFO without a writer or a file under /proc cannot stall it.

#include "services/CFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto kFrozen = std::chrono::seconds(60);

// Ends the test program with a message when the dialog has not returned in
// time: a dialog stuck in a read never gives the test a chance to fail.
class Watchdog {
public:
    explicit Watchdog(QString what)
        : thread([this, what = std::move(what)] {
              std::unique_lock lock(mutex);
              if (!done.wait_for(lock, kFrozen, [this] { return finished; }))
                  qFatal("the file dialog froze while listing %s", qPrintable(what));
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

// The names of the entries of folder that were opened while the watch was
// on; folders themselves are not counted.
class OpenWatch {
public:
    explicit OpenWatch(const QString& folder)
        : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch(inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_OPEN)) {}
    ~OpenWatch() { ::close(fd); }
    bool isWatching() const { return fd >= 0 && watch >= 0; }

    QStringList Opened() const {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names.append(QString::fromLocal8Bit(event->name));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd;
    int watch;
};

// Shows the real open dialog at folder, runs whileShown on it, then cancels it.
void RunDialog(const QString& folder, const std::function<void(QFileDialog&)>& whileShown) {
    CFileDialog dialog(true, QStringLiteral("gvl"), QDir(folder).filePath(QStringLiteral("x.gvl")),
                       CFileDialog::FileMustExist | CFileDialog::NoChangeDir |
                           CFileDialog::HideReadOnly,
                       QString::fromLatin1(CFileDialog::kLevelFilter));
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(shown);
        whileShown(*shown);
        shown->reject();
    });
    QVERIFY(!dialog.DoModal());
}

// Waits until the dialog lists folder with every named entry, its type
// column filled in: the point where the model has asked for each entry's
// icon and type.
bool WaitForListing(QFileDialog& dialog, const QString& folder, const QStringList& names) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return false;
    return QTest::qWaitFor(
        [&] {
            for (const QString& name : names) {
                const QModelIndex entry = model->index(QDir(folder).filePath(name), 2);
                if (!entry.isValid() || model->data(entry).toString().isEmpty())
                    return false;
            }
            return true;
        },
        int(std::chrono::milliseconds(kFrozen).count()) / 2);
}

} // namespace

class TestFileDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The dialog keeps its history and last folder in Qt's settings; the
        // tests keep theirs apart from the user's.
        QStandardPaths::setTestModeEnabled(true);
    }

    // A folder of a level, a file without an extension and a FIFO without a
    // writer: listed, typed and shown without one of them being opened.
    void listingOpensNoEntry() {
        QTemporaryDir folder;
        const QString path = folder.path();
        const QStringList names{QStringLiteral("level.gvl"), QStringLiteral("notes"),
                                QStringLiteral("pipe")};
        for (const QString& name : names.mid(0, 2)) {
            QFile file(QDir(path).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("GVL and some bytes to guess a type from\n");
        }
        QCOMPARE(::mkfifo(QFile::encodeName(QDir(path).filePath(QStringLiteral("pipe"))), 0600),
                 0);
        OpenWatch watch(path);
        QVERIFY(watch.isWatching());
        Watchdog watchdog(path);

        bool listed = false;
        RunDialog(path, [&](QFileDialog& dialog) {
            listed = WaitForListing(dialog, path, names);
            QTest::qWait(50); // late updates of the model, if any
        });
        QVERIFY(listed);
        const QStringList opened = watch.Opened();
        QVERIFY2(opened.isEmpty(), qPrintable(QStringLiteral("opened: ") + opened.join(u", ")));
    }

    // Typing /proc into the name field goes there and lists it; the dialog
    // still answers (a read of /proc/kmsg would wait for the next kernel
    // message).
    void typingProcListsItPromptly() {
        QTemporaryDir start;
        Watchdog watchdog(QStringLiteral("/proc"));
        bool listed = false;
        RunDialog(start.path(), [&](QFileDialog& dialog) {
            QLineEdit* name = dialog.findChild<QLineEdit*>();
            QVERIFY(name);
            name->setText(QStringLiteral("/proc"));
            QTest::keyClick(name, Qt::Key_Return);
            listed = WaitForListing(dialog, QStringLiteral("/proc"),
                                    {QStringLiteral("kmsg"), QStringLiteral("cpuinfo")});
            QCOMPARE(QDir(dialog.directory()).absolutePath(), QStringLiteral("/proc"));
        });
        QVERIFY(listed);
    }
};

QTEST_MAIN(TestFileDialog)
#include "test_filedialog.moc"
