/*
 * Reads the filter attributes out of an XML text, and can first fetch that text through a
 * callback. Request tells two cases apart: no document was supplied, or one was supplied that may
 * have failed to load.
 */
#include "TFilterDocument.h"

#include "Vyxmloperate.h"

#include <stdexcept>

TFilterDocument TFilterDocument::Parse(const QString &document)
{
    TFilterDocument filter;
    try {
        const TXMLOperator xml(document);
        filter.ZTBH = xml.GetAttribute(QStringLiteral("ZTBH"));
        filter.StartDate = xml.GetAttribute(QStringLiteral("StartDate"));
        filter.EndDate = xml.GetAttribute(QStringLiteral("EndDate"));
        filter.HYBH = xml.GetAttribute(QStringLiteral("HYBH"));
        filter.Jydsf = xml.GetAttribute(QStringLiteral("Jydsf"));
        filter.Qqlx = xml.GetAttribute(QStringLiteral("Qqlx"));
    } catch (const std::invalid_argument &) {
        // A fresh value is returned, so no half-filled filter gets out.
        return {};
    }
    return filter;
}

std::optional<TFilterDocument> TFilterDocument::Request(const TFilterRequest &request)
{
    QString document;
    // The callback may be unset, and this is tested before it is called.
    if (!request || !request(document))
        return std::nullopt;
    return Parse(document);
}

QString TFilterDocument::FirstAccountSet() const
{
    return ZTBH.section(u',', 0, 0);
}
