#include "features/cleaning/CleanRunSummary.h"

#include <QTest>

// What a clean run tells the user and the audit log: each item's notes and audit line, and the
// one sentence at the end with its type, the feedback prompt and the shader-cache suggestion.
class TestCleanRunSummary : public QObject
{
    Q_OBJECT

private slots:
    void notesInOrder();
    void auditMessage();
    void sentence_data();
    void sentence();
    void followUps_data();
    void followUps();
};

namespace {

QVariantMap note(const char *name, const char *kind, int count = 1)
{
    return {{"name", QLatin1String(name)}, {"kind", QLatin1String(kind)}, {"count", count}};
}

// As the application formats sizes: whole megabytes, gigabytes with one decimal from 1024 MB.
// A full disk's note, of the folder whose disk it is.
QVariantMap fullNote(const char *name, int count, const char *folder)
{
    QVariantMap n = note(name, "diskFull", count);
    n.insert("folder", QLatin1String(folder));
    return n;
}

QString formatSize(double mb)
{
    return mb >= 1024 ? QString::number(mb / 1024, 'f', 1) + " GB" : QString::number(mb, 'f', 0) + " MB";
}

} // namespace

void TestCleanRunSummary::notesInOrder()
{
    CleanItemResult r;
    r.skipKind = "appOpen";
    r.failed = true;
    r.tooBigForBin = 1;
    r.locked = 2;
    r.denied = 3;
    r.links = 4;
    r.browserOpen = 5;
    r.adminPart = 6;
    r.noRoom = 7;
    r.fullFolder = "D/Cache";
    const QVariantList notes = cleanNotesOf("Cache Chrome", r);
    QStringList kinds;
    QList<int> counts;
    for (const QVariant &n : notes) {
        QCOMPARE(n.toMap().value("name").toString(), QStringLiteral("Cache Chrome"));
        kinds.append(n.toMap().value("kind").toString());
        counts.append(n.toMap().value("count").toInt());
    }
    QCOMPARE(kinds, (QStringList{"appOpen", "failed", "diskFull", "adminPart", "browserOpen", "links", "denied", "locked", "tooBigForBin"}));
    QCOMPARE(counts, (QList<int>{1, 1, 7, 6, 5, 4, 3, 2, 1}));
    QCOMPARE(notes.at(2).toMap().value("folder").toString(), QStringLiteral("D/Cache"));
    QCOMPARE(cleanNotesOf("Kosz", CleanItemResult()), QVariantList());
}

void TestCleanRunSummary::auditMessage()
{
    CleanItemResult downloads;
    downloads.trashedMb = 512.43;
    downloads.locked = 2;
    QCOMPARE(cleanAuditMessage(downloads), QStringLiteral("freed 0.0 MB; to Recycle Bin 512.4 MB; in use 2, no access 0, links 0"));
    CleanItemResult everything;
    everything.freedMb = 3.24;
    everything.skipKind = "admin";
    everything.failed = true;
    everything.adminPart = 2;
    everything.browserOpen = 1;
    everything.cancelled = true;
    everything.detail = QString(250, 'd');
    QCOMPARE(cleanAuditMessage(everything), QStringLiteral("freed 3.2 MB; skipped: admin; ERR; admin parts 2; open browsers 1; cancelled; ")
                                                + QString(200, 'd'));
}

void TestCleanRunSummary::sentence_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("english");
    QTest::addColumn<double>("cleanedMb");
    QTest::addColumn<double>("trashedMb");
    QTest::addColumn<QVariantList>("notes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");

    QTest::newRow("freed only") << false << true << 1536.0 << 0.0 << QVariantList() << "Cleaning complete – 1.5 GB freed." << "success";
    QTest::newRow("the full sentence")
        << false << true << 300.0 << 80.0
        << QVariantList{note("Cache Discord", "appOpen"), note("Pliki tymczasowe", "locked", 2), note("Cache Steam", "locked")}
        << "Cleaning complete – 300 MB freed. 80 MB moved to the Recycle Bin (can be restored). Skipped: the app is open (1). "
           "Files skipped: in use 3."
        << "warning";
    QTest::newRow("stopped before anything") << true << true << 0.0 << 0.0 << QVariantList() << "Cleaning stopped – 0 MB freed." << "warning";
    QTest::newRow("stopped, Polish") << true << false << 0.0 << 0.0 << QVariantList() << "Czyszczenie przerwane – zwolniono 0 MB." << "warning";
    QTest::newRow("skipped items count notes, not their counts")
        << false << true << 10.0 << 0.0 << QVariantList{note("a", "admin"), note("b", "admin"), note("c", "noRecycleBin")}
        << "Cleaning complete – 10 MB freed. Skipped: needs administrator rights (2), the Recycle Bin is turned off (1)." << "warning";
    QTest::newRow("administrator parts alone") << false << true << 10.0 << 0.0 << QVariantList{note("a", "adminPart", 4)}
                                               << "Cleaning complete – 10 MB freed. Some parts need administrator rights." << "success";
    QTest::newRow("one link") << false << true << 10.0 << 0.0 << QVariantList{note("a", "links")}
                              << "Cleaning complete – 10 MB freed. Files skipped: links 1." << "warning";
    QTest::newRow("files in use alone") << false << true << 10.0 << 0.0 << QVariantList{note("a", "locked", 5)}
                                        << "Cleaning complete – 10 MB freed. Files skipped: in use 5." << "success";
    QTest::newRow("open browsers") << false << true << 10.0 << 0.0 << QVariantList{note("a", "browserOpen", 2)}
                                   << "Cleaning complete – 10 MB freed. Files of open browsers were skipped (close them to clean those)."
                                   << "warning";
    QTest::newRow("an unknown kind shows nowhere") << false << true << 10.0 << 0.0 << QVariantList{note("a", "strange", 9)}
                                                   << "Cleaning complete – 10 MB freed." << "success";
    // A full disk is told once for the run, with the files it kept over every item, and is no
    // success; files kept by it are not in use. A run it kept from cleaning anything begins
    // with it, never with "complete – 0 MB freed".
    QTest::newRow("a full disk")
        << false << true << 0.0 << 0.0 << QVariantList{fullNote("Folder Pobrane", 3, "D/Downloads"), fullNote("Pliki tymczasowe", 2, "D/Downloads")}
        << "Nothing was cleaned: the disk holding D/Downloads is full – files left where they were: 5. Free some space on the disk and "
           "clean again."
        << "warning";
    QTest::newRow("a full disk, Polish")
        << false << false << 0.0 << 0.0 << QVariantList{fullNote("Folder Pobrane", 3, "D/Downloads")}
        << "Niczego nie wyczyszczono: dysk z folderem D/Downloads jest pełny – pliki pozostały na miejscu: 3. Zwolnij miejsce na dysku "
           "i wyczyść ponownie."
        << "warning";
    QTest::newRow("two full disks and an open app")
        << false << true << 0.0 << 0.0
        << QVariantList{note("Cache Discord", "appOpen"), fullNote("Folder Pobrane", 3, "D/Downloads"), fullNote("Pliki tymczasowe", 2, "E/Temp")}
        << "Nothing was cleaned: the disk holding D/Downloads is full – files left where they were: 3. Free some space on the disk and "
           "clean again. Skipped: the app is open (1). The disk holding E/Temp is full – files left where they were: 2. Free some space "
           "on the disk and clean again."
        << "warning";
    QTest::newRow("a full disk after some was freed")
        << false << true << 10.0 << 0.0 << QVariantList{fullNote("Folder Pobrane", 3, "D/Downloads")}
        << "Cleaning complete – 10 MB freed. The disk holding D/Downloads is full – files left where they were: 3. Free some space on the "
           "disk and clean again."
        << "warning";
    QTest::newRow("a full disk, stopped")
        << true << true << 0.0 << 0.0 << QVariantList{fullNote("Folder Pobrane", 3, "D/Downloads")}
        << "Cleaning stopped – 0 MB freed. The disk holding D/Downloads is full – files left where they were: 3. Free some space on the "
           "disk and clean again."
        << "warning";
    QTest::newRow("everything, Polish")
        << false << false << 2048.0 << 12.0
        << QVariantList{note("a", "failed"), note("b", "gameRunning"), note("c", "unsupported"), note("d", "rootLink"),
                        note("e", "denied", 2), note("f", "tooBigForBin", 3), note("g", "links", 4), note("h", "browserOpen"),
                        note("i", "adminPart")}
        << "Czyszczenie zakończone – zwolniono 2.0 GB. Do Kosza przeniesiono 12 MB (można je przywrócić). Pominięto: trwa gra (cache "
           "shaderów) (1), folder jest dowiązaniem (1), niedostępne w tym systemie (1), nie powiodło się (1). Pliki pominięte: bez "
           "dostępu 2, dowiązania 4, za duże do Kosza 3. Pominięto pliki otwartych przeglądarek (zamknij je, aby je wyczyścić). Część "
           "pozycji wymaga uprawnień administratora."
        << "warning";
}

void TestCleanRunSummary::sentence()
{
    QFETCH(bool, cancelled);
    QFETCH(bool, english);
    QFETCH(double, cleanedMb);
    QFETCH(double, trashedMb);
    QFETCH(QVariantList, notes);
    QFETCH(QString, message);
    QFETCH(QString, type);
    CleanRunTotals totals;
    totals.cancelled = cancelled;
    totals.english = english;
    totals.cleanedMb = cleanedMb;
    totals.trashedMb = trashedMb;
    totals.notes = notes;
    totals.formatSize = formatSize;
    const CleanRunSummary summary = summarizeCleanRun(totals);
    QCOMPARE(summary.message, message);
    QCOMPARE(summary.type, type);
}

void TestCleanRunSummary::followUps_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("scheduled");
    QTest::addColumn<double>("cleanedMb");
    QTest::addColumn<double>("trashedMb");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QVariantList>("notes");
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<bool>("dismiss");

    const QStringList shader{"Pliki tymczasowe", "Shader Cache DirectX"};
    QTest::newRow("Recycle Bin only") << false << false << 0.0 << 5.0 << QStringList{"Folder Pobrane"} << QVariantList() << true << false;
    QTest::newRow("nothing cleaned") << false << false << 0.0 << 0.0 << QStringList{"Kosz"} << QVariantList() << false << false;
    QTest::newRow("scheduled") << false << true << 10.0 << 0.0 << QStringList{"Kosz"} << QVariantList() << false << false;
    QTest::newRow("a failure") << false << false << 10.0 << 0.0 << QStringList{"Kosz"} << QVariantList{note("Kosz", "failed")} << false
                               << false;
    QTest::newRow("cancelled") << true << false << 10.0 << 0.0 << shader << QVariantList() << false << false;
    QTest::newRow("shader cache cleaned") << false << false << 10.0 << 0.0 << shader
                                          << QVariantList{note("Shader Cache DirectX", "locked", 2)} << true << true;
    QTest::newRow("shader cache held by a game") << false << false << 10.0 << 0.0 << shader
                                                 << QVariantList{note("Shader Cache DirectX", "gameRunning")} << true << false;
    QTest::newRow("a full disk") << false << false << 10.0 << 0.0 << QStringList{"Folder Pobrane"}
                                 << QVariantList{fullNote("Folder Pobrane", 1, "D/Downloads")} << false << false;
    QTest::newRow("a name the catalogue lacks") << false << false << 10.0 << 0.0 << QStringList{"Shader Cache"} << QVariantList()
                                                << true << false;
}

void TestCleanRunSummary::followUps()
{
    QFETCH(bool, cancelled);
    QFETCH(bool, scheduled);
    QFETCH(double, cleanedMb);
    QFETCH(double, trashedMb);
    QFETCH(QStringList, queue);
    QFETCH(QVariantList, notes);
    QFETCH(bool, prompt);
    QFETCH(bool, dismiss);
    CleanRunTotals totals;
    totals.cancelled = cancelled;
    totals.scheduled = scheduled;
    totals.cleanedMb = cleanedMb;
    totals.trashedMb = trashedMb;
    totals.queue = queue;
    totals.notes = notes;
    totals.shaderResetSuggested = true;
    const CleanRunSummary summary = summarizeCleanRun(totals);
    QCOMPARE(summary.startFeedbackPrompt, prompt);
    QCOMPARE(summary.dismissShaderSuggestion, dismiss);
    totals.shaderResetSuggested = false;
    QCOMPARE(summarizeCleanRun(totals).dismissShaderSuggestion, false);
}

QTEST_GUILESS_MAIN(TestCleanRunSummary)
#include "tst_cleanrunsummary.moc"
