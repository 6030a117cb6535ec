#pragma once

#include "features/booster/BoostSession.h"
#include "features/booster/ProcessTuner.h"

#include <QObject>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The process tuner on a thread of its own, which also takes the detection tick's process
// snapshot. A pass opens, reads and changes hundreds of processes and writes the tuner's journal
// before it changes any: work for a worker, never for the GUI thread. Everything asked runs there
// in the order it was asked, the journal's recovery first; each answer comes back to the GUI
// thread, and none after this object has gone.
class BoostTuning : public QObject
{
    Q_OBJECT

public:
    // Makes the tuner (which reads what the system supports); recover() is asked next, before
    // anything else.
    explicit BoostTuning(const QString &journalPath, QObject *parent = nullptr);
    // Gives everything back and closes the tuner's handles on its thread, and waits for it.
    ~BoostTuning() override;

    // Has the thread give back what an interrupted run left, telling reporter of a journal it
    // could not read (the reporter must be safe to call from the tuner's thread), and, when the
    // journal cannot tell, putting back what suspects name.
    void recover(StateFileReporter reporter, TuningSuspects suspects);
    // Fixed once the tuner is made.
    QString shieldStatus() const { return m_shieldStatus; }

    // One policy pass of the session's game over the snapshot (BoostSession::runPolicyPass), or
    // over one taken there when none is given; done runs on the GUI thread with its status, none
    // when this program's own Windows session could not be read. Not called if this object goes
    // first.
    void pass(quint32 sessionPid, std::optional<QList<ProcessEntry>> processes, BoostTickSettings settings,
              std::function<void(std::optional<TunerStatus>)> done);
    // Gives everything back (after the passes asked before).
    void restoreAll();
    // Any other work of the booster's on the machine: done gets its result on the GUI thread.
    template <typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done)
    {
        post([this, work = std::move(work), done = std::move(done)](ProcessTuner &) {
            answer([done, result = work()] { done(result); });
        });
    }
    // Waits until everything asked so far has run (its answers are then queued to the GUI thread).
    void waitForIdle();

signals:
    // Work, or an answer, waits in its queue: the tuner's thread, or the GUI thread, takes one.
    void workQueued();
    void answerQueued();

private:
    // Runs work on the tuner's thread, after what was asked before.
    void post(std::function<void(ProcessTuner &)> work);
    void queueWork(std::function<void()> job);
    // Runs an answer on the GUI thread, after the answers given before; from the tuner's thread.
    void answer(std::function<void()> answer);
    std::function<void()> takeFirst(std::deque<std::function<void()>> &queue);
    void runQueuedWork();
    void runQueuedAnswers();

    // Work and answers cross between the threads in these queues, under a standard mutex, and the
    // signals only wake the other side: Qt's event queue orders what it carries under locks inside
    // Qt that ThreadSanitizer cannot see, so nothing of ours travels in it (the connections are
    // made before the thread starts).
    std::mutex m_queues;
    std::deque<std::function<void()>> m_work;
    std::deque<std::function<void()>> m_answers;
    QThread m_thread;
    QObject *m_worker = nullptr;
    std::unique_ptr<ProcessTuner> m_tuner;
    QString m_shieldStatus;
};
