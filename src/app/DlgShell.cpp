// The main window's Shell: message boxes, the pointer, the picture, the boxes' texts, the results
// list, the link texts and opening with the desktop's default program.
#include "app/DlgShell.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "app/BrackwoldDlg.h"
#include "app/ClimbDialogs.h"
#include "app/FindEdit.h"
#include "platform/Folders.h"
#include "platform/RunOpener.h"
#include "platform/qt/QtText.h"
#include "web/qt/ONDoubleClick.h"

namespace {

// The progress box shows itself only for work that lasts longer than this, and is brought up to
// date this often.
constexpr int kProgressShowMilliseconds = 400;
constexpr int kProgressTickMilliseconds = 50;

// Line ends as the logic writes them ("\r\n") become the editor's own.
QString WithPlainLineEnds(const std::string& text)
{
    QString s = ToQt(text);
    s.replace("\r\n", "\n");
    return s;
}

} // namespace

int OpenWithDesktop(const std::string& target, int* lateVerdict)
{
    if (lateVerdict != nullptr)
        *lateVerdict = -1;
    if (target.empty())
        return 31;
    QUrl url;
    const bool address = target.find("://") != std::string::npos;
    // A path, full or relative, is always a local file: only a bare host name (no "/") becomes a
    // web address, so that no file name is ever sent out as one.
    if (target[0] == '/' || (!address && target.find('/') != std::string::npos)) {
        const QString path = QDir::cleanPath(QFileInfo(ToQt(target)).absoluteFilePath());
        if (!QFileInfo::exists(path))
            return 2;
        url = QUrl::fromLocalFile(path);
    } else if (address) {
        url = QUrl(ToQt(target), QUrl::StrictMode);
    } else {
        url = QUrl("https://" + ToQt(target), QUrl::StrictMode);
    }
    if (!url.isValid())
        return 31;
    // The desktop's opener says at once when it has no program for the page; one still running
    // after the short wait has handed it to a program.
    const std::string argument =
        url.isLocalFile() ? FromQt(url.toLocalFile()) : FromQt(url.toString(QUrl::FullyEncoded));
    switch (RunOpener(kDesktopOpener, argument, kOpenerWaitMilliseconds, lateVerdict)) {
    case OpenerOutcome::Succeeded:
    case OpenerOutcome::StillRunning:
        return 42;
    case OpenerOutcome::Failed:
    case OpenerOutcome::NotFound:
        break;
    }
    return 31;
}

MessageAnswer CDlgShell::MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                                    bool owned)
{
    if (hooks_.messageBox)
        return hooks_.messageBox(text, caption, buttons, owned);
    // An owned box belongs to the window in front: the main window, or a dialog it shows.
    QWidget* owner = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : &dlg_;
    QMessageBox box(owned ? owner : nullptr);
    box.setWindowTitle(ToQt(caption.empty() ? kDefaultCaption : caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(WithPlainLineEnds(text));
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // The user must see an arrow over the box, even while the window works behind the wait cursor.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (waiting)
        QApplication::restoreOverrideCursor();
    switch (answer) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    default:
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
}

void CDlgShell::EndProgram(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

void CDlgShell::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CDlgShell::SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
}

void CDlgShell::Sleep(int milliseconds)
{
    if (hooks_.sleep) {
        hooks_.sleep(milliseconds);
        return;
    }
    QThread::msleep(static_cast<unsigned long>(milliseconds < 0 ? 0 : milliseconds));
}

void CDlgShell::MapPictureScreenOrigin(int& left, int& top)
{
    const QPoint origin = dlg_.picture_->mapToGlobal(QPoint(0, 0));
    left = origin.x();
    top = origin.y();
}

void CDlgShell::ShowPicture(const std::string& path, int width, int height)
{
    // Read the file anew each time: the map bitmap keeps its name while its pixels change, so a
    // cached picture of an earlier composition must never be shown.
    QImageReader reader(ToQt(path), "BMP");
    dlg_.picture_->setPixmap(QPixmap::fromImage(reader.read()));
    dlg_.picture_->setGeometry(0, 0, width, height);
    // Paint it now, not when the window next handles its events: a locate goes on to shake the
    // pointer for a second, in which no event is handled, and the walker is to see the new map
    // under it, not the old one.
    if (dlg_.picture_->isVisible())
        dlg_.picture_->repaint();
    dlg_.PlacePageFrame();
}

void CDlgShell::ShowPictureBytes(const uint8_t* bmp, size_t size, int width, int height)
{
    QImage image;
    image.loadFromData(bmp, static_cast<int>(size), "BMP");
    dlg_.picture_->setPixmap(QPixmap::fromImage(image));
    dlg_.picture_->setGeometry(0, 0, width, height);
    if (dlg_.picture_->isVisible())
        dlg_.picture_->repaint();
    dlg_.PlacePageFrame();
}

void CDlgShell::TextsFromControls(std::string& searchText, std::string& infoText)
{
    searchText = FromQt(dlg_.searchBox_->text());
    const QString shown = dlg_.infoBox_->toPlainText();
    infoText = shown == WithPlainLineEnds(shownInfoText_) ? shownInfoText_ : FromQt(shown);
}

void CDlgShell::TextsToControls(const std::string& searchText, const std::string& infoText)
{
    const QString search = ToQt(searchText);
    if (dlg_.searchBox_->text() != search)
        dlg_.searchBox_->setText(search);
    shownInfoText_ = infoText;
    const QString info = WithPlainLineEnds(infoText);
    if (dlg_.infoBox_->toPlainText() != info)
        dlg_.infoBox_->setPlainText(info);
}

void CDlgShell::SelectSearchText(bool focus)
{
    if (focus)
        dlg_.searchBox_->setFocus(Qt::OtherFocusReason);
    dlg_.searchBox_->selectAll();
}

void CDlgShell::ShowResults(const std::vector<std::string>& lines)
{
    dlg_.results_->clear();
    for (const std::string& line : lines)
        dlg_.results_->addItem(ToQt(line));
}

void CDlgShell::SetResultsVisible(bool visible)
{
    dlg_.results_->setVisible(visible);
}

void CDlgShell::SetLinksVisible(bool visible)
{
    dlg_.SetLinksVisible(visible);
}

int CDlgShell::OpenWithDefaultProgramRaw(const std::string& target)
{
    if (hooks_.open)
        return hooks_.open(target);
    int late = -1;
    const int result = OpenWithDesktop(target, &late);
    if (late >= 0)
        HearLateVerdict(target, late);
    return result;
}

void CDlgShell::HearLateVerdict(const std::string& target, int fd)
{
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, &dlg_);
    // Closed once the notifier no longer watches it, however the listening ends.
    QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    auto* timeout = new QTimer(notifier);
    timeout->setSingleShot(true);
    // Unheard by then: the opener is left to run, counted as opened.
    QObject::connect(timeout, &QTimer::timeout, notifier, &QObject::deleteLater);
    timeout->start(kOpenerLateVerdictMilliseconds - kOpenerWaitMilliseconds);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, notifier, fd, target] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        if (ReadLateVerdict(fd, kOpenerWaitMilliseconds) == OpenerOutcome::Failed)
            TellOpenFailure(*this, target, 31);
    });
}

int CDlgShell::AskLookupChoice()
{
    if (hooks_.askLookup)
        return hooks_.askLookup();
    return CONDoubleClick::Ask(&dlg_);
}

bool CDlgShell::AskClimbDate(const std::string& prompt, int32_t& date)
{
    if (hooks_.askClimbDate)
        return hooks_.askClimbDate(prompt, date);
    return CClimbDateDlg::Ask(&dlg_, prompt, date);
}

std::string CDlgShell::AskTrackFile()
{
    if (hooks_.askTrackFile)
        return hooks_.askTrackFile();
    // The Downloads folder when there is one (where phones' tracks usually land), else the profile
    // folder itself: a missing folder would be offered as a file name.
    const std::string downloads = DownloadsFolder();
    const QString start = downloads.empty()                ? QString()
                          : QFileInfo(ToQt(downloads)).isDir() ? ToQt(downloads)
                                                               : ToQt(ProfileFolder());
    QFileDialog dialog(&dlg_, "Import GPX track", start, "GPX tracks (*.gpx *.GPX);;All files (*)");
    dialog.setObjectName("trackFile");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return "";
    return FromQt(dialog.selectedFiles().first());
}

std::string CDlgShell::AskRouteFile(bool save)
{
    if (hooks_.askRouteFile)
        return hooks_.askRouteFile(save);
    const std::string downloads = DownloadsFolder();
    const QString start = !downloads.empty() && QFileInfo(ToQt(downloads)).isDir() ? ToQt(downloads)
                                                                                   : ToQt(ProfileFolder());
    QFileDialog dialog(&dlg_, save ? "Save the route as GPX" : "Open a route", start,
                       "GPX files (*.gpx *.GPX);;All files (*)");
    dialog.setObjectName("routeFile");
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("gpx");
        // The program asks before replacing a file, the same way on every desktop.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return "";
    return FromQt(dialog.selectedFiles().first());
}

bool CDlgShell::RunWithProgress(const std::string& caption, const std::string& text,
                                const std::function<bool(const Progress& progress)>& work)
{
    QWidget* owner = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : &dlg_;
    QProgressDialog box(ToQt(text), "Cancel", 0, 1000, owner);
    box.setObjectName("progress");
    box.setWindowTitle(ToQt(caption));
    box.setWindowModality(Qt::ApplicationModal);
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.setMinimumDuration(kProgressShowMilliseconds);
    box.setValue(0);

    // The work runs on a thread of its own; it reads only these two from the window's thread.
    std::atomic<bool> cancelled{false};
    std::atomic<int> shown{0};
    bool finished = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        finished = work([&](double done) {
            shown.store(static_cast<int>(std::clamp(done, 0.0, 1.0) * 1000));
            return !cancelled.load();
        });
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&box, &QProgressDialog::canceled, &box, [&] {
        cancelled.store(true);
        box.setLabelText("Stopping...");
    });
    QTimer tick;
    tick.setInterval(kProgressTickMilliseconds);
    QObject::connect(&tick, &QTimer::timeout, &box, [&] {
        if (!cancelled.load())
            box.setValue(shown.load());
    });
    thread->start();
    tick.start();
    loop.exec();
    tick.stop();
    thread->wait();
    return finished && !cancelled.load();
}

bool CDlgShell::ConfirmTrackHills(const std::string& trackName, std::vector<TrackHillRow>& rows, int32_t date)
{
    if (hooks_.confirmTrackHills)
        return hooks_.confirmTrackHills(trackName, rows, date);
    return CTrackHillsDlg::Ask(&dlg_, trackName, rows, date);
}
