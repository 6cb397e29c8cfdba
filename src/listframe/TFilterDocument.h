#pragma once

#include "TFrameFactoryRegistry.h"

#include <QString>

#include <optional>

// The window's filter document as the lists read it: the root element's attributes as text,
// every one empty when the document does not load.
struct TFilterDocument
{
    QString ZTBH;
    QString StartDate;
    QString EndDate;
    QString HYBH;
    QString Jydsf;
    QString Qqlx;

    static TFilterDocument Parse(const QString &document);
    // Asks the window with an empty document text; nothing when the request answers false.
    static std::optional<TFilterDocument> Request(const TFilterRequest &request);

    // The first of several chosen account sets ("3,7" gives "3").
    QString FirstAccountSet() const;
};
