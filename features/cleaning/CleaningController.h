#pragma once

#include "features/cleaning/CleanLocation.h"
#include "features/cleaning/CleanScanQueue.h"
#include "features/cleaning/ShaderResetSuggestion.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AppContext;
class CleanRunDriver;
struct CleanRunHost;
struct CleanScanResult;
template <typename T>
class QFutureWatcher;

// The cleaning feature behind the facade: the catalogue the page shows, the size scan and the
// selection sizes it feeds, the shader-cache reset suggestion, and the clean runs. Lives on the
// GUI thread; the scan and each item of a run work on the global thread pool. Emits the facade's
// cleaning signals itself.
class CleaningController : public QObject
{
    Q_OBJECT

public:
    // startFeedbackPrompt arms the facade's feedback prompt after a successful interactive run.
    CleaningController(AppContext &context, std::function<void()> startFeedbackPrompt);
    // Cancels the scan and the item in flight, and waits for both: they may still walk or delete.
    ~CleaningController() override;

    // Per item the flags the page needs; looked at on disk once, kept for the process's life.
    QVariantMap catalogue() const;

    QVariantMap sizes() const { return m_sizes; }
    bool scanning() const { return m_scanQueue.scanning(); }
    // Starts a size scan, or has one more follow the scan that runs.
    void refreshSizes();
    double selectionMb(const QStringList &names) const;
    double selectionTrashMb(const QStringList &names) const;

    bool shaderResetSuggested() const { return m_shader.suggested(); }
    void dismissShaderResetSuggestion();

    CleanRunDriver &run() const { return *m_run; }

    // The program is quitting: the scan and the run's item stop at their next check, and no
    // further scan or item starts.
    void shutDown();

private:
    friend class CleaningTestAccess;

    CleanRunHost runHost(std::function<void()> startFeedbackPrompt);
    void startScan();
    void onScanFinished();

    AppContext &m_context;
    CleanScanQueue m_scanQueue;
    QFutureWatcher<CleanScanResult> *m_scanWatcher = nullptr;
    // Shared with the running scan task, which reads it inside every walk.
    std::shared_ptr<std::atomic<bool>> m_scanCancel = std::make_shared<std::atomic<bool>>(false);
    QVariantMap m_sizes;
    QHash<QString, double> m_locationSizes;
    QHash<QString, QList<CleanLocation>> m_itemLocations;
    ShaderResetSuggestion m_shader;
    mutable std::optional<QVariantMap> m_catalogue;
    CleanRunDriver *m_run = nullptr;
};
