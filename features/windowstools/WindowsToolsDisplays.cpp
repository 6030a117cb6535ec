// The display inventory and the refresh-rate trial: a display switches to its best rate without
// storing it for 15 seconds, and unless the user keeps it the old rate comes back. Every trial is
// in a journal on disk before anything changes, so a trial a crash interrupted is undone at the
// next start. A journal that cannot be read is kept aside and reported, never ignored: at the
// next start its display goes back to the mode Windows stored for it.

#include "features/windowstools/WindowsTools.h"

#include "features/core/UnsavedRecordText.h"
#include "features/quick/ElevatedAsOtherUser.h"
#include "features/windowstools/WindowsToolsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int kTrialSeconds = 15;

QString displayStatusKind(const QString &code)
{
    if (code == QLatin1String("display.changed"))
        return QStringLiteral("info");
    if (code.endsWith(QLatin1String("Failed")))
        return QStringLiteral("error");
    return QStringLiteral("ok");
}

const DisplayInfo *findDisplay(const QList<DisplayInfo> &displays, const QString &device)
{
    for (const DisplayInfo &display : displays) {
        if (display.device == device)
            return &display;
    }
    return nullptr;
}

const DisplayInfo *findTrialDisplay(const QList<DisplayInfo> &displays, const DisplayJournal &record)
{
    for (const DisplayInfo &display : displays) {
        if (matchesTrialMode(record, display))
            return &display;
    }
    return nullptr;
}

QString rateText(int hz)
{
    return hz == 0 ? QString() : QString::number(hz);
}

} // namespace

bool WindowsTools::refreshPending() const
{
    return m_refreshTimer->isActive();
}

QVariantMap WindowsTools::refreshTrial() const
{
    if (!m_refreshTimer->isActive())
        return {};
    return {{QStringLiteral("device"), m_trial.device},
            {QStringLiteral("name"), m_trial.monitor},
            {QStringLiteral("oldHz"), m_trial.oldHz},
            {QStringLiteral("newHz"), m_trial.newHz}};
}

void WindowsTools::refreshDisplays()
{
    const bool onBattery = onBatteryPower();
    QVariantList rows;
    for (const DisplayInfo &display : enumerateDisplays()) {
        DisplayJournal journal;
        const bool kept = loadJournal(journalPath(display.device), &journal) == StateFile::ReadStatus::Read && !journal.pending
            && matchesTrialMode(journal, display);
        rows.append(displayRow(display, onBattery, kept ? journal.oldHz : 0));
    }
    m_displays = rows;
    emit displaysChanged();
}

void WindowsTools::setDisplayError(const QString &code, const QString &detail)
{
    setStatus(code, detail, QStringLiteral("error"), QStringLiteral("display"));
}

void WindowsTools::finishRefresh(const QString &code, int hz)
{
    setStatus(code, rateText(hz), displayStatusKind(code), QStringLiteral("display"));
    emit refreshFinished(code, hz);
    refreshDisplays();
}

StateFile::ReadStatus WindowsTools::loadJournal(const QString &path, DisplayJournal *record)
{
    StateFile file(path);
    file.setReporter(m_stateFileReporter);
    return readDisplayJournal(file, record);
}

bool WindowsTools::saveJournal(const QString &path, const DisplayJournal &record)
{
    StateFileWriter::Outcome outcome;
    if (writeJournal(path, record, &outcome))
        return true;
    StateFile file(path);
    file.setReporter(m_stateFileReporter);
    file.saveFailedByOwner(QStringLiteral("the display journal could not be written (%1)").arg(outcome.error), outcome.diskFull);
    return false;
}

void WindowsTools::settleUnreadableJournal(const QString &path, const QList<DisplayInfo> &displays)
{
    const QString device = journalDevice(path);
    const DisplayInfo *display = findDisplay(displays, device);
    if (!display || m_gameActive())
        return;
    // Only what a trial leaves: the stored resolution and depth at another rate. A display at
    // another resolution is a game's or someone else's, and no stored mode is known when Windows
    // did not give one.
    const DisplayMode &saved = display->saved;
    const DisplayMode &current = display->current;
    if (saved.hz <= 1 || saved.width != current.width || saved.height != current.height || saved.bitsPerPixel != current.bitsPerPixel
        || saved.hz == current.hz) {
        return;
    }
    const bool switched = setDisplayMode(device, saved.width, saved.height, saved.bitsPerPixel, saved.hz, platform::DisplayModeChange::Test) == 0
        && setDisplayMode(device, saved.width, saved.height, saved.bitsPerPixel, saved.hz, platform::DisplayModeChange::Temporary) == 0;
    const QString code = switched ? QStringLiteral("display.revertedAtStartup") : QStringLiteral("display.revertFailed");
    setStatus(code, QString::number(saved.hz), displayStatusKind(code), QStringLiteral("display"));
    emit refreshFinished(code, saved.hz);
}

void WindowsTools::restorePreviousJournal()
{
    const QString path = journalPath(m_trial.device);
    if (m_restorePrevious) {
        if (!saveJournal(path, m_previousJournal))
            QFile::remove(path);
    } else {
        QFile::remove(path);
    }
    m_restorePrevious = false;
}

QString WindowsTools::revertToJournal(const DisplayJournal &record, platform::DisplayModeChange change, const QString &successCode)
{
    const QList<DisplayInfo> displays = enumerateDisplays();
    if (!findTrialDisplay(displays, record))
        return QStringLiteral("display.changed");
    if (setDisplayMode(record.device, record.w, record.h, record.bpp, record.oldHz, platform::DisplayModeChange::Test) != 0
        || setDisplayMode(record.device, record.w, record.h, record.bpp, record.oldHz, change) != 0) {
        return QStringLiteral("display.revertFailed");
    }
    return successCode;
}

QString WindowsTools::displayBlocker() const
{
    if (m_gameActive())
        return QStringLiteral("gameActive");
    if (m_otherWork())
        return QStringLiteral("otherWork");
    if (elevatedAsOtherUser())
        return QStringLiteral("otherUser");
    return {};
}

void WindowsTools::applyBestRefresh(const QString &device, bool confirmed)
{
    const QString display = QStringLiteral("display");
    if (!confirmed) {
        setStatus(QStringLiteral("confirm"), QString(), QStringLiteral("error"), display);
        return;
    }
    if (m_refreshTimer->isActive()) {
        setDisplayError(QStringLiteral("display.pending"), QString());
        return;
    }
    if (const QString blocker = displayBlocker(); !blocker.isEmpty()) {
        setDisplayError(blocker, QString());
        return;
    }
    const QString path = journalPath(device);
    const QList<DisplayInfo> displays = enumerateDisplays();
    const DisplayInfo *target = findDisplay(displays, device);
    if (path.isEmpty() || !target) {
        setDisplayError(QStringLiteral("display.notFound"), QString());
        return;
    }
    if (!displayImprovable(*target)) {
        setStatus(QStringLiteral("display.alreadyMax"), QString::number(target->current.hz), QStringLiteral("info"), display);
        refreshDisplays();
        return;
    }
    const DisplayMode mode = target->current;
    const int bestHz = target->best.hz;
    if (setDisplayMode(device, mode.width, mode.height, mode.bitsPerPixel, bestHz, platform::DisplayModeChange::Test) != 0) {
        setDisplayError(QStringLiteral("display.rejected"), QString::number(bestHz));
        return;
    }
    DisplayJournal previous;
    const bool previousRead = loadJournal(path, &previous) == StateFile::ReadStatus::Read;
    m_previousJournal = previous;
    m_restorePrevious = previousRead && !previous.pending;

    DisplayJournal trial{device, target->name, mode.width, mode.height, mode.bitsPerPixel, mode.hz, bestHz, true};
    // No change is ever made without a pending journal on disk.
    StateFileWriter::Outcome written;
    if (!writeJournal(path, trial, &written)) {
        if (written.diskFull)
            setDisplayError(QStringLiteral("display.diskFull"), UnsavedRecordText::shownFolder(QFileInfo(path).path()));
        else
            setDisplayError(QStringLiteral("display.journalFailed"), QString());
        return;
    }
    m_trial = trial;
    if (setDisplayMode(device, mode.width, mode.height, mode.bitsPerPixel, bestHz, platform::DisplayModeChange::Temporary) != 0) {
        restorePreviousJournal();
        setDisplayError(QStringLiteral("display.failed"), QString::number(bestHz));
        return;
    }
    m_refreshCountdown = kTrialSeconds;
    m_refreshTimer->start();
    emit refreshCountdownChanged();
    setStatus(QStringLiteral("display.confirm"), QString::number(bestHz), QStringLiteral("progress"), display);
    refreshDisplays();
}

void WindowsTools::onRefreshTick()
{
    --m_refreshCountdown;
    if (m_refreshCountdown > 0) {
        emit refreshCountdownChanged();
        return;
    }
    revertRefresh();
}

void WindowsTools::keepRefresh()
{
    if (!m_refreshTimer->isActive())
        return;
    m_refreshTimer->stop();
    if (!findTrialDisplay(enumerateDisplays(), m_trial)) {
        restorePreviousJournal();
        finishRefresh(QStringLiteral("display.changed"), 0);
        return;
    }
    const int result = setDisplayMode(m_trial.device, m_trial.w, m_trial.h, m_trial.bpp, m_trial.newHz, platform::DisplayModeChange::Persistent);
    m_trial.pending = false;
    m_restorePrevious = false;
    const QString path = journalPath(m_trial.device);
    if (!saveJournal(path, m_trial))
        QFile::remove(path);
    finishRefresh(result == 0 ? QStringLiteral("display.kept") : QStringLiteral("display.keepFailed"), m_trial.newHz);
}

void WindowsTools::revertRefresh()
{
    if (!m_refreshTimer->isActive())
        return;
    m_refreshTimer->stop();
    // The trial was never stored, so switching back without storing is enough.
    const QString code = revertToJournal(m_trial, platform::DisplayModeChange::Temporary, QStringLiteral("display.reverted"));
    // After a failed revert the pending journal stays, so that the next start tries again.
    if (code != QLatin1String("display.revertFailed"))
        restorePreviousJournal();
    finishRefresh(code, code == QLatin1String("display.changed") ? 0 : m_trial.oldHz);
}

void WindowsTools::restoreRefresh(const QString &device)
{
    const QString display = QStringLiteral("display");
    if (m_refreshTimer->isActive()) {
        if (device == m_trial.device)
            revertRefresh();
        else
            setDisplayError(QStringLiteral("display.pending"), QString());
        return;
    }
    const QString path = journalPath(device);
    DisplayJournal journal;
    if (loadJournal(path, &journal) != StateFile::ReadStatus::Read || journal.pending) {
        setDisplayError(QStringLiteral("display.notFound"), QString());
        refreshDisplays();
        return;
    }
    if (const QString blocker = displayBlocker(); !blocker.isEmpty()) {
        setDisplayError(blocker, QString());
        return;
    }
    const QString code = revertToJournal(journal, platform::DisplayModeChange::Persistent, QStringLiteral("display.restored"));
    if (code == QLatin1String("display.restored"))
        QFile::remove(path);
    setStatus(code, code == QLatin1String("display.changed") ? QString() : QString::number(journal.oldHz), displayStatusKind(code), display);
    refreshDisplays();
}

void WindowsTools::revertDisplayJournalsAtStartup()
{
    const QString folder = toolsAppDataDir();
    const QString legacy = legacyJournalPath();
    {
        StateFile file(legacy);
        file.setReporter(m_stateFileReporter);
        DisplayJournal journal;
        // A journal that cannot be read is kept aside and told by its keeper.
        if (readJournal(file, &journal) == StateFile::ReadStatus::Read) {
            if (const QString target = journalPath(journal.device); !QFileInfo::exists(target)) {
                if (writeJournal(target, journal))
                    QFile::remove(legacy);
            } else {
                QFile::remove(legacy);
            }
        }
    }

    QList<QPair<QString, DisplayJournal>> pending;
    QStringList unreadable;
    const QFileInfoList files = StateFile::entries(folder, {QStringLiteral("display-journal-DISPLAY*.json")}, QDir::Name);
    for (const QFileInfo &file : files) {
        // A trial this run started before the event loop turned is not one a crash left.
        if (m_refreshTimer->isActive() && journalDevice(file.filePath()) == m_trial.device)
            continue;
        DisplayJournal journal;
        switch (loadJournal(file.filePath(), &journal)) {
        case StateFile::ReadStatus::Read:
            if (journal.pending)
                pending.append({file.filePath(), journal});
            break;
        case StateFile::ReadStatus::Damaged:
            unreadable.append(file.filePath());
            break;
        case StateFile::ReadStatus::Absent:
            break;
        }
    }
    if (pending.isEmpty() && unreadable.isEmpty())
        return;

    const QList<DisplayInfo> displays = enumerateDisplays();
    for (const QString &path : std::as_const(unreadable))
        settleUnreadableJournal(path, displays);
    for (auto &[path, journal] : pending) {
        const DisplayInfo *display = findDisplay(displays, journal.device);
        if (!display) {
            QFile::remove(path);
            continue;
        }
        const DisplayMode &saved = display->saved;
        if (saved.width == journal.w && saved.height == journal.h && saved.bitsPerPixel == journal.bpp && saved.hz == journal.newHz) {
            // The trial had been kept; only the journal's update was lost.
            journal.pending = false;
            if (!saveJournal(path, journal))
                QFile::remove(path);
            continue;
        }
        if (!matchesTrialMode(journal, *display)) {
            QFile::remove(path);
            continue;
        }
        const QString code = revertToJournal(journal, platform::DisplayModeChange::Temporary, QStringLiteral("display.revertedAtStartup"));
        if (code != QLatin1String("display.revertFailed"))
            QFile::remove(path);
        setStatus(code, QString::number(journal.oldHz), displayStatusKind(code), QStringLiteral("display"));
        emit refreshFinished(code, journal.oldHz);
    }
}
