// A test that reads the freedesktop trash as the cleaning tests do, checking only how many items
// gio lists: one, put there by hand. tst_recyclebin runs it with tools taken out of PATH.

#include "tests/support/GioTrash.h"

#include <QDir>
#include <QFile>
#include <QTest>

class GioTrashHelper : public QObject
{
    Q_OBJECT

private slots:
    void listsOneItem()
    {
        const QString home = qEnvironmentVariable("XDG_DATA_HOME");
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Trash/files")) && QDir().mkpath(home + QStringLiteral("/Trash/info")));
        QFile item(home + QStringLiteral("/Trash/files/save.dat"));
        QVERIFY(item.open(QIODevice::WriteOnly) && item.write("save") == 4);
        QFile record(home + QStringLiteral("/Trash/info/save.dat.trashinfo"));
        QVERIFY(record.open(QIODevice::WriteOnly));
        QVERIFY(record.write("[Trash Info]\nPath=/home/user/save.dat\nDeletionDate=2026-01-01T10:00:00\n") > 0);
        record.close();
        QCOMPARE(gioTrashList(home).size(), 1);
    }
};

QTEST_GUILESS_MAIN(GioTrashHelper)
#include "gio_trash_helper.moc"
