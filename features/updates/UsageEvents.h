#pragma once

#include <QString>

// What a usage event may say: its name from a fixed list, and a short item token.

// Whether name is on the list of events the program reports (compared exactly, letter case
// included).
bool isAllowedUsageEvent(const QString &name);

// The item as it is sent: lower case, Polish letters without their marks, every run of other
// characters one "_", at most 64 characters, starting with a letter or digit and not ending in
// "_"; empty when nothing is left.
QString sanitizeUsageItem(const QString &item);

// The screen event of a page index ("screen_dashboard" for 0…); empty for an index without one.
QString screenEventForPage(int page);
