#pragma once

// Sort texts of the record set: "field [ASC|DESC] {, field [ASC|DESC]}"; names are identifiers
// or [bracketed]; keywords ignore case. A blank text is no sort.

#include "EDatabaseError.h"

#include <QString>

#include <vector>

struct TSortKey
{
    QString Field;
    bool Descending = false;
};

class SortExpression
{
public:
    // Throws EDatabaseError naming the text when it does not parse. Needs no record set.
    static std::vector<TSortKey> Parse(const QString &text);
};
