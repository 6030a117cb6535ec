#include "tools/WindowsTools.h"

WindowsTools::WindowsTools(std::function<bool()> otherWorkCheck, QObject *parent)
    : QObject(parent)
    , m_otherWork(std::move(otherWorkCheck))
{
}

bool registerStartMenuShortcut()
{
    // Placeholder until the Windows tools land: no shortcut is written.
    return false;
}
