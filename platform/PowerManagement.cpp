#include "platform/PowerManagement.h"

namespace platform {

QString powerFunctionName(PowerFunction function)
{
    switch (function) {
    case PowerFunction::GetActiveScheme:
        return QStringLiteral("PowerGetActiveScheme");
    case PowerFunction::SetActiveScheme:
        return QStringLiteral("PowerSetActiveScheme");
    case PowerFunction::ReadAcValueIndex:
        return QStringLiteral("PowerReadACValueIndex");
    case PowerFunction::WriteAcValueIndex:
        return QStringLiteral("PowerWriteACValueIndex");
    case PowerFunction::ReadDcValueIndex:
        return QStringLiteral("PowerReadDCValueIndex");
    case PowerFunction::WriteDcValueIndex:
        return QStringLiteral("PowerWriteDCValueIndex");
    case PowerFunction::GetPwrCapabilities:
        return QStringLiteral("GetPwrCapabilities");
    case PowerFunction::RegisterEffectivePowerModeNotifications:
        return QStringLiteral("PowerRegisterForEffectivePowerModeNotifications");
    case PowerFunction::UnregisterEffectivePowerModeNotifications:
        return QStringLiteral("PowerUnregisterFromEffectivePowerModeNotifications");
    }
    return {};
}

} // namespace platform
