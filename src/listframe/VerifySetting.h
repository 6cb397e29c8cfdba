#pragma once

#include <QString>

// The system parameter JCSZ_CWQQSFFH as a whole number ("1" a second operator verifies the
// records, "2" nobody does), def when the host has none. Throws std::invalid_argument naming
// the value when it is no whole number, so a misconfigured book is told, never guessed.
int ReadVerifySetting(const QString &def = QStringLiteral("1"));
