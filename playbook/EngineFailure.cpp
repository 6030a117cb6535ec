#include "playbook/EngineFailure.h"

#include "playbook/PlaybookNoRollback.h"

#include <exception>

EngineFailure caughtEngineFailure()
{
    try {
        throw;
    } catch (const QString &message) {
        return {message, false};
    } catch (const PlaybookNoRollback &failure) {
        return {failure.message, true};
    } catch (const std::exception &failure) {
        return {QString::fromUtf8(failure.what()), false};
    } catch (...) {
        return {QStringLiteral("Unknown error"), false};
    }
}
