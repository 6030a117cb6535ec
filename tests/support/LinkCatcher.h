#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop's handlers of links: what the program opens with a scheme it catches
// lands in `opened`, so that no browser, store or settings app of the test machine starts. It
// lets its schemes go when it goes.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    ~LinkCatcher() override;

    void catchScheme(const QString &scheme);

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
};
