#pragma once

#include "platform/masking/SecretMasking.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

// The masking of secrets and of the user's identity in free text, and the cut of a kept text that
// leaves no piece of what it masks. The tweak engine and the features both keep texts other
// programs gave them (a command's error text, a script's answer) that the support bundle masks
// later, so the rule lives below both.

// What identifies the user and the machine in free text.
struct MachineIdentity
{
    QString userName;
    QStringList homeFolders; // each as the program may meet it (local and Windows forms)
    QString hostName;
    QString userSid;

    bool operator==(const MachineIdentity &) const = default;
};

// The running machine's: its user's name, home folder (local and Windows forms), computer name
// and account identifier. Empty without a machine.
MachineIdentity readMachineIdentity();

// The user's identity in free text, with the secrets maskSecrets knows: the home folder in every
// form the program may meet it (local and Windows paths, either separator, its 8.3 name), the
// user name and the computer's name as words, the domain of the user's sign-in name (CORP\user,
// CORP/user), other accounts' sign-in names (CORP\jan.kowalski), and account identifiers (the
// user's, and every other account's of a machine, a domain, S-1-5-21-…, or a work or school
// directory, S-1-12-1-…, also as a registry hive names them, S-1-5-21-…_Classes), which name an
// account as surely as its name does, and MAC addresses.
class IdentityMask
{
public:
    explicit IdentityMask(const MachineIdentity &identity = {});

    QString apply(QString text) const;
    // Every item apply or maskAddresses would replace, where it stands in the text.
    QList<MaskedSpan> spans(const QString &text) const;
    // The first `limit` characters of a text the program keeps unmasked and shows in part: where
    // the cut would split an item of any kind apply or maskAddresses replace, it falls before it,
    // so that no piece of it stays behind for a later masking to miss; where it would split a
    // word of up to a path's length (a name, an address, a path without blanks), it falls before
    // the word. Never the first half of a surrogate pair at the end.
    QString safeHead(const QString &text, qsizetype limit) const;

private:
    QList<QRegularExpression> m_homes;
    QRegularExpression m_sid;
    QRegularExpression m_name;
    QRegularExpression m_domain;
    QRegularExpression m_host;
};

// Every IPv4 or IPv6 address in the text replaced by "[IP]".
QString maskAddresses(const QString &text);

// The mask of the running machine's identity, made anew only when that identity changed. Safe
// to call from any thread.
std::shared_ptr<const IdentityMask> machineIdentityMask();

// The first `limit` characters of a text another program gave the program to keep (its error
// text, its answer), or fewer: the cut falls before any item of the running machine's mask it
// would split, or word (IdentityMask::safeHead). A text that fits is returned as it is, without
// reading the machine. Safe to call from any thread.
QString keptTextHead(const QString &text, qsizetype limit);
