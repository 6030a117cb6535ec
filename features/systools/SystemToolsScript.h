#pragma once

#include <QString>

// The PowerShell scripts of the system tools ship as resources (":/systools/<name>.ps1"), one
// statement per line for reading. They run as a single line with statements separated by "; ",
// so that the audit log, which records a script's text, keeps one line per run.

// The script as it runs: comment and blank lines left out, the rest trimmed and joined by "; ",
// except after an opening brace and before a closing one, which join with a blank (so "} else {"
// and "} catch {}" stay attached to the block they continue). Empty when the resource is missing.
QString systemToolsScript(const QString &name);
// The same joining for a script text given as lines.
QString joinScriptLines(const QString &text);
