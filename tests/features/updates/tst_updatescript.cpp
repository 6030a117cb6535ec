#include "features/updates/UpdateScript.h"
#include "platform/standin/PowerShellScript.h"

#include <QTest>

// The update script as generated text: the whole of it against the expected text, its literals
// read back with PowerShell's own rules, and its travel on the command line.
class TestUpdateScript : public QObject
{
    Q_OBJECT

private slots:
    void golden();
    void literalsReadBack_data();
    void literalsReadBack();
    void encodedCommand();
};

namespace {

namespace ps = standin::PowerShellScript;

const QString kDigest = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

UpdateScriptInputs inputs(const QString &folder)
{
    UpdateScriptInputs in;
    in.packagePath = QStringLiteral("C:\\Users\\Player\\AppData\\Local\\Pacefire\\Updates\\Pacefire-1.2.0-update.zip");
    in.programFolder = folder;
    in.executable = folder + QStringLiteral("\\Pacefire.exe");
    in.sha256 = kDigest;
    in.version = QStringLiteral("1.2.0");
    in.processId = 4242;
    return in;
}

} // namespace

void TestUpdateScript::golden()
{
    // A folder with an apostrophe and a right single quotation mark: both are doubled.
    QString expected = QString::fromUtf8(R"ps($ErrorActionPreference = 'Stop'
$zip = 'C:\Users\Player\AppData\Local\Pacefire\Updates\Pacefire-1.2.0-update.zip'
$target = 'C:\Games\O’’Brien''s Pacefire'
$exe = 'C:\Games\O’’Brien''s Pacefire\Pacefire.exe'
$expectedHash = '00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff'
$version = '1.2.0'
$pidToWait = 4242
$copyStarted = $false
$attempt = [guid]::NewGuid().ToString()
$programData = [Environment]::GetFolderPath('CommonApplicationData')
$work = Join-Path $programData ('Pacefire-update-' + $attempt)
$package = Join-Path $work 'package.zip'
$staging = Join-Path $work 'staging'
$backup = Join-Path $work 'backup'
$logFolder = Join-Path $programData 'Pacefire'
$log = Join-Path $logFolder 'Pacefire-update-error.log'
function Test-AdminFolder([string]$path) {
  $item = Get-Item -LiteralPath $path -Force -ErrorAction SilentlyContinue
  if (-not $item -or -not $item.PSIsContainer -or ($item.Attributes -band [System.IO.FileAttributes]::ReparsePoint)) { return $false }
  $owner = $item.GetAccessControl('Owner').GetOwner([System.Security.Principal.SecurityIdentifier]).Value
  return ($owner -eq 'S-1-5-32-544' -or $owner -eq 'S-1-5-18')
}
function New-AdminFolder([string]$path, [string[]]$readers) {
  $security = New-Object System.Security.AccessControl.DirectorySecurity
  $security.SetAccessRuleProtection($true, $false)
  foreach ($sid in 'S-1-5-32-544', 'S-1-5-18') { $security.AddAccessRule((New-Object System.Security.AccessControl.FileSystemAccessRule((New-Object System.Security.Principal.SecurityIdentifier($sid)), 'FullControl', 'ContainerInherit, ObjectInherit', 'None', 'Allow'))) }
  foreach ($sid in $readers) { $security.AddAccessRule((New-Object System.Security.AccessControl.FileSystemAccessRule((New-Object System.Security.Principal.SecurityIdentifier($sid)), 'ReadAndExecute', 'ContainerInherit, ObjectInherit', 'None', 'Allow'))) }
  [System.IO.Directory]::CreateDirectory($path, $security) | Out-Null
  if (-not (Test-AdminFolder $path)) { throw "Access to the path '$path' is denied." }
}
try {
  Wait-Process -Id $pidToWait -Timeout 90 -ErrorAction SilentlyContinue
  if (Get-Process -Id $pidToWait -ErrorAction SilentlyContinue) { throw 'Pacefire is still running' }
  New-AdminFolder $work @()
  Copy-Item -LiteralPath $zip -Destination $package -Force
  $actualHash = (Get-FileHash -LiteralPath $package -Algorithm SHA256).Hash.ToLowerInvariant()
  if ($actualHash -ne $expectedHash) { throw 'Update package hash mismatch' }
  Expand-Archive -LiteralPath $package -DestinationPath $staging -Force
  $source = $staging
  if (-not (Test-Path -LiteralPath (Join-Path $source 'Pacefire.exe'))) {
    $candidate = Get-ChildItem -LiteralPath $staging -Filter 'Pacefire.exe' -Recurse | Select-Object -First 1
    if (-not $candidate) { throw 'Pacefire.exe not found in update package' }
    $source = $candidate.Directory.FullName
  }
  New-Item -ItemType Directory -Path $backup -Force | Out-Null
  Get-ChildItem -LiteralPath $source -Force | ForEach-Object {
    $existing = Join-Path $target $_.Name
    if (Test-Path -LiteralPath $existing) { Copy-Item -LiteralPath $existing -Destination $backup -Recurse -Force }
  }
  $copyStarted = $true
  Get-ChildItem -LiteralPath $source -Force | ForEach-Object { Copy-Item -LiteralPath $_.FullName -Destination $target -Recurse -Force }
  if (Test-AdminFolder $logFolder) { Remove-Item -LiteralPath $log -Force -ErrorAction SilentlyContinue }
} catch {
  $failure = $_
  try {
    New-AdminFolder $logFolder @('S-1-5-32-545')
    @("version: $version", "attempt: $attempt", ($failure | Out-String)) | Out-File -LiteralPath $log -Encoding utf8
  } catch {}
  if ($copyStarted) {
    Get-ChildItem -LiteralPath $backup -Force | ForEach-Object { try { Copy-Item -LiteralPath $_.FullName -Destination $target -Recurse -Force } catch {} }
  }
} finally {
  Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue
  if (-not (Get-Process -Id $pidToWait -ErrorAction SilentlyContinue)) { Start-Process -FilePath $exe -WorkingDirectory $target }
}
)ps");
    expected.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QString script = buildUpdateScript(inputs(QString::fromUtf8("C:\\Games\\O’Brien's Pacefire")));
    if (script != expected) {
        const QStringList got = script.split("\r\n");
        const QStringList want = expected.split("\r\n");
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            QCOMPARE(got.at(i), want.at(i));
        QCOMPARE(got.size(), want.size());
    }
    // The whole script parses: no literal or bracket is left open.
    QVERIFY(!ps::statements(script).isEmpty());
}

void TestUpdateScript::literalsReadBack_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "C:\\Program Files\\Pacefire";
    QTest::newRow("apostrophe") << "C:\\Games\\O'Brien";
    for (const char16_t quote : {u'\u2018', u'\u2019', u'\u201A', u'\u201B'})
        QTest::addRow("U+%04X", unsigned(quote)) << QStringLiteral("C:\\Games\\O") + QChar(quote) + "Brien";
    QTest::newRow("quotes in a row and at the end") << QString::fromUtf8("C:\\x’'‘\\y'");
    QTest::newRow("dollar and backtick") << "C:\\$env:TEMP\\`n";
}

void TestUpdateScript::literalsReadBack()
{
    QFETCH(QString, folder);
    const UpdateScriptInputs in = inputs(folder);
    const QStringList lines = buildUpdateScript(in).split("\r\n");
    QStringList values;
    QVERIFY(ps::match("$target = %Q", lines.at(2), &values));
    QCOMPARE(values, QStringList{folder});
    QVERIFY(ps::match("$exe = %Q", lines.at(3), &values));
    QCOMPARE(values, QStringList{in.executable});
    QVERIFY(ps::match("$version = %Q", lines.at(5), &values));
    QCOMPARE(values, QStringList{in.version});
    QVERIFY(ps::match("$pidToWait = %N", lines.at(6), &values));
    QCOMPARE(values, QStringList{"4242"});
    QCOMPARE(quotePowerShellLiteral(QString()), "''");
}

void TestUpdateScript::encodedCommand()
{
    const QString script = buildUpdateScript(inputs(QString::fromUtf8("C:\\Gry\\Zażółć ’x")));
    const QStringList arguments = updateScriptArguments(script);
    QCOMPARE(arguments.mid(0, 5), QStringList({"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand"}));
    const QByteArray utf16 = QByteArray::fromBase64(arguments.at(5).toLatin1());
    QCOMPARE(utf16.size(), script.size() * 2);
    QString decoded;
    for (qsizetype i = 0; i + 1 < utf16.size(); i += 2)
        decoded.append(QChar(char16_t(quint8(utf16[i]) | (quint8(utf16[i + 1]) << 8))));
    QCOMPARE(decoded, script);

    // Paths as long as Windows allows still fit on the command line.
    const QString longFolder = QStringLiteral("C:\\") + QString(250, QLatin1Char('d'));
    UpdateScriptInputs in = inputs(longFolder);
    in.packagePath = QStringLiteral("C:\\") + QString(255, QLatin1Char('p'));
    const QString program = QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    QVERIFY(fitsCommandLine(program, updateScriptArguments(buildUpdateScript(in))));
    QVERIFY(!fitsCommandLine(program, {QString(32767, QLatin1Char('x'))}));
}

QTEST_GUILESS_MAIN(TestUpdateScript)
#include "tst_updatescript.moc"
