#include "FakeBackend.h"

FakeBackend::FakeBackend(QObject *parent)
    : QObject(parent)
{
    m_settingsMap = {
        {QStringLiteral("notifications"), true},
        {QStringLiteral("uiAnimations"), true},
        {QStringLiteral("appLanguage"), QStringLiteral("en")},
        {QStringLiteral("appTheme"), QStringLiteral("dark")},
    };
}

void FakeBackend::record(const QString &name, const QVariantList &arguments)
{
    m_calls.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}});
    emit callsChanged();
}

void FakeBackend::setSetting(const QString &key, bool value)
{
    record(QStringLiteral("setSetting"), {key, value});
}

void FakeBackend::setSelection(const QString &group, const QString &name, bool selected)
{
    record(QStringLiteral("setSelection"), {group, name, selected});
}

void FakeBackend::setSelections(const QString &group, const QStringList &names)
{
    record(QStringLiteral("setSelections"), {group, names});
}

void FakeBackend::resetAllSettings()
{
    record(QStringLiteral("resetAllSettings"), {});
}

void FakeBackend::reloadPlaybook()
{
    record(QStringLiteral("reloadPlaybook"), {});
}

void FakeBackend::clearCalls()
{
    m_calls.clear();
    emit callsChanged();
}
