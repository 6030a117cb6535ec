#include "platform/sim/SimDiskCleanupHandlers.h"

#include "platform/WinPath.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimStateFile.h"
#include "platform/sim/SimSystemInfo.h"
#include "platform/sim/SimVolumes.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <functional>
#include <limits>
#include <mutex>

namespace platform::sim {

namespace {

const QString kHandlers = QStringLiteral("handlers");

// The entry's key in the file for a class id, whatever the letter case of either.
QString entryKey(const QJsonObject &handlers, const QUuid &id)
{
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (QUuid(it.key()) == id)
            return it.key();
    }
    return {};
}

// CLSIDFromString takes a class id only in braces.
bool isClassIdText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\{[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\}$"));
    return pattern.match(text).hasMatch();
}

quint64 sizeOf(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
            return kVolumeCacheAllOnes;
        bool ok = false;
        const quint64 size = text.toULongLong(&ok);
        return ok ? size : quint64(text.toLongLong());
    }
    return quint64(value.toInteger());
}

HResult resultOf(const QJsonValue &value)
{
    if (value.isDouble())
        return HResult(qint64(value.toInteger()));
    const QString text = value.toString();
    if (text.isEmpty() || text == QLatin1String("S_OK"))
        return hresult::Ok;
    if (text == QLatin1String("S_FALSE"))
        return hresult::False;
    if (text == QLatin1String("E_ABORT"))
        return hresult::Abort;
    if (text == QLatin1String("E_ACCESSDENIED"))
        return hresult::AccessDenied;
    return hresult::Fail;
}

// Instances of each class alive in this process: a second one while the first lives means that
// the program ran one handler twice at once.
std::mutex s_aliveMutex;
QHash<QUuid, int> s_alive;

thread_local int t_comDepth = 0;

struct Step
{
    HResult result = hresult::Ok;
    int delayMs = 0;
    int steps = 2;
    bool hang = false;
    bool hangAfterProgress = false;
};

class SimHandler final : public VolumeCacheHandler
{
public:
    SimHandler(std::shared_ptr<SimStateFile> file, QString volumesFile, QUuid id, bool elevated)
        : m_file(std::move(file))
        , m_volumesFile(std::move(volumesFile))
        , m_id(id)
        , m_elevated(elevated)
    {
        bool overlap = false;
        {
            std::lock_guard lock(s_aliveMutex);
            overlap = s_alive.value(m_id) > 0;
            ++s_alive[m_id];
        }
        if (overlap)
            log(QStringLiteral("Overlap"));
    }

    ~SimHandler() override
    {
        log(QStringLiteral("Release"));
        std::lock_guard lock(s_aliveMutex);
        if (--s_alive[m_id] <= 0)
            s_alive.remove(m_id);
    }

    bool hasInitializeEx() override { return entry().value(QStringLiteral("interface2")).toBool(true); }

    HResult initialize(const QString &volume, quint32) override { return init(QStringLiteral("Initialize"), volume); }
    HResult initializeEx(const QString &, const QString &volume, quint32) override
    {
        return init(QStringLiteral("InitializeEx"), volume);
    }

    HResult getSpaceUsed(quint64 *spaceUsed, VolumeCacheCallback *callback) override
    {
        const Step step = takeStep(QStringLiteral("GetSpaceUsed"), QStringLiteral("getSpaceUsed"));
        const quint64 found = sizeOf(entry().value(QStringLiteral("bytes")));
        const bool known = found != kVolumeCacheAllOnes;
        for (int i = 1; i <= step.steps; ++i) {
            pause(step, i);
            // The last report is exactly what was found, however large.
            const quint64 report = !known ? kVolumeCacheAllOnes : i == step.steps ? found : quint64(double(found) * i / step.steps);
            if (callback && callback->scanProgress(report, 0) == hresult::Abort && !step.hangAfterProgress)
                return hresult::Abort;
        }
        if (step.steps <= 0)
            pause(step, 1);
        if (step.hangAfterProgress) {
            log(QStringLiteral("Hang"));
            waitForRelease();
        }
        if (spaceUsed && hresult::succeeded(step.result))
            *spaceUsed = found;
        return step.result;
    }

    HResult purge(quint64, VolumeCacheCallback *callback) override
    {
        const Step step = takeStep(QStringLiteral("Purge"), QStringLiteral("purge"));
        if (!hresult::succeeded(step.result)) {
            pause(step, 1);
            return step.result;
        }
        const QJsonObject e = entry();
        const quint64 found = sizeOf(e.value(QStringLiteral("bytes")));
        const quint64 frees = e.contains(QStringLiteral("frees")) ? sizeOf(e.value(QStringLiteral("frees")))
                                                                  : (found == kVolumeCacheAllOnes ? 0 : found);
        const quint64 toFree = e.contains(QStringLiteral("toFree")) ? sizeOf(e.value(QStringLiteral("toFree"))) : frees;
        for (int i = 1; i <= step.steps; ++i) {
            pause(step, i);
            const quint64 freedSoFar = quint64(double(frees) * i / step.steps);
            if (callback && callback->purgeProgress(freedSoFar, toFree, 0) == hresult::Abort) {
                free(quint64(double(frees) * (i - 1) / step.steps));
                return hresult::Abort;
            }
        }
        if (step.steps <= 0)
            pause(step, 1);
        free(frees);
        return step.result;
    }

    HResult deactivate() override
    {
        return takeStep(QStringLiteral("Deactivate"), QStringLiteral("deactivate")).result;
    }

private:
    HResult init(const QString &call, const QString &volume)
    {
        m_volume = WinPath::driveLetter(volume);
        const Step step = takeStep(call, QStringLiteral("initialize"));
        if (step.result == hresult::Ok && entry().value(QStringLiteral("needsAdmin")).toBool() && !m_elevated)
            return hresult::False;
        return step.result;
    }

    QJsonObject entry()
    {
        const QJsonObject handlers = m_file->read().value(kHandlers).toObject();
        return handlers.value(entryKey(handlers, m_id)).toObject();
    }

    // Changes this class's entry under the file's lock; change answers false to leave it.
    void changeEntry(const std::function<bool(QJsonObject &)> &change)
    {
        m_file->updateObject(kHandlers, [&](QJsonObject &handlers) {
            const QString key = entryKey(handlers, m_id);
            if (key.isEmpty())
                return false;
            QJsonObject e = handlers.value(key).toObject();
            if (!change(e))
                return false;
            handlers.insert(key, e);
            return true;
        });
    }

    static void appendCall(QJsonObject &e, const QString &call)
    {
        QJsonArray calls = e.value(QStringLiteral("calls")).toArray();
        calls.append(call);
        e.insert(QStringLiteral("calls"), calls);
    }

    void log(const QString &call)
    {
        changeEntry([&](QJsonObject &e) {
            appendCall(e, call);
            return true;
        });
    }

    // Logs the call and takes its step: the first of a list is used up unless it is the last.
    Step takeStep(const QString &call, const QString &name)
    {
        QJsonObject script;
        changeEntry([&](QJsonObject &e) {
            appendCall(e, call);
            const QJsonValue value = e.value(name);
            if (!value.isArray()) {
                script = value.toObject();
                return true;
            }
            QJsonArray steps = value.toArray();
            script = steps.isEmpty() ? QJsonObject() : steps.first().toObject();
            if (steps.size() > 1) {
                steps.removeFirst();
                e.insert(name, steps);
            }
            return true;
        });
        Step step;
        step.result = resultOf(script.value(QStringLiteral("result")));
        step.delayMs = qMax(0, script.value(QStringLiteral("delayMs")).toInt());
        step.steps = script.value(QStringLiteral("steps")).toInt(2);
        step.hang = script.value(QStringLiteral("hang")).toBool();
        step.hangAfterProgress = script.value(QStringLiteral("hangAfterProgress")).toBool();
        if (step.hang)
            waitForRelease();
        return step;
    }

    // A handler stuck inside a call: it answers no callback and waits for the test (or for its
    // machine to be gone).
    void waitForRelease()
    {
        for (;;) {
            const QJsonObject handlers = m_file->read().value(kHandlers).toObject();
            const QString key = entryKey(handlers, m_id);
            if (key.isEmpty() || handlers.value(key).toObject().value(QStringLiteral("released")).toBool())
                break;
            QThread::msleep(10);
        }
    }

    void pause(const Step &step, int index)
    {
        const int parts = qMax(1, step.steps);
        const int before = int(qint64(step.delayMs) * (index - 1) / parts);
        const int upTo = int(qint64(step.delayMs) * index / parts);
        if (upTo > before)
            QThread::msleep(ulong(upTo - before));
    }

    void free(quint64 bytes)
    {
        if (bytes == 0)
            return;
        changeEntry([&](QJsonObject &e) {
            const quint64 found = sizeOf(e.value(QStringLiteral("bytes")));
            if (found == kVolumeCacheAllOnes)
                return false;
            const quint64 left = found > bytes ? found - bytes : 0;
            if (left < (quint64(1) << 53))
                e.insert(QStringLiteral("bytes"), qint64(left));
            else
                e.insert(QStringLiteral("bytes"), QString::number(left));
            return true;
        });
        if (!m_volume.isNull()) {
            const qint64 raise = bytes > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(bytes);
            SimVolumes::addFreeBytes(m_volumesFile, m_volume, raise);
        }
    }

    std::shared_ptr<SimStateFile> m_file;
    QString m_volumesFile;
    QUuid m_id;
    bool m_elevated;
    QChar m_volume;
};

} // namespace

SimDiskCleanupHandlers::SimDiskCleanupHandlers(const QString &root, SimSystemInfo &system, SimFaults &faults)
    : m_file(std::make_shared<SimStateFile>(root + QStringLiteral("/diskcleanup.json")))
    , m_volumesFile(root + QStringLiteral("/volumes.json"))
    , m_system(system)
    , m_faults(faults)
{
}

HResult SimDiskCleanupHandlers::initializeThread()
{
    if (const auto fault = m_faults.take(QStringLiteral("com"), QStringLiteral("CoInitializeEx"), QString()); fault && fault->error != 0)
        return HResult(fault->error);
    return ++t_comDepth == 1 ? hresult::Ok : hresult::False;
}

void SimDiskCleanupHandlers::uninitializeThread()
{
    if (t_comDepth > 0)
        --t_comDepth;
}

HResult SimDiskCleanupHandlers::createHandler(const QString &classId, std::unique_ptr<VolumeCacheHandler> *handler)
{
    if (!handler)
        return hresult::Pointer;
    handler->reset();
    if (!isClassIdText(classId))
        return hresult::InvalidClassString;
    if (const auto fault = m_faults.take(QStringLiteral("com"), QStringLiteral("CoCreateInstance"), classId); fault && fault->error != 0)
        return HResult(fault->error);
    const QUuid id(classId);
    if (entryKey(m_file->read().value(kHandlers).toObject(), id).isEmpty())
        return hresult::ClassNotRegistered;
    *handler = std::make_unique<SimHandler>(m_file, m_volumesFile, id, m_system.isElevated());
    return hresult::Ok;
}

void SimDiskCleanupHandlers::setHandler(const QString &classId, const QJsonObject &entry)
{
    setHandlers({{classId, entry}});
}

void SimDiskCleanupHandlers::setHandlers(const QList<QPair<QString, QJsonObject>> &entries)
{
    changeHandlers([&](QJsonObject &handlers) {
        for (const auto &[classId, entry] : entries) {
            const QString existing = entryKey(handlers, QUuid(classId));
            if (!existing.isEmpty())
                handlers.remove(existing);
            handlers.insert(classId, entry);
        }
    });
}

void SimDiskCleanupHandlers::updateHandler(const QString &classId, const std::function<void(QJsonObject &)> &change)
{
    changeHandlers([&](QJsonObject &handlers) {
        QString key = entryKey(handlers, QUuid(classId));
        if (key.isEmpty())
            key = classId;
        QJsonObject e = handlers.value(key).toObject();
        change(e);
        handlers.insert(key, e);
    });
}

void SimDiskCleanupHandlers::changeHandlers(const std::function<void(QJsonObject &)> &change)
{
    m_file->update([&](QJsonObject &content) {
        QJsonObject handlers = content.value(kHandlers).toObject();
        change(handlers);
        content.insert(QStringLiteral("schemaVersion"), 1);
        content.insert(kHandlers, handlers);
        return true;
    });
}

QJsonObject SimDiskCleanupHandlers::handler(const QString &classId)
{
    const QJsonObject handlers = m_file->read().value(kHandlers).toObject();
    return handlers.value(entryKey(handlers, QUuid(classId))).toObject();
}

QStringList SimDiskCleanupHandlers::calls(const QString &classId)
{
    QStringList calls;
    for (const QJsonValue &call : handler(classId).value(QStringLiteral("calls")).toArray())
        calls.append(call.toString());
    return calls;
}

void SimDiskCleanupHandlers::releaseHang(const QString &classId)
{
    updateHandler(classId, [](QJsonObject &e) { e.insert(QStringLiteral("released"), true); });
}

} // namespace platform::sim
