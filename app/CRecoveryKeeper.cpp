/*
 * The document's signals drive the copies: an edit starts a timer whose timeout hands a snapshot
 * to the writer, while a save or a replaced level stops the timer and has the copy removed. The
 * writer is created only when a copy is first needed, and a failure to keep copies is reported
 * once in the status bar. KeepLastCopy does the same work without waiting for the timer.
 * OfferAtStart deals with copies left by earlier runs, and each ends up adopted, discarded, let go
 * or set aside.
 */
#include "app/CRecoveryKeeper.h"

#include "app/CMainFrame.h"
#include "level/Windows1252.h"
#include "services/CMessageBox.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStatusBar>

#include <cstring>

namespace {

QString FromNativePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString OfferText(const RecoveryCopy& copy) {
    const QString when =
        QLocale().toString(QDateTime::fromSecsSinceEpoch(copy.writtenAt), QLocale::LongFormat);
    const QString which =
        copy.levelPath.empty()
            ? QStringLiteral("a level that was never saved (\"%1\")")
                  .arg(QString::fromStdString(Windows1252::ToUtf8(copy.level.title)))
            : QStringLiteral("\"%1\" (%2)")
                  .arg(QFileInfo(FromNativePath(copy.levelPath)).fileName(),
                       FromNativePath(copy.levelPath));
    // Both values go into one arg() call, which fills them in a single pass, so a "%2" inside a
    // file name stays as it is.
    return QStringLiteral("Tessel ended without saving changes to %1. A copy of the level with "
                          "those changes was kept on %2.\n\nRecover opens it, Discard deletes it, "
                          "and Later keeps it for the next start.")
        .arg(which, when);
}

} // namespace

CRecoveryKeeper::CRecoveryKeeper(CMainFrame& mainFrame, RecoveryStore recoveryStore)
    : QObject(&mainFrame), frame(mainFrame), view(mainFrame.levelView),
      store(std::move(recoveryStore)) {
    delay.setSingleShot(true);
    delay.setInterval(kDelayMs);
    connect(&delay, &QTimer::timeout, this, &CRecoveryKeeper::WriteCopy);
    const LevelDocument& document = view.Document();
    connect(&document, &LevelDocument::cellsChanged, this, &CRecoveryKeeper::OnEdited);
    connect(&document, &LevelDocument::textsChanged, this, &CRecoveryKeeper::OnEdited);
    connect(&document, &LevelDocument::levelReplaced, this, &CRecoveryKeeper::OnNothingToKeep);
    connect(&document, &LevelDocument::modifiedChanged, this, [this](bool modified) {
        if (!modified)
            OnNothingToKeep();
    });
}

CRecoveryKeeper::~CRecoveryKeeper() = default; // the writer removes a copy not kept

bool CRecoveryKeeper::HasUnsavedChanges() const {
    return view.Document().IsOpen() && view.Document().IsModified();
}

std::shared_ptr<const RecoveryWriter::Snapshot> CRecoveryKeeper::Snapshot() const {
    // The one copy of the level made on this thread, into the memory of the
    // copy written last where it can.
    std::shared_ptr<RecoveryWriter::Snapshot> snapshot = writer ? writer->TakeSpare() : nullptr;
    RecoveryWriter::Snapshot::Refill(snapshot, view.Document().Level(), view.Document().FilePath());
    return snapshot;
}

bool CRecoveryKeeper::EnsureWriter() {
    if (!writer) {
        // Starting is tried once, when the writer is created. After a failure the writer stays,
        // and later calls only ask whether it started.
        writer = std::make_unique<RecoveryWriter>(store);
        if (!writer->Start())
            ReportOnce(writer->StartError());
    }
    return writer->Started();
}

void CRecoveryKeeper::OnEdited() {
    // A running timer is not restarted, so steady editing cannot put the copy off: edits at 0, 1
    // and 1.9 s give one copy at 2 s.
    if (HasUnsavedChanges() && !delay.isActive())
        delay.start();
}

void CRecoveryKeeper::OnNothingToKeep() {
    if (installing)
        return;
    delay.stop();
    if (writer)
        writer->Remove();
}

void CRecoveryKeeper::WriteCopy() {
    // The order matters: no writer is created while there is nothing unsaved.
    if (!HasUnsavedChanges() || !EnsureWriter())
        return;
    CheckFailure();
    writer->Write(Snapshot());
    // The write runs on the writer's thread, so its outcome is looked for 1000 ms later. A failure
    // that comes later still is found by the check before the next write.
    QTimer::singleShot(kDelayMs / 2, this, &CRecoveryKeeper::CheckFailure);
}

bool CRecoveryKeeper::KeepLastCopy() {
    delay.stop();
    // Nothing unsaved counts as success; false means that changes exist and could not be written.
    if (!HasUnsavedChanges())
        return true;
    if (!EnsureWriter() || !writer->WriteNow(Snapshot()))
        return false;
    // Keep comes only after a successful write; without it the copy goes when the writer is
    // destroyed.
    writer->Keep();
    return true;
}

void CRecoveryKeeper::CheckFailure() {
    if (writer)
        if (const int error = writer->TakeWriteFailure())
            ReportOnce(error);
}

void CRecoveryKeeper::ReportOnce(int error) {
    if (reported)
        return;
    reported = true;
    const QString folder = FromNativePath(store.Folder());
    frame.statusBar()->showMessage(
        QStringLiteral("Recovery copies cannot be kept in %1 (%2); editing goes on without them")
            .arg(folder.isEmpty() ? QStringLiteral("a state folder") : folder,
                 QString::fromLocal8Bit(std::strerror(error))));
}

bool CRecoveryKeeper::OfferAtStart() {
    std::vector<RecoveryStore::Orphan> orphans = store.FindOrphans();
    bool recovered = false;
    bool offered = false;
    // With a damaged copy followed by two readable ones, the first is reported, the second offered
    // and the third let go for a later start. A damaged copy does not use up the offer.
    for (RecoveryStore::Orphan& orphan : orphans) {
        if (!orphan.copy) {
            // An empty result means the copy was not moved, and the message then names its
            // original path.
            const std::string aside = store.KeepAside(orphan);
            CMessageBox::ShowText(
                QStringLiteral("A recovery copy could not be read: %1. It was kept aside as %2.")
                    .arg(QString::fromStdString(orphan.failure),
                         FromNativePath(aside.empty() ? store.CopyPath(orphan.name) : aside)),
                MessageButtons::Ok, &frame);
            continue;
        }
        if (offered) {
            RecoveryStore::LetGo(orphan); // one per start
            continue;
        }
        offered = true;
        switch (CMessageBox::ShowText(OfferText(*orphan.copy), MessageButtons::RecoverDiscardLater,
                                      &frame)) {
        case MessageAnswer::Recover: {
            // Installing replaces the document's level, and the signals from that would make
            // OnNothingToKeep remove a copy. The flag covers this call alone, so later saves
            // remove copies as usual.
            installing = true;
            const bool installed =
                view.InstallRecoveredLevel(std::move(orphan.copy->level), orphan.copy->levelPath);
            installing = false;
            // EnsureWriter must come before Adopt, which takes the orphan over under the writer's
            // name. If any of the three steps fails, the orphan is let go.
            if (installed && EnsureWriter() && store.Adopt(orphan, writer->Name())) {
                recovered = true;
            } else {
                RecoveryStore::LetGo(orphan);
                if (installed)
                    delay.start(); // this editor's own copy instead
            }
            break;
        }
        case MessageAnswer::Discard:
            store.Discard(orphan);
            break;
        // Later comes here, as does any other answer, so that only an explicit Discard deletes the
        // copy.
        default:
            RecoveryStore::LetGo(orphan);
            break;
        }
    }
    return recovered;
}
