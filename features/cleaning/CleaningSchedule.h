#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class CleanRunDriver;

// Scheduled cleaning: the interval, the items a run cleans unattended, and the last and next
// runs, kept in the settings store. Emits the facade's schedule signals.
class CleaningSchedule
{
public:
    CleaningSchedule(AppContext &context, CleanRunDriver &run);

    QString interval() const { return m_interval; }
    bool enabled() const { return m_enabled; }
    QString nextRun() const { return m_nextRun; }
    QString lastRun() const { return m_lastRun; }
    QStringList cleanItems() const { return m_cleanItems; }

    // Reads the schedule from the settings store once its start-up defaults are written.
    void load();
    // False, with nothing changed, when interval is not one of the known ones.
    bool setInterval(const QString &interval);
    void setCleanItem(const QString &name, bool enabled);
    // Every setting went back to its default.
    void reset();
    // Starts the run when it is due and nothing holds it.
    void tick();

private:
    void computeNextRun();

    AppContext &m_context;
    CleanRunDriver &m_run;
    QString m_interval = QStringLiteral("off");
    bool m_enabled = false;
    QString m_nextRun;
    QString m_lastRun;
    QStringList m_cleanItems;
};
