#include "features/tweakguard/WindowsBuildText.h"

#include "platform/Machine.h"
#include "platform/Registry.h"

#include <algorithm>
#include <limits>

QString windowsBuildText()
{
    using namespace platform;
    static constexpr qsizetype bufferBytes = 128;
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    RegValue build;
    if (registry().queryValue(RegHive::LocalMachine, key, QStringLiteral("CurrentBuild"), &build) != 0 || build.type != RegType::Sz)
        return {};
    const QString raw = build.toString();
    if ((raw.size() + 1) * qsizetype(sizeof(char16_t)) > bufferBytes)
        return {};
    const QString text = raw.trimmed();
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber, 10);
    if (text.isEmpty() || !isNumber || number < 0 || number > std::numeric_limits<qint32>::max()
        || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })) {
        return {};
    }
    RegValue ubr;
    if (registry().queryValue(RegHive::LocalMachine, key, QStringLiteral("UBR"), &ubr) != 0 || ubr.type != RegType::Dword)
        return text;
    return text + QLatin1Char('.') + QString::number(ubr.toDword());
}
