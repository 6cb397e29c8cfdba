#pragma once

#include "TFrameFactoryRegistry.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TADODataSet;
class TBaseListFrame;

// What the three fund lists do alike with their grids and their services.
namespace FundList {

// Loads the fund change or interest records of the window's filter (CWQQ_GZLS_List with ywlx)
// into dataSet, money fields formatted ",##0.00". A failure shows its non-empty text under
// caption and keeps the rows. False when the window gave no filter.
bool LoadRecords(const TFilterRequest &request, const QString &ywlx, const QString &caption,
                 TADODataSet *dataSet, const QStringList &moneyFields);

// Gives the fields the fund lists' money format.
void FormatMoney(TADODataSet *dataSet, const QStringList &fields);

// Asks question and on OK calls service with the record's ItemID, the list's Verify flag and
// the version frame shows; true when it succeeded. A failure shows its non-empty text under
// caption.
bool DeleteRecord(const QString &service, const QString &question, const QString &caption,
                  const TBaseListFrame &frame, const QVariant &nodeId, bool verify);

} // namespace FundList
