#include "features/cleaning/CleanRunSummary.h"

#include "features/cleaning/CleanCatalogue.h"
#include "platform/masking/SecretMasking.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>

namespace {

QVariantMap note(const QString &name, const QString &kind, int count)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}, {QStringLiteral("count"), count}};
}

struct Reason
{
    const char *kind;
    const char *english;
    const char *polish;
};

// The reasons an item was not cleaned as a whole, in the order the summary lists them.
const Reason kReasons[] = {
    {"appOpen", "the app is open", "program jest otwarty"},
    {"gameRunning", "a game is running (shader cache)", "trwa gra (cache shaderów)"},
    {"admin", "needs administrator rights", "wymaga uprawnień administratora"},
    {"rootLink", "the folder is a link", "folder jest dowiązaniem"},
    {"noRecycleBin", "the Recycle Bin is turned off", "Kosz jest wyłączony"},
    {"unsupported", "not available on this system", "niedostępne w tym systemie"},
    {"failed", "did not complete", "nie powiodło się"},
};

// Kinds that mean an item was not cleaned as a whole; a Recycle Bin that is off is none of them.
bool isBlockingKind(const QString &kind)
{
    static const QSet<QString> kinds = {QStringLiteral("gameRunning"), QStringLiteral("appOpen"),     QStringLiteral("admin"),
                                        QStringLiteral("rootLink"),    QStringLiteral("unsupported"), QStringLiteral("failed")};
    return kinds.contains(kind);
}

} // namespace

QVariantList cleanNotesOf(const QString &name, const CleanItemResult &result)
{
    QVariantList notes;
    if (!result.skipKind.isEmpty())
        notes.append(note(name, result.skipKind, 1));
    if (result.failed)
        notes.append(note(name, QStringLiteral("failed"), 1));
    if (result.noRoom != 0) {
        // Not in use and not refused: the disk had no room for what the cleaning writes.
        QVariantMap full = note(name, QStringLiteral("diskFull"), result.noRoom);
        full.insert(QStringLiteral("folder"), result.fullFolder);
        notes.append(full);
    }
    const std::pair<const char *, qint32> counts[] = {
        {"adminPart", result.adminPart}, {"browserOpen", result.browserOpen}, {"links", result.links},
        {"denied", result.denied},       {"locked", result.locked},           {"tooBigForBin", result.tooBigForBin},
    };
    for (const auto &[kind, count] : counts) {
        if (count != 0)
            notes.append(note(name, QLatin1String(kind), count));
    }
    return notes;
}

QString cleanAuditMessage(const CleanItemResult &result)
{
    QStringList parts;
    parts.append(QStringLiteral("freed %1 MB").arg(result.freedMb, 0, 'f', 1));
    if (result.trashedMb > 0)
        parts.append(QStringLiteral("to Recycle Bin %1 MB").arg(result.trashedMb, 0, 'f', 1));
    if (!result.skipKind.isEmpty())
        parts.append(QStringLiteral("skipped: ") + result.skipKind);
    if (result.failed)
        parts.append(QStringLiteral("ERR"));
    if (result.locked != 0 || result.denied != 0 || result.links != 0)
        parts.append(QStringLiteral("in use %1, no access %2, links %3").arg(result.locked).arg(result.denied).arg(result.links));
    if (result.adminPart != 0)
        parts.append(QStringLiteral("admin parts %1").arg(result.adminPart));
    if (result.browserOpen != 0)
        parts.append(QStringLiteral("open browsers %1").arg(result.browserOpen));
    if (result.noRoom != 0)
        parts.append(QStringLiteral("no room on the disk of %1 for %2").arg(result.fullFolder).arg(result.noRoom));
    if (result.cancelled)
        parts.append(QStringLiteral("cancelled"));
    if (!result.detail.isEmpty())
        parts.append(maskedHead(result.detail, 200));
    return parts.join(QStringLiteral("; "));
}

CleanRunSummary summarizeCleanRun(const CleanRunTotals &totals)
{
    const auto text = [&](const char *polish, const char *english) {
        return totals.english ? QString::fromUtf8(english) : QString::fromUtf8(polish);
    };
    const auto formatSize = [&](double mb) {
        return totals.formatSize ? totals.formatSize(mb) : QString::number(mb, 'f', 0) + QStringLiteral(" MB");
    };
    CleanRunSummary summary;

    QHash<QString, int> totalByKind;
    QHash<QString, int> notesByKind;
    QSet<QString> blockedNames;
    for (const QVariant &entry : totals.notes) {
        const QVariantMap n = entry.toMap();
        const QString kind = n.value(QStringLiteral("kind")).toString();
        totalByKind[kind] += n.value(QStringLiteral("count")).toInt();
        ++notesByKind[kind];
        if (isBlockingKind(kind))
            blockedNames.insert(n.value(QStringLiteral("name")).toString());
    }

    // The folders whose disk had no room, each once, in the order the items met them.
    QStringList fullFolders;
    for (const QVariant &entry : totals.notes) {
        const QVariantMap n = entry.toMap();
        const QString folder = n.value(QStringLiteral("folder")).toString();
        if (n.value(QStringLiteral("kind")).toString() == QLatin1String("diskFull") && !fullFolders.contains(folder))
            fullFolders.append(folder);
    }
    summary.fullFolders = fullFolders;

    if (!totals.cancelled) {
        summary.startFeedbackPrompt = !totals.scheduled && notesByKind.value(QStringLiteral("failed")) == 0 && fullFolders.isEmpty()
                                      && (totals.cleanedMb > 0 || totals.trashedMb > 0);
        if (totals.shaderResetSuggested) {
            for (const QString &name : totals.queue) {
                const auto entry = cleanCatalogueTable().constFind(name);
                if (entry != cleanCatalogueTable().constEnd() && entry->shader && !blockedNames.contains(name)) {
                    summary.dismissShaderSuggestion = true;
                    break;
                }
            }
        }
    }

    bool warning = totals.cancelled;
    QStringList skipped;
    for (const Reason &reason : kReasons) {
        const int n = notesByKind.value(QLatin1String(reason.kind));
        if (n == 0)
            continue;
        skipped.append(QStringLiteral("%1 (%2)").arg(text(reason.polish, reason.english)).arg(n));
        warning = true;
    }

    // The files each full disk kept in place, over all items.
    const auto keptOn = [&](const QString &folder) {
        int kept = 0;
        for (const QVariant &entry : totals.notes) {
            const QVariantMap n = entry.toMap();
            if (n.value(QStringLiteral("kind")).toString() == QLatin1String("diskFull") && n.value(QStringLiteral("folder")).toString() == folder)
                kept += n.value(QStringLiteral("count")).toInt();
        }
        return kept;
    };
    const auto shownFolder = [&](const QString &folder) { return totals.shownFolder ? totals.shownFolder(folder) : folder; };
    // A run that a full disk kept from cleaning anything says so first: "complete – 0 MB freed"
    // would read as a run that found nothing to clean.
    const bool nothingForTheDisk = !totals.cancelled && !fullFolders.isEmpty() && totals.cleanedMb <= 0 && totals.trashedMb <= 0;
    QString message;
    if (nothingForTheDisk) {
        message = text("Niczego nie wyczyszczono: dysk z folderem %1 jest pełny – pliki pozostały na miejscu: %2. Zwolnij miejsce na "
                       "dysku i wyczyść ponownie.",
                       "Nothing was cleaned: the disk holding %1 is full – files left where they were: %2. Free some space on the "
                       "disk and clean again.")
                      .arg(shownFolder(fullFolders.first()))
                      .arg(keptOn(fullFolders.first()));
    } else {
        message = totals.cancelled ? text("Czyszczenie przerwane – zwolniono %1.", "Cleaning stopped – %1 freed.")
                                   : text("Czyszczenie zakończone – zwolniono %1.", "Cleaning complete – %1 freed.");
        message = message.arg(formatSize(totals.cleanedMb));
    }
    if (totals.trashedMb > 0)
        message += text(" Do Kosza przeniesiono %1 (można je przywrócić).", " %1 moved to the Recycle Bin (can be restored).")
                       .arg(formatSize(totals.trashedMb));
    if (!skipped.isEmpty())
        message += text(" Pominięto: ", " Skipped: ") + skipped.join(QStringLiteral(", ")) + QLatin1Char('.');

    QStringList files;
    const auto addFiles = [&](const char *kind, const char *polish, const char *english) {
        const int total = totalByKind.value(QLatin1String(kind));
        if (total != 0)
            files.append(text(polish, english).arg(total));
    };
    addFiles("locked", "w użyciu %1", "in use %1");
    addFiles("denied", "bez dostępu %1", "no access %1");
    addFiles("links", "dowiązania %1", "links %1");
    addFiles("tooBigForBin", "za duże do Kosza %1", "too big for the Recycle Bin %1");
    if (totalByKind.value(QStringLiteral("links")) != 0)
        warning = true;
    if (!files.isEmpty())
        message += text(" Pliki pominięte: ", " Files skipped: ") + files.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (totalByKind.value(QStringLiteral("browserOpen")) != 0) {
        message += text(" Pominięto pliki otwartych przeglądarek (zamknij je, aby je wyczyścić).",
                        " Files of open browsers were skipped (close them to clean those).");
        warning = true;
    }
    if (totalByKind.value(QStringLiteral("adminPart")) != 0)
        message += text(" Część pozycji wymaga uprawnień administratora.", " Some parts need administrator rights.");
    // A full disk is told once for the run, with the files it kept in place over all items.
    for (qsizetype i = nothingForTheDisk ? 1 : 0; i < fullFolders.size(); ++i) {
        message += text(" Dysk z folderem %1 jest pełny – pliki pozostały na miejscu: %2. Zwolnij miejsce na dysku i wyczyść ponownie.",
                        " The disk holding %1 is full – files left where they were: %2. Free some space on the disk and clean again.")
                       .arg(shownFolder(fullFolders.at(i)))
                       .arg(keptOn(fullFolders.at(i)));
    }
    if (!fullFolders.isEmpty())
        warning = true;

    summary.message = message;
    summary.type = warning ? QStringLiteral("warning") : QStringLiteral("success");
    return summary;
}
