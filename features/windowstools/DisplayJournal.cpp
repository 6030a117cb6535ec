#include "features/windowstools/DisplayJournal.h"

#include "features/windowstools/WindowsToolsFiles.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

const QString kDevicePrefix = QStringLiteral("\\\\.\\DISPLAY");

// A JSON number that is a whole 32-bit number; anything else reads as 0.
qint32 wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0)
        return 0;
    return qint32(d);
}

// What readJournal reads of a file: a journal is a few short fields, so anything longer is not one.
constexpr qint64 kJournalReadLimit = 4096;

bool validRate(qint32 hz)
{
    return hz >= 2 && hz <= 1000;
}

} // namespace

QString journalFileName(const QString &device)
{
    if (!device.startsWith(kDevicePrefix))
        return {};
    const QString number = device.mid(kDevicePrefix.size());
    if (number.isEmpty() || number.size() > 3 || number.front() == QLatin1Char('0'))
        return {};
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    }
    return QStringLiteral("display-journal-DISPLAY%1.json").arg(number);
}

QString journalPath(const QString &device)
{
    const QString name = journalFileName(device);
    return name.isEmpty() ? QString() : toolsAppDataDir() + QLatin1Char('/') + name;
}

QString legacyJournalPath()
{
    return toolsAppDataDir() + QStringLiteral("/display-journal.json");
}

bool parseJournal(const QByteArray &bytes, DisplayJournal *record)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    const QJsonObject o = document.object();
    DisplayJournal read;
    read.device = o.value(QLatin1String("device")).toString();
    read.monitor = o.value(QLatin1String("monitor")).toString();
    read.w = wholeNumber(o.value(QLatin1String("w")));
    read.h = wholeNumber(o.value(QLatin1String("h")));
    read.bpp = wholeNumber(o.value(QLatin1String("bpp")));
    read.oldHz = wholeNumber(o.value(QLatin1String("oldHz")));
    read.newHz = wholeNumber(o.value(QLatin1String("newHz")));
    read.pending = o.value(QLatin1String("pending")).toBool(false);
    if (journalFileName(read.device).isEmpty() || read.w <= 0 || read.h <= 0 || read.bpp <= 0 || !validRate(read.oldHz)
        || !validRate(read.newHz)) {
        return false;
    }
    *record = read;
    return true;
}

StateFile::ReadStatus readJournal(StateFile &keeper, DisplayJournal *record)
{
    QByteArray bytes;
    const StateFile::ReadStatus status = keeper.readStart(&bytes, kJournalReadLimit);
    if (status != StateFile::ReadStatus::Read)
        return status;
    if (!parseJournal(bytes, record)) {
        keeper.setDamaged(QStringLiteral("it is not a valid display journal"));
        return StateFile::ReadStatus::Damaged;
    }
    return StateFile::ReadStatus::Read;
}

StateFile::ReadStatus readDisplayJournal(StateFile &keeper, DisplayJournal *record)
{
    DisplayJournal read;
    const StateFile::ReadStatus status = readJournal(keeper, &read);
    if (status != StateFile::ReadStatus::Read)
        return status;
    if (QFileInfo(keeper.path()).fileName() != journalFileName(read.device)) {
        keeper.setDamaged(QStringLiteral("it is the journal of another display (%1)").arg(read.device));
        return StateFile::ReadStatus::Damaged;
    }
    *record = read;
    return StateFile::ReadStatus::Read;
}

QString journalDevice(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QString prefix = QStringLiteral("display-journal-DISPLAY");
    const QString suffix = QStringLiteral(".json");
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return {};
    const QString device = kDevicePrefix + name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    return journalFileName(device) == name ? device : QString();
}

bool writeJournal(const QString &path, const DisplayJournal &record, StateFileWriter::Outcome *outcome)
{
    if (path.isEmpty()) {
        if (outcome)
            *outcome = {false, QStringLiteral("no journal file for the display")};
        return false;
    }
    const QJsonObject o{{QStringLiteral("device"), record.device}, {QStringLiteral("monitor"), record.monitor},
                        {QStringLiteral("w"), record.w},           {QStringLiteral("h"), record.h},
                        {QStringLiteral("bpp"), record.bpp},       {QStringLiteral("oldHz"), record.oldHz},
                        {QStringLiteral("newHz"), record.newHz},   {QStringLiteral("pending"), record.pending}};
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // A journal that the next start could not read back would leave a trial nobody undoes.
    if (text.size() > kJournalReadLimit) {
        if (outcome)
            *outcome = {false, QStringLiteral("the record is longer than a journal is read")};
        return false;
    }
    return StateFileWriter::replaceNow(path, text, outcome);
}

bool matchesTrialMode(const DisplayJournal &record, const DisplayInfo &display)
{
    if (record.device != display.device || record.w != display.current.width || record.h != display.current.height
        || record.bpp != display.current.bitsPerPixel || display.current.hz != record.newHz) {
        return false;
    }
    return record.monitor.isEmpty() || display.name.isEmpty() || record.monitor == display.name;
}
