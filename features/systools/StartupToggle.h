#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>

// Turning one startup entry on or off the way Task Manager does: its StartupApproved value is
// written, never its Run value or its file; only a file an older version marked as off is
// renamed back. Runs on the GUI thread (registry and file operations only).

struct StartupToggleRequest
{
    QVariantList items; // the startup list as last stored
    QString id;
    bool enable = false;
    bool elevated = false;
    QDateTime nowUtc; // the moment written into a value that turns an entry off
};

struct StartupToggleResult
{
    enum class Kind {
        Missing, // the entry is gone: warning, rescan
        ProtectedRefused, // security software is never turned off: warning only
        NothingToDo, // already in the asked state: rescan only
        AdminRequired, // a machine-wide entry without elevation: nothing written, nothing else
        Applied, // written (ok or failed): audit line, message, rescan
    };
    Kind kind = Kind::Missing;
    bool ok = false;
    // For Applied: the audit text ("startup disable: …") whose outcome is "ok" or "failed".
    QString auditText;
    // The program's own Run value changed: the autostart setting to store.
    std::optional<bool> autostart;
    // The notification to post; empty when none.
    QString messagePl;
    QString messageEn;
    QString messageType;
    bool rescan = false;
};

StartupToggleResult applyStartupToggle(const StartupToggleRequest &request);
