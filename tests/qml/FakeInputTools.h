#pragma once

#include "FakeService.h"

#include <QVariantMap>

// A stand-in for the "inputTools" root-context property in QML tests, with the members of
// InputTools (tst_inputtools checks that they stay the same). Tests set the maps, the stored
// reaction results and the clock directly.
class FakeInputTools : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(bool mouseTestRunning MEMBER m_mouseTestRunning NOTIFY mouseTestChanged)
    Q_PROPERTY(QVariantMap mouseTest MEMBER m_mouseTest NOTIFY mouseTestChanged)
    Q_PROPERTY(double reactionBestMs MEMBER m_reactionBestMs NOTIFY reactionChanged)
    Q_PROPERTY(double reactionLastAverageMs MEMBER m_reactionLastAverageMs NOTIFY reactionChanged)
    // Test control: what nowMs() reads.
    Q_PROPERTY(double clockMs MEMBER m_clockMs)

public:
    explicit FakeInputTools(QObject *parent = nullptr);

    Q_INVOKABLE void startMouseTest();
    Q_INVOKABLE void stopMouseTest();
    Q_INVOKABLE double nowMs() const { return m_clockMs; }
    Q_INVOKABLE void saveReactionResult(double averageMs, double bestRoundMs);
    Q_INVOKABLE void resetReactionResults();

signals:
    void mouseTestChanged();
    void reactionChanged();

private:
    bool m_mouseTestRunning = false;
    QVariantMap m_mouseTest{{QStringLiteral("running"), false}, {QStringLiteral("stopReason"), QString()}};
    double m_reactionBestMs = -1;
    double m_reactionLastAverageMs = -1;
    double m_clockMs = 0;
};
