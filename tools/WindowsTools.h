#pragma once

#include <QObject>

#include <functional>

// The Windows tools: power mode, display refresh-rate trials, gaming settings, taskbar pinning,
// run through an embedded PowerShell script.
// Placeholder until the Windows tools land: no script ever runs.
class WindowsTools : public QObject
{
    Q_OBJECT

public:
    explicit WindowsTools(std::function<bool()> otherWorkCheck, QObject *parent = nullptr);

    void setGameActiveCheck(std::function<bool()> check) { m_gameActive = std::move(check); }
    // A script process runs.
    bool busy() const { return false; }
    // The running script action changes the system.
    bool mutating() const { return false; }

signals:
    void changed();

private:
    std::function<bool()> m_otherWork;
    std::function<bool()> m_gameActive;
};

// Writes the Start-menu shortcut carrying the program's application user-model identifier.
bool registerStartMenuShortcut();
