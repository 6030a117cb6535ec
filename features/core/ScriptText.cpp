#include "features/core/ScriptText.h"

QString scriptTextHead(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (limit <= 0)
        return {};
    return text.left(text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit);
}
