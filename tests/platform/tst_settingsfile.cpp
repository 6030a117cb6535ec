#include "platform/statefile/SettingsFile.h"
#include "platform/statefile/StateFile.h"
#include "platform/statefile/StateFileWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The settings file as a user meets it on disk: an edit that leaves it well-formed is read as it
// stands and signed again; a file cut short, in the program's last write or in an editor's save
// of an edit, is told, keeps every whole line before the cut (never the line it broke) and the
// last good copy's value of each setting the cut took; a file written by the version before
// reads as intact; a line the INI reader would not take is left out and named while every other
// setting stays; and an empty file beside the program's other state is the loss of the settings
// rather than a first start.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editsAndCuts_data();
    void editsAndCuts();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_reports;
};

namespace {

const QStringList kKeys{"appLanguage", "appTheme", "boosterBackgroundAppsV101", "uiAnimations", "vendorBaseUrl", "tweakGuard/lastCheckMs"};
const QString kAsWritten = QStringLiteral("en,light,steam.exe|discord.exe,false,-,5");
const QByteArray kEndLine = "; Pacefire settings end: a file without this line counts as cut short\n";

QByteArray bytesOf(const QString &path)
{
    StateFileWriter::instance().flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString held(const SettingsFile &settings)
{
    QStringList values;
    for (const QString &key : kKeys) {
        const QVariant value = settings.value(key);
        values.append(!value.isValid() ? QStringLiteral("-")
                      : value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char('|'))
                                                                 : value.toString());
    }
    return values.join(QLatin1Char(','));
}

// Whether the text is one the program wrote whole: its digest line matches what lies between it
// and the end line.
bool signedWhole(const QByteArray &text)
{
    const qsizetype lineEnd = text.indexOf('\n');
    if (!text.startsWith("; Pacefire settings sha256=") || lineEnd < 0 || !text.endsWith(kEndLine))
        return false;
    const QByteArray body = text.mid(lineEnd + 1, text.size() - lineEnd - 1 - kEndLine.size());
    return text.mid(27, lineEnd - 27) == QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

// The text as the version before wrote it: the digest of everything after its first line, and
// no end line.
QByteArray olderVersionText(const QByteArray &text)
{
    const QByteArray body = text.mid(text.indexOf('\n') + 1).chopped(kEndLine.size());
    return "; Pacefire settings sha256=" + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n' + body;
}

QByteArray edited(const QByteArray &sound, const QString &edit)
{
    QByteArray text = sound;
    if (edit == QLatin1String("a value changed"))
        return text.replace("appTheme=light", "appTheme=dark");
    if (edit == QLatin1String("a line added"))
        return text.replace("[General]\n", "[General]\nvendorBaseUrl=https://127.0.0.1:8443\n");
    if (edit == QLatin1String("lines added after the end line"))
        return text + "\n[General]\nvendorBaseUrl=https://127.0.0.1:8443\n";
    if (edit == QLatin1String("saved with Windows line ends"))
        return text.replace("\n", "\r\n").replace("appTheme=light", "appTheme=dark");
    if (edit == QLatin1String("written by the version before"))
        return olderVersionText(sound);
    if (edit == QLatin1String("written by the version before, then changed"))
        return olderVersionText(sound).replace("appTheme=light", "appTheme=dark");
    if (edit == QLatin1String("cut at half"))
        return text.left(text.size() / 2);
    if (edit == QLatin1String("cut inside the end line"))
        return text.chopped(20);
    if (edit == QLatin1String("last line break cut"))
        return text.chopped(1);
    if (edit == QLatin1String("cut inside a line"))
        return text.left(text.indexOf("appTheme=light") + 10);
    if (edit == QLatin1String("cut at a line break"))
        return text.left(text.indexOf("uiAnimations"));
    if (edit == QLatin1String("last 10 bytes cut"))
        return text.chopped(10);
    if (edit == QLatin1String("changed, end line removed"))
        return text.replace("appTheme=light", "appTheme=dark").replace(kEndLine, "");
    if (edit == QLatin1String("a line added, end line removed"))
        return text.replace("[General]\n", "[General]\nvendorBaseUrl=https://127.0.0.1:8443\n").replace(kEndLine, "");
    if (edit == QLatin1String("a line added, end line and last line break removed"))
        return text.replace("[General]\n", "[General]\nvendorBaseUrl=https://127.0.0.1:8443\n").replace(kEndLine, "").chopped(1);
    // An editor's save of an edit, stopped by a power cut.
    if (edit == QLatin1String("a line added, then cut inside a line after it")) {
        text.replace("[General]\n", "[General]\nvendorBaseUrl=https://127.0.0.1:8443\n");
        return text.left(text.indexOf("appTheme=light") + 12);
    }
    if (edit == QLatin1String("a line added, then cut inside it")) {
        text.replace("[General]\n", "[General]\nvendorBaseUrl=https://127.0.0.1:8443\n");
        return text.left(text.indexOf("vendorBaseUrl=") + 23);
    }
    if (edit == QLatin1String("saved with Windows line ends, then cut inside a line")) {
        text.replace("\n", "\r\n").replace("appTheme=light", "appTheme=dark");
        return text.left(text.indexOf("uiAnimations=") + 14);
    }
    if (edit == QLatin1String("a line without ="))
        return text.replace("uiAnimations=false", "uiAnimations false");
    if (edit == QLatin1String("a quote never closed"))
        return text.replace("appLanguage=en", "appLanguage=\"en");
    if (edit == QLatin1String("a lone backslash at a line's end"))
        return text.replace("appTheme=light", "appTheme=light\\");
    return {}; // emptied
}

} // namespace

void TestSettingsFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_reports.clear();
    StateFile::setProcessReporter([this](const StateFileProblem &problem) {
        QStringList names;
        for (const StateFileProblem::Entry &entry : problem.unusable)
            names.append(entry.name);
        m_reports.append(problem.cutShort ? QStringLiteral("cut short")
                         : problem.kind == StateFileProblem::PartlyDamaged && !names.isEmpty()
                             ? QStringLiteral("unusable: ") + names.join(QLatin1Char('|'))
                         : problem.kind == StateFileProblem::PartlyDamaged ? QStringLiteral("partly damaged")
                         : problem.kind == StateFileProblem::Damaged ? (problem.nothingLost ? QStringLiteral("damaged, nothing lost")
                                                                                            : QStringLiteral("damaged, lost"))
                                                                     : QStringLiteral("kind %1").arg(int(problem.kind)));
    });
}

void TestSettingsFile::cleanup()
{
    StateFileWriter::instance().flush();
    StateFile::setProcessReporter({});
    m_dir.reset();
}

void TestSettingsFile::editsAndCuts_data()
{
    QTest::addColumn<QString>("edit");
    // What lies beside the file: its last good copy, only the program's other state, or nothing.
    QTest::addColumn<QString>("beside");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("told");

    const QString changed = QStringLiteral("en,dark,steam.exe|discord.exe,false,-,5");
    const QString added = QStringLiteral("en,light,steam.exe|discord.exe,false,https://127.0.0.1:8443,5");
    QTest::newRow("a value changed") << "a value changed" << "good copy" << changed << "";
    QTest::newRow("a line added") << "a line added" << "good copy" << added << "";
    QTest::newRow("lines added after the end line") << "lines added after the end line" << "good copy" << added << "";
    QTest::newRow("saved with Windows line ends") << "saved with Windows line ends" << "good copy" << changed << "";
    QTest::newRow("written by the version before") << "written by the version before" << "good copy" << kAsWritten << "";
    QTest::newRow("cut at half") << "cut at half" << "good copy" << kAsWritten << "damaged, nothing lost";
    QTest::newRow("cut inside the end line") << "cut inside the end line" << "good copy" << kAsWritten << "damaged, nothing lost";
    QTest::newRow("last line break cut") << "last line break cut" << "good copy" << kAsWritten << "";
    // Without its end line, a file its last good copy does not hold whole was cut while it was
    // changed (an editor's save of an edit, stopped by a power cut), or cut with no copy of it:
    // every whole line before the cut is used, the line it broke never, and each setting the cut
    // took keeps the good copy's value. An edit, however long, or one that took the end line out,
    // cannot be told from it: it is told as a cut too, every whole line of it read.
    QTest::newRow("a line added, cut in a line after it") << "a line added, then cut inside a line after it" << "good copy" << added
                                                          << "cut short";
    QTest::newRow("a line added, cut inside it") << "a line added, then cut inside it" << "good copy" << kAsWritten << "cut short";
    QTest::newRow("Windows line ends, cut inside a line") << "saved with Windows line ends, then cut inside a line" << "good copy"
                                                          << changed << "cut short";
    QTest::newRow("a line added, cut in a line after it, no good copy") << "a line added, then cut inside a line after it"
                                                                        << "other state" << "en,-,-,-,https://127.0.0.1:8443,-" << "cut short";
    QTest::newRow("a line added, cut inside it, no good copy") << "a line added, then cut inside it" << "other state" << "-,-,-,-,-,-"
                                                               << "damaged, lost";
    QTest::newRow("cut inside a line, no good copy") << "cut inside a line" << "other state" << "en,-,-,-,-,-" << "cut short";
    QTest::newRow("cut at a line break, no good copy") << "cut at a line break" << "other state" << "en,light,steam.exe|discord.exe,-,-,-"
                                                       << "cut short";
    QTest::newRow("last 10 bytes cut, no good copy") << "last 10 bytes cut" << "other state" << kAsWritten << "cut short";
    QTest::newRow("version before's file changed") << "written by the version before, then changed" << "good copy" << changed << "cut short";
    QTest::newRow("changed, end line removed") << "changed, end line removed" << "good copy" << changed << "cut short";
    QTest::newRow("changed, end line removed, no good copy") << "changed, end line removed" << "other state" << changed << "cut short";
    QTest::newRow("a line added, end line removed, no good copy") << "a line added, end line removed" << "other state" << added
                                                                  << "cut short";
    QTest::newRow("a line added, no end line or last line break, no good copy")
        << "a line added, end line and last line break removed" << "other state" << "en,light,steam.exe|discord.exe,false,https://127.0.0.1:8443,-"
        << "cut short";
    // A line the INI reader would not take costs only its own setting.
    QTest::newRow("a line without =") << "a line without =" << "good copy" << "en,light,steam.exe|discord.exe,-,-,5"
                                      << "unusable: uiAnimations";
    QTest::newRow("a quote never closed") << "a quote never closed" << "good copy" << "-,light,steam.exe|discord.exe,false,-,5"
                                          << "unusable: appLanguage";
    QTest::newRow("a lone backslash at a line's end") << "a lone backslash at a line's end" << "good copy"
                                                      << "en,-,steam.exe|discord.exe,false,-,5" << "unusable: appTheme";
    // Emptied: damage where the program has run before, a first start where nothing else is.
    QTest::newRow("emptied, good copy beside") << "emptied" << "good copy" << kAsWritten << "damaged, nothing lost";
    QTest::newRow("emptied, other state beside") << "emptied" << "other state" << "-,-,-,-,-,-" << "damaged, lost";
    QTest::newRow("emptied, nothing beside") << "emptied" << "nothing" << "-,-,-,-,-,-" << "";
}

void TestSettingsFile::editsAndCuts()
{
    QFETCH(QString, edit);
    QFETCH(QString, beside);
    QFETCH(QString, read);
    QFETCH(QString, told);
    const QString path = m_dir->filePath(QStringLiteral("settings.ini"));
    const QString good = path + QStringLiteral(".good");
    {
        SettingsFile settings(path);
        settings.setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
        settings.setValue(QStringLiteral("appTheme"), QStringLiteral("light"));
        settings.setValue(QStringLiteral("boosterBackgroundAppsV101"), QStringList{QStringLiteral("steam.exe"), QStringLiteral("discord.exe")});
        settings.setValue(QStringLiteral("uiAnimations"), false);
        settings.setValue(QStringLiteral("tweakGuard/lastCheckMs"), 5);
        settings.flush();
    }
    const QByteArray sound = bytesOf(path);
    QVERIFY2(signedWhole(sound), sound.constData());
    const QByteArray text = edited(sound, edit);
    writeBytes(path, text);
    if (beside != QLatin1String("good copy"))
        QVERIFY(QFile::remove(good));
    if (beside == QLatin1String("other state"))
        writeBytes(m_dir->filePath(QStringLiteral("quick_optimization.json")), "{}");

    {
        SettingsFile settings(path);
        QCOMPARE(held(settings), read);
        QCOMPARE(m_reports.join(QStringLiteral("; ")), told);
        QCOMPARE(settings.damagedAtLoad(), !told.isEmpty());
        QCOMPARE(settings.lostAtLoad(), told == QLatin1String("damaged, lost") || told.startsWith(QLatin1String("unusable"))
                                            || told == QLatin1String("cut short"));
    }
    // What was told of is kept aside as it stood; what was read is signed again, with its last
    // good copy beside it, and reads the same at the next start without a word.
    QCOMPARE(bytesOf(path + QStringLiteral(".bad")), told.isEmpty() ? QByteArray() : text);
    if (beside != QLatin1String("nothing")) {
        QVERIFY2(signedWhole(bytesOf(path)), bytesOf(path).constData());
        QCOMPARE(bytesOf(good), bytesOf(path));
    }
    m_reports.clear();
    QCOMPARE(held(SettingsFile(path)), read);
    QCOMPARE(m_reports, QStringList());
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
