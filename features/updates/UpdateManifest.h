#pragma once

#include <QByteArray>
#include <QString>

// The version manifest the vendor's service publishes at /version.json, read into a record of
// its own: the program takes it over only once it is known to be valid.
struct UpdateManifest
{
    QString version; // trimmed; digits and dots, with an optional "-suffix"
    QString url; // trimmed; checked when the package is downloaded
    QString sha256; // trimmed and lower-cased; checked when the package is downloaded
    QString notesPl; // as received
    QString notesEn; // as received
    bool required = true; // a missing or non-boolean "required" counts as mandatory
};

struct ManifestReading
{
    enum class Problem {
        None,
        NotJson, // the body does not parse, or is not an object
        TooLarge, // the body passed kMaxManifestBytes
        NoVersion, // "version" missing, not a string, blank, or not a version number
    };
    Problem problem = Problem::None;
    // The parser's description for NotJson ("no error occurred" for a document that parses but
    // is not an object), a short English description for TooLarge.
    QString detail;
    UpdateManifest manifest;
};

constexpr qint64 kMaxManifestBytes = 1024 * 1024;

ManifestReading readUpdateManifest(const QByteArray &body);
// The description of a body over the limit.
QString manifestTooLargeDetail();

// Whether text may stand as a version: it becomes part of a file name and of a script, so only
// 1 to 6 numbers of up to 9 digits joined by dots, optionally followed by "-" and up to 20
// letters and digits ("2.0.0-beta").
bool isUsableVersionText(const QString &text);

// Compares two versions part by part at the dots: a missing part, one that is not a whole
// number (as "0-beta") and one outside 32 bits count as 0. Negative when a is older than b,
// 0 when equal ("1.1" and "1.1.0"), positive when newer.
int compareVersions(const QString &a, const QString &b);
