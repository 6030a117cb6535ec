// Cleaning: the facade's members forward to the cleaning controller.

#include "features/core/Backend.h"

#include "features/cleaning/CleanRunDriver.h"
#include "features/cleaning/CleaningController.h"
#include "features/cleaning/CleaningSchedule.h"
#include "features/core/AppContext.h"

#include <QTimer>

void Backend::attachCleaning()
{
    // A clean run that went well gives the feedback prompt's rules their turn.
    m_cleaning.reset(new CleaningController(*m_context, [this] { startFeedbackCheck(); }));
    CleaningSchedule &schedule = m_cleaning->schedule();
    m_context->addSettingsLoader([&schedule] { schedule.load(); });
    m_context->addSettingsReset([&schedule] { schedule.reset(); });
}

void Backend::stopCleaning()
{
    m_cleaning->shutDown();
}

QVariantMap Backend::cleanCatalogue() const
{
    return m_cleaning->catalogue();
}

QVariantMap Backend::cleanSizes() const
{
    return m_cleaning->sizes();
}

bool Backend::cleaningScanning() const
{
    return m_cleaning->scanning();
}

bool Backend::cleanWorking() const
{
    return m_cleaning->run().cleanWorking();
}

double Backend::cleanedMb() const
{
    return m_cleaning->run().cleanedMb();
}

double Backend::cleanProgress() const
{
    return m_cleaning->run().cleanProgress();
}

bool Backend::cleanCancelling() const
{
    return m_cleaning->run().cleanCancelling();
}

double Backend::cleanTrashedMb() const
{
    return m_cleaning->run().cleanTrashedMb();
}

QVariantList Backend::cleanNotes() const
{
    return m_cleaning->run().cleanNotes();
}

QString Backend::currentCleaningItem() const
{
    return m_cleaning->run().currentCleaningItem();
}

bool Backend::shaderResetSuggested() const
{
    return m_cleaning->shaderResetSuggested();
}

void Backend::cleanSystemChecked(const QVariantList &items, const QVariantList &checked)
{
    m_cleaning->run().cleanSystemChecked(items, checked);
}

void Backend::startClean()
{
    m_cleaning->run().startClean();
}

void Backend::cancelPendingClean()
{
    m_cleaning->run().cancelPendingClean();
}

void Backend::cancelCleaning()
{
    m_cleaning->run().cancelCleaning();
}

void Backend::refreshCleanSizes()
{
    m_cleaning->refreshSizes();
}

double Backend::cleanSelectionMb(const QStringList &names)
{
    return m_cleaning->selectionMb(names);
}

double Backend::cleanSelectionTrashMb(const QStringList &names)
{
    return m_cleaning->selectionTrashMb(names);
}

void Backend::dismissShaderResetSuggestion()
{
    m_cleaning->dismissShaderResetSuggestion();
}
