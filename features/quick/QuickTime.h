#pragma once

#include <QString>

// The machine's local time now as the one-click state record writes it: ISO 8601 with seconds,
// without a zone ("2025-06-07T08:09:10").
QString quickLocalTimeText();
