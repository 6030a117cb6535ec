#pragma once

#include <QObject>
#include <QVariantList>

// How a Text item of the window breaks its text into lines, for the tests that check where a
// line may begin: its plain text laid out again with its own font, width and wrap mode, as the
// item lays out plain text.
class TextLines : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The index in the item's text at which each line starts, the first line's (0) included.
    Q_INVOKABLE QVariantList lineStarts(QObject *textItem) const;
};
