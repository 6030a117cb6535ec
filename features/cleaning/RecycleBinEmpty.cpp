#include "features/cleaning/RecycleBinEmpty.h"

#include "platform/Machine.h"
#include "platform/RecycleBin.h"

namespace {

constexpr qint64 kMegabyte = 1048576;

std::optional<qint64> binBytes()
{
    qint64 bytes = 0;
    qint64 items = 0;
    if (!platform::hresult::succeeded(platform::recycleBin().query(QString(), &bytes, &items)) || bytes < 0)
        return std::nullopt;
    return bytes;
}

} // namespace

RecycleBinEmptyOutcome judgeRecycleBinEmpty(std::optional<qint64> before, platform::HResult result, std::optional<qint64> after)
{
    RecycleBinEmptyOutcome outcome;
    if (platform::hresult::succeeded(result) || (after && *after <= kMegabyte)) {
        outcome.freedBytes = before.value_or(0);
        return outcome;
    }
    outcome.failed = true;
    outcome.detail = QStringLiteral("SHEmptyRecycleBin 0x%1").arg(quint32(result), 8, 16, QLatin1Char('0'));
    return outcome;
}

RecycleBinEmptyOutcome emptyRecycleBins()
{
    const std::optional<qint64> before = binBytes();
    const platform::HResult result = platform::recycleBin().empty(QString());
    std::optional<qint64> after;
    if (!platform::hresult::succeeded(result))
        after = binBytes();
    return judgeRecycleBinEmpty(before, result, after);
}
