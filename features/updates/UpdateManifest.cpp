#include "features/updates/UpdateManifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

ManifestReading readUpdateManifest(const QByteArray &body)
{
    ManifestReading reading;
    if (body.size() > kMaxManifestBytes) {
        reading.problem = ManifestReading::Problem::TooLarge;
        reading.detail = manifestTooLargeDetail();
        return reading;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reading.problem = ManifestReading::Problem::NotJson;
        reading.detail = error.errorString();
        return reading;
    }
    const QJsonObject object = document.object();
    const auto text = [&](const char *key) { return object.value(QLatin1String(key)).toString(); };
    UpdateManifest &m = reading.manifest;
    m.version = text("version").trimmed();
    m.url = text("url").trimmed();
    m.sha256 = text("sha256").trimmed().toLower();
    m.notesPl = text("notes_pl");
    m.notesEn = text("notes_en");
    const QJsonValue required = object.value(QLatin1String("required"));
    m.required = required.isBool() ? required.toBool() : true;
    if (!isUsableVersionText(m.version))
        reading.problem = ManifestReading::Problem::NoVersion;
    return reading;
}

QString manifestTooLargeDetail()
{
    return QStringLiteral("the document is larger than %1 bytes").arg(kMaxManifestBytes);
}

bool isUsableVersionText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,5}(-[A-Za-z0-9]{1,20})?$"));
    return pattern.match(text).hasMatch();
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const auto valueAt = [](const QStringList &parts, qsizetype i) {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        const int value = parts.at(i).toInt(&ok, 10);
        return ok ? value : 0;
    };
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int l = valueAt(left, i);
        const int r = valueAt(right, i);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}
