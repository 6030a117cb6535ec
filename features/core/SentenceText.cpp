#include "features/core/SentenceText.h"

QString withFullStop(const QString &text)
{
    static const QString closing = QStringLiteral(".!?\u2026");
    if (!text.isEmpty() && closing.contains(text.back()))
        return text;
    return text + QLatin1Char('.');
}
