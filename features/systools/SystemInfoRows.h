#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Rows of the detailed system information: string maps with the keys category, value, detailPl
// and detailEn, to which publication adds detail (the text of the UI language).

QVariantMap makeSystemInfoRow(const QString &category, const QString &value, const QString &detailPl,
                              const QString &detailEn);
// "%1 %2" with the Polish plural form of n: one for 1, few for 2-4 (not 12-14) in the last
// digit, many for everything else.
QString formatCountPl(qint64 n, const QString &one, const QString &few, const QString &many);
// Parts of one text joined by " · ".
QString joinDetailParts(const QStringList &parts);

// The inventory script: one line per topic, tag first.
QString systemInfoScript();
// The script's standard output as rows, in line order. Lines without a "|" or starting with one
// are skipped; RAM and DISK lines get their bilingual details; a RAM total that is not a number
// reads "N/A" rather than a size.
QVariantList parseSystemInfoOutput(const QString &output);
