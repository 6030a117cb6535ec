#pragma once

#include <QVariantMap>

// The report of one game session from its stored form; empty when the input holds no usable
// session.
QVariantMap buildGameSessionReport(const QVariantMap &stored);
