#include "tests/support/QuickTestSupport.h"

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/statefile/StateFileWriter.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace QuickTestSupport {

std::unique_ptr<Backend> readyBackend()
{
    auto backend = std::make_unique<Backend>();
    BackendTestAccess::setLanguage(*backend, QStringLiteral("en"));
    backend->setSetting(QStringLiteral("auditLog"), true);
    backend->reloadPlaybook();
    return waitForPlan(*backend) ? std::move(backend) : nullptr;
}

bool waitForPlan(Backend &backend)
{
    return QTest::qWaitFor(
        [&] {
            const QVariantMap plan = backend.quickOptimizationPlan();
            return plan.value(QStringLiteral("ready")).toBool() && !plan.value(QStringLiteral("checking")).toBool();
        },
        kPatienceMs);
}

QString quickStatePath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("quick_optimization.json"));
}

QJsonObject storedQuickState()
{
    // The record as on disk once every save the program asked for is done.
    StateFileWriter::instance().flush();
    QFile file(quickStatePath());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

} // namespace QuickTestSupport
