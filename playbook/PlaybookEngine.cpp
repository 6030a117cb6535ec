#include "playbook/PlaybookEngine.h"

#include "playbook/PlaybookCatalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kResourceCatalogue = QStringLiteral(":/playbook/tweaks");

} // namespace

QString PlaybookEngine::findCatalogueRoot() const
{
    if (!m_catalogueFolderForTesting.isEmpty()) {
        const QFileInfo folder(m_catalogueFolderForTesting);
        return folder.isDir() ? folder.absoluteFilePath() : QString();
    }
    return QFileInfo(kResourceCatalogue).isDir() ? kResourceCatalogue : QString();
}

int PlaybookEngine::loadCatalogue()
{
    m_tweaks.clear();
    m_tweakIndex.clear();
    m_catalogueProblems.clear();
    m_catalogueRoot = findCatalogueRoot();
    if (m_catalogueRoot.isEmpty())
        return 0;

    // Regular files only: hidden and system files are not listed, and folders reached through
    // symbolic links are not entered.
    QStringList paths;
    QDirIterator it(m_catalogueRoot, {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    std::stable_sort(paths.begin(), paths.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    for (const QString &path : std::as_const(paths)) {
        QStringList problems;
        PlaybookTweak tweak = loadTweakFile(path, m_catalogueRoot, &problems);
        for (const QString &problem : std::as_const(problems)) {
            const QString line = QDir(m_catalogueRoot).relativeFilePath(path) + QStringLiteral(": ") + problem;
            // Items the builder passes over are expected on most machines (a program Windows lacks,
            // files the catalogue does not carry): they are listed, not logged at every load. A
            // document or line that cannot be read at all is a fault of the document and is logged.
            if (!problem.startsWith(QLatin1String("item ")))
                qWarning("PlaybookEngine: tweak document %s", qPrintable(line));
            m_catalogueProblems.append(line);
        }
        if (tweak.id.isEmpty() || tweak.actions.isEmpty())
            continue;
        // A later document with the same id takes the index; the earlier one stays in the list.
        m_tweakIndex.insert(tweak.id, int(m_tweaks.size()));
        m_tweaks.append(std::move(tweak));
    }
    return int(m_tweaks.size());
}

const PlaybookTweak *PlaybookEngine::findTweak(const QString &id) const
{
    const auto it = m_tweakIndex.constFind(id);
    if (it == m_tweakIndex.cend())
        return nullptr;
    return &m_tweaks.at(*it);
}
