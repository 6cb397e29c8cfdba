#pragma once

// Filter texts of the record set:
//   expr     := term { OR term }
//   term     := factor { AND factor }
//   factor   := NOT factor | '(' expr ')' | field predicate
//   predicate:= op value | [NOT] LIKE 'pattern' | [NOT] IN '(' value {',' value} ')'
//             | IS [NOT] NULL
//   op       := = | <> | != | < | > | <= | >=
//   value    := 'text' ('' for a quote) | number | #date# | TRUE | FALSE | NULL (= and <> only)
// Field names are identifiers or [bracketed]; names and keywords ignore case. Text comparisons
// and like ('%' or '*' match any run of characters) ignore case. A comparison with a Null field
// is false, so is its negation by <>; "is null" tests for Null.

#include "EDatabaseError.h"
#include "TRecordColumn.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class FilterExpression
{
public:
    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    // Parses a filter text; a blank text passes every record. Throws EDatabaseError naming the
    // text when it does not parse or nests deeper than kMaxDepth. Needs no record set.
    static FilterExpression Parse(const QString &text);
    static constexpr int kMaxDepth = 200;

    // Resolves field names and converts the constants to their fields' types, once. Throws
    // EDatabaseError naming the text for an unknown field or a constant of the wrong type.
    // The columns must outlive the expression.
    void Bind(const std::vector<TRecordColumn> &columns);

    bool PassesAll() const;
    bool Matches(std::int64_t row) const;
    // Keeps the rows that Matches passes, in their order: each condition runs over all the
    // rows left by the one before, so a row costs no walk of the expression.
    void Keep(std::vector<std::int64_t> &rows) const;

    struct Node;

private:
    QString text_;
    std::unique_ptr<Node> root_;
};
