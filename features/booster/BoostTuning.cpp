#include "features/booster/BoostTuning.h"

#include "features/booster/ProcessList.h"

BoostTuning::BoostTuning(const QString &journalPath, QObject *parent)
    : QObject(parent)
    , m_worker(new QObject)
    , m_tuner(std::make_unique<ProcessTuner>(journalPath))
{
    m_shieldStatus = m_tuner->shieldStatus();
    m_thread.setObjectName(QStringLiteral("Process tuner"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

void BoostTuning::recover(StateFileReporter reporter, TuningSuspects suspects)
{
    post([reporter = std::move(reporter), suspects = std::move(suspects)](ProcessTuner &tuner) {
        tuner.setStateFileReporter(reporter);
        tuner.recoverJournal(suspects);
    });
}

BoostTuning::~BoostTuning()
{
    // The tuner goes where it worked, after everything asked of it: its destructor gives back
    // what it still holds and closes its handles.
    ProcessTuner *tuner = m_tuner.release();
    auto last = [this, tuner] {
        takeOver();
        delete tuner;
        handOver();
        QThread::currentThread()->quit();
    };
    handOver();
    QMetaObject::invokeMethod(m_worker, std::move(last), Qt::QueuedConnection);
    m_thread.wait();
    // After everything the thread did, answers it queued that are dropped unrun included.
    takeOver();
    delete m_worker;
}

void BoostTuning::post(std::function<void(ProcessTuner &)> work)
{
    auto job = [this, tuner = m_tuner.get(), work = std::move(work)] {
        takeOver();
        work(*tuner);
    };
    handOver();
    QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}

void BoostTuning::pass(quint32 sessionPid, std::optional<QList<ProcessEntry>> processes, BoostTickSettings settings,
                       std::function<void(std::optional<TunerStatus>)> done)
{
    post([this, sessionPid, processes = std::move(processes), settings = std::move(settings), done = std::move(done)](ProcessTuner &tuner) {
        const std::optional<TunerStatus> status =
            BoostSession::runPolicyPass(tuner, sessionPid, processes ? *processes : listProcesses(), settings);
        // This object waits for the thread before it goes, so it is there to take the answer.
        auto answer = [this, done, status] {
            takeOver();
            done(status);
        };
        handOver();
        QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
    });
}

void BoostTuning::restoreAll()
{
    post([](ProcessTuner &tuner) { tuner.restoreAll(); });
}

void BoostTuning::waitForIdle()
{
    QMetaObject::invokeMethod(m_worker, [this] { handOver(); }, Qt::BlockingQueuedConnection);
    takeOver();
}
