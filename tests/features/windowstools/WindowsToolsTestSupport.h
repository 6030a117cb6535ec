#pragma once

#include "platform/Registry.h"

#include <QString>

#include <optional>

class TestMachine;
class WindowsTools;

// What the Windows tools' tests share: waiting for a script run, the user's registry values, and
// a desktop shell under another account.
namespace WindowsToolsTest {

// Waits until no script process runs; false when one still runs after timeoutMs.
bool waitIdle(WindowsTools &tools, int timeoutMs = 60000);
// Starts a confirmed action and waits for its end; false when it did not start or end.
bool runToEnd(WindowsTools &tools, const QString &action);

std::optional<platform::RegValue> userValue(const QString &key, const QString &name);
void setUserValue(const QString &key, const QString &name, const platform::RegValue &value);
void setMachineValue(const QString &key, const QString &name, const platform::RegValue &value);

// The desktop shell runs under another account than this process (an elevation prompt answered
// with another administrator's password).
void shellUnderOtherAccount(TestMachine &machine);

} // namespace WindowsToolsTest
