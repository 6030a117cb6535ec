#pragma once

#include "FakeService.h"

// A stand-in for the "netTools" root-context property in QML tests.
class FakeNetTools : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY busyChanged)

public:
    explicit FakeNetTools(QObject *parent = nullptr);

signals:
    void busyChanged();

private:
    bool m_busy = false;
};
