#ifdef TESSEL_BENCH_GUI

#include "bench/FirstFrame.h"

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QScreen>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace FirstFrame {

namespace {

constexpr qint64 kPatienceMs = 20000;

// Notes the first paint event that reaches the watched widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QObject* watched) : target(watched) { target->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == target && event->type() == QEvent::Paint)
            seen = true;
        return false;
    }

private:
    QObject* target;
};

} // namespace

int RunChild(std::string_view kind) {
    if (kind != "editor" && kind != "bare")
        return 1;
    int argc = 1;
    char name[] = "tessel_bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    std::unique_ptr<CEditorApp> editor;
    std::unique_ptr<QMainWindow> bare;
    QWidget* watched = nullptr;
    if (kind == "editor") {
        editor = std::make_unique<CEditorApp>();
        if (!editor->InitInstance() || editor->MainFrame() == nullptr)
            return 1;
        watched = &editor->MainFrame()->levelView;
    } else {
        bare = std::make_unique<QMainWindow>();
        watched = new QWidget;
        bare->setCentralWidget(watched);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            bare->resize(screen->availableSize() * 3 / 4);
        bare->show();
    }

    // The filter sees the event just before the widget paints; the paint and
    // its flush finish before processEvents returns.
    PaintWatch watch(watched);
    QElapsedTimer clock;
    clock.start();
    while (!watch.seen) {
        if (clock.elapsed() > kPatienceMs)
            return 1;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
    // The measurement ends here; tearing the windows down is not part of it.
    ::_exit(0);
}

} // namespace FirstFrame

#endif
