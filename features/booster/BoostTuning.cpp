#include "features/booster/BoostTuning.h"

#include "features/booster/ProcessList.h"

#include <latch>

BoostTuning::BoostTuning(const QString &journalPath, QObject *parent)
    : QObject(parent)
    , m_worker(new QObject)
    , m_tuner(std::make_unique<ProcessTuner>(journalPath))
{
    m_shieldStatus = m_tuner->shieldStatus();
    m_thread.setObjectName(QStringLiteral("Process tuner"));
    m_worker->moveToThread(&m_thread);
    connect(this, &BoostTuning::workQueued, m_worker, [this] { runQueuedWork(); }, Qt::QueuedConnection);
    connect(this, &BoostTuning::answerQueued, this, [this] { runQueuedAnswers(); }, Qt::QueuedConnection);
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
    queueWork([tuner = m_tuner.release()] {
        delete tuner;
        QThread::currentThread()->quit();
    });
    m_thread.wait();
    delete m_worker;
    // Answers the thread queued that are dropped unrun go here, after everything it did.
    const std::lock_guard lock(m_queues);
    m_answers.clear();
}

void BoostTuning::post(std::function<void(ProcessTuner &)> work)
{
    queueWork([tuner = m_tuner.get(), work = std::move(work)] { work(*tuner); });
}

void BoostTuning::queueWork(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_queues);
        m_work.push_back(std::move(job));
    }
    emit workQueued();
}

void BoostTuning::answer(std::function<void()> answer)
{
    {
        const std::lock_guard lock(m_queues);
        m_answers.push_back(std::move(answer));
    }
    emit answerQueued();
}

std::function<void()> BoostTuning::takeFirst(std::deque<std::function<void()>> &queue)
{
    const std::lock_guard lock(m_queues);
    if (queue.empty())
        return {};
    std::function<void()> first = std::move(queue.front());
    queue.pop_front();
    return first;
}

// One job or answer for each signal, as each was queued: an answer may end this object.
void BoostTuning::runQueuedWork()
{
    if (const std::function<void()> job = takeFirst(m_work))
        job();
}

void BoostTuning::runQueuedAnswers()
{
    if (const std::function<void()> answer = takeFirst(m_answers))
        answer();
}

void BoostTuning::pass(quint32 sessionPid, std::optional<QList<ProcessEntry>> processes, BoostTickSettings settings,
                       std::function<void(std::optional<TunerStatus>)> done)
{
    post([this, sessionPid, processes = std::move(processes), settings = std::move(settings), done = std::move(done)](ProcessTuner &tuner) {
        const std::optional<TunerStatus> status =
            BoostSession::runPolicyPass(tuner, sessionPid, processes ? *processes : listProcesses(), settings);
        // This object waits for the thread before it goes, so it is there to take the answer.
        answer([done, status] { done(status); });
    });
}

void BoostTuning::restoreAll()
{
    post([](ProcessTuner &tuner) { tuner.restoreAll(); });
}

void BoostTuning::waitForIdle()
{
    std::latch idle(1);
    post([&idle](ProcessTuner &) { idle.count_down(); });
    idle.wait();
}
