#include "TextLines.h"

#include <QFont>
#include <QTextLayout>
#include <QTextOption>

QVariantList TextLines::lineStarts(QObject *textItem) const
{
    QVariantList starts;
    if (!textItem)
        return starts;
    const QString text = textItem->property("text").toString();
    const qreal width = textItem->property("width").toReal();
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), textItem->property("font").value<QFont>());
    QTextOption option;
    // Text.WrapMode has QTextOption's values.
    option.setWrapMode(QTextOption::WrapMode(textItem->property("wrapMode").toInt()));
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
    }
    layout.endLayout();
    return starts;
}
