#include "platform/masking/IdentityMask.h"

#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QHostAddress>
#include <QMutex>

namespace {

// Where a folder's name ends in free text: at the end, at a separator (also as an address
// encodes it), a blank or a character no name holds, or at a full stop that ends a sentence:
// C:\Users\Player2 is another folder.
const QString kNameEnd = QStringLiteral("(?=$|[\\\\/\\s:*?\"<>|,;'()\\[\\]{}%&#]|\\.(?:$|\\s))");
// A separator of a path as free text writes it: either slash, or as an address encodes them.
const QString kSeparator = QStringLiteral("(?:[\\\\/]|%5[cC]|%2[fF])");
// The backslash between a domain and an account: doubled in quoted text, encoded in an address.
const QString kAccountSeparator = QStringLiteral("(\\\\{1,2}|%5[cC])");
// An account's name after its domain, whole: no path goes on after it ("Logs\app.log\x"), and a
// full stop that ends the sentence is not part of it.
const QString kAccountName = QStringLiteral("(?>[\\w-]+(?:\\.[\\w-]+)*)(?![\\w\\\\/&%-]|\\.[\\w-])");
// An account identifier ends where no digit or hyphen goes on. The hive of the account's classes
// is its identifier followed by "_Classes", and "_" is a word character.
const QString kSidEnd = QStringLiteral("(?![^\\W_]|-)");

// How far past a cut an item that crosses it is looked for: further than any credential,
// address, path or key reaches, while a long text is not read to its end for it.
constexpr qsizetype kLookPastCut = 4096;
// The longest word a cut moves back for: a Windows path of the classic limit.
constexpr qsizetype kLongestWord = 260;

// The 8.3 names Windows may give a folder of this name, as a pattern: the base (what comes
// before the last full stop, without blanks and full stops, in capitals, with '_' for what an
// 8.3 name cannot hold) cut to six characters and "~n", or to two with a four-digit hash and
// "~n"; then up to three characters of the extension. A character beyond ASCII may also have
// become '_'.
QString shortNamePattern(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QStringList characters;
    for (const QChar c : dot > 0 ? name.left(dot) : name) {
        if (c.isSpace() || c == QLatin1Char('.'))
            continue;
        if (QStringLiteral("+,;=[]").contains(c))
            characters << QStringLiteral("_");
        else if (c.unicode() < 0x80)
            characters << QRegularExpression::escape(c.toUpper());
        else
            characters << QStringLiteral("(?:%1|_)").arg(QRegularExpression::escape(c.toUpper()));
    }
    if (characters.isEmpty())
        return {};
    return QStringLiteral("(?:%1~\\d{1,6}|%2[0-9A-F]{4}~\\d)(?:\\.[^\\\\/\\s.]{1,3})?")
        .arg(characters.mid(0, 6).join(QString()), characters.mid(0, 2).join(QString()));
}

// A path as a pattern that matches it with either separator, and its last folder also by its
// 8.3 names.
QString homeFolderPattern(const QString &home)
{
    QStringList parts = QString(home).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    while (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    const QString name = parts.takeLast();
    for (QString &part : parts)
        part = QRegularExpression::escape(part).replace(QStringLiteral("\\:"), QStringLiteral("(?::|%3[aA])"));
    QString last = QRegularExpression::escape(name);
    const QString shortName = shortNamePattern(name);
    if (!shortName.isEmpty())
        last = QStringLiteral("(?:%1|%2)").arg(last, shortName);
    parts << last;
    return parts.join(kSeparator + QLatin1Char('+')) + kNameEnd;
}

// Where a word of free text begins: after a character no word holds, or after an encoded one
// ("%5C" in an address's query).
const QString kWordStart = QStringLiteral("(?:(?<![\\w])|(?<=%[0-9a-fA-F]{2}))");

// A name as a whole word of free text, in any letter case.
QRegularExpression wordPattern(const QString &name)
{
    return QRegularExpression(kWordStart + QStringLiteral("%1(?![\\w])").arg(QRegularExpression::escape(name)),
                              QRegularExpression::CaseInsensitiveOption);
}

// The domain or computer before the user's name in a sign-in name ("CORP\jan", written with a
// doubled backslash in quoted text, or encoded in an address, or "CORP/jan" where the name
// ends the path); it names the user's employer or school as surely as the name names the user.
// The name itself is captured for where the sign-in name ends.
QRegularExpression domainPattern(const QString &name)
{
    const QString escaped = QRegularExpression::escape(name);
    return QRegularExpression(QStringLiteral("(?<![\\w\\\\/:.%-])\\w[\\w.-]*(\\\\{1,2}|%5[cC]|/(?=%1(?![\\w\\\\/])))(?=(%1)(?![\\w]))").arg(escaped),
                              QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression &accountSidPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?i)(?<![\\w-])S-1-(?:5-21|12-1)(?:-\\d+)+") + kSidEnd);
    return pattern;
}

// Another account's sign-in name: a domain as Windows writes it (a NetBIOS name in capitals,
// AzureAD), a backslash and the account. Windows' own authorities (NT AUTHORITY\SYSTEM,
// BUILTIN\Administrators, NT SERVICE\…) name no person, and registry roots and WMI's namespace
// (HKLM\SOFTWARE, ROOT\CIMV2) are no domains.
const QRegularExpression &otherAccountPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\w\\\\/:.%-])(?!(?:AUTHORITY|BUILTIN|SERVICE|APPPOOL|MACHINE|ROOT|HK(?:LM|CU|CR|U|CC|PD))(?:\\\\|%5[cC]))"
                       "(?:[A-Z0-9][A-Z0-9-]{1,14}|(?i:AzureAD))")
            + kAccountSeparator + kAccountName,
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Another account of the machine itself, once its name is masked; not a share of it
// ("\\<computer>\share").
const QRegularExpression &computerAccountPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?<![\\\\/])(<computer>)") + kAccountSeparator + kAccountName,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &macPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\b(?:[0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}\\b"));
    return pattern;
}

// Every IPv4 or IPv6 address in the text: candidates by their look, kept only when they parse as an
// address (a time "10:00:00" or a version "32.0.15.6094" does not). An IPv6 address that ends in
// an IPv4 one ("::ffff:10.0.0.5") is one candidate, tried before its parts; an IPv4 address
// after a colon ("DNS:10.0.0.5") is still one.
QList<MaskedSpan> addressSpans(const QString &text)
{
    static const QRegularExpression candidate(QStringLiteral(
        "(?<![\\w.:])[0-9A-Fa-f]{0,4}(?::[0-9A-Fa-f]{0,4}){1,6}:(?:\\d{1,3}\\.){3}\\d{1,3}(?:%\\w+)?(?![\\w.])"
        "|(?<![\\w.:])[0-9A-Fa-f]{0,4}(?::[0-9A-Fa-f]{0,4}){2,7}(?:%\\w+)?(?![\\w.])"
        "|(?<![\\w.])(?:\\d{1,3}\\.){3}\\d{1,3}(?![\\w.])"));
    QList<MaskedSpan> spans;
    QRegularExpressionMatchIterator it = candidate.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QHostAddress address;
        if (address.setAddress(m.captured()))
            spans.append({m.capturedStart(), m.capturedEnd()});
    }
    return spans;
}

// Each match's span, to the end of the last group it captured (a sign-in name's domain matches
// before the name it is followed by).
void appendSpans(QList<MaskedSpan> *spans, const QRegularExpression &pattern, const QString &text)
{
    if (pattern.pattern().isEmpty())
        return;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        qsizetype end = m.capturedEnd();
        for (int group = 1; group <= m.lastCapturedIndex(); ++group)
            end = qMax(end, m.capturedEnd(group));
        spans->append({m.capturedStart(), end});
    }
}

} // namespace

MachineIdentity readMachineIdentity()
{
    MachineIdentity identity;
    if (!platform::Machine::isInstalled())
        return identity;
    platform::SystemInfo &system = platform::systemInfo();
    identity.userName = system.userName();
    identity.hostName = system.hostName();
    identity.userSid = system.userSid();
    const QString home = system.knownFolder(platform::KnownFolder::UserProfile);
    if (!home.isEmpty()) {
        identity.homeFolders << QDir::cleanPath(home);
        const QString windows = platform::WinPath::toWindows(home);
        if (!windows.isEmpty())
            identity.homeFolders << windows;
    }
    return identity;
}

IdentityMask::IdentityMask(const MachineIdentity &identity)
{
    for (const QString &home : identity.homeFolders) {
        if (!home.isEmpty())
            m_homes << QRegularExpression(homeFolderPattern(home), QRegularExpression::CaseInsensitiveOption);
    }
    if (!identity.userSid.isEmpty()) {
        m_sid = QRegularExpression(kWordStart + QRegularExpression::escape(identity.userSid) + kSidEnd,
                                   QRegularExpression::CaseInsensitiveOption);
    }
    if (!identity.userName.isEmpty()) {
        m_name = wordPattern(identity.userName);
        m_domain = domainPattern(identity.userName);
    }
    if (!identity.hostName.isEmpty())
        m_host = wordPattern(identity.hostName);
}

QString IdentityMask::apply(QString text) const
{
    text = maskSecrets(text);
    // The home folder first, so that the user name inside it goes with it.
    for (const QRegularExpression &home : m_homes)
        text.replace(home, QStringLiteral("%USERPROFILE%"));
    if (!m_sid.pattern().isEmpty())
        text.replace(m_sid, QStringLiteral("<SID>"));
    text.replace(accountSidPattern(), QStringLiteral("<SID>"));
    // The computer's name before the user's, which it may hold ("PLAYER-PC").
    if (!m_host.pattern().isEmpty())
        text.replace(m_host, QStringLiteral("<computer>"));
    if (!m_name.pattern().isEmpty()) {
        text.replace(m_domain, QStringLiteral("<domain>\\1"));
        text.replace(m_name, QStringLiteral("<user>"));
    }
    // After the user's own, which keep telling that it was the user.
    text.replace(otherAccountPattern(), QStringLiteral("<domain>\\1<account>"));
    text.replace(computerAccountPattern(), QStringLiteral("\\1\\2<account>"));
    text.replace(macPattern(), QStringLiteral("[MAC]"));
    return text;
}

QList<MaskedSpan> IdentityMask::spans(const QString &text) const
{
    QList<MaskedSpan> spans = secretSpans(text);
    for (const QRegularExpression &home : m_homes)
        appendSpans(&spans, home, text);
    for (const QRegularExpression *pattern : {&m_sid, &accountSidPattern(), &m_host, &m_domain, &m_name, &otherAccountPattern(), &macPattern()})
        appendSpans(&spans, *pattern, text);
    spans << addressSpans(text);
    return spans;
}

QString IdentityMask::safeHead(const QString &text, qsizetype limit) const
{
    if (text.size() <= limit)
        return text;
    if (limit <= 0)
        return {};
    qsizetype cut = cutBeforeSpans(spans(text.left(limit + kLookPastCut)), limit);
    if (cut > 0 && !text.at(cut - 1).isSpace() && !text.at(cut).isSpace()) {
        qsizetype start = cut;
        while (start > 0 && !text.at(start - 1).isSpace())
            --start;
        if (start > 0 && cut - start <= kLongestWord)
            cut = start;
    }
    return text.left(cutWithoutHalfPair(text, cut));
}

QString maskAddresses(const QString &text)
{
    QString out;
    qsizetype last = 0;
    for (const MaskedSpan &span : addressSpans(text)) {
        out += text.mid(last, span.start - last) + QStringLiteral("[IP]");
        last = span.end;
    }
    return out + text.mid(last);
}

std::shared_ptr<const IdentityMask> machineIdentityMask()
{
    const MachineIdentity identity = readMachineIdentity();
    static QMutex mutex;
    static MachineIdentity madeFor;
    static std::shared_ptr<const IdentityMask> made;
    const QMutexLocker lock(&mutex);
    if (!made || !(madeFor == identity)) {
        made = std::make_shared<const IdentityMask>(identity);
        madeFor = identity;
    }
    return made;
}

QString keptTextHead(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // Kept texts go into the support bundle and the audit log, which mask them: a piece of a
    // secret, an address or a name of the user or the machine that the cut left would no
    // longer look like one.
    return machineIdentityMask()->safeHead(text, limit);
}
