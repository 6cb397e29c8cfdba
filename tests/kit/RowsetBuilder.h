#pragma once

// Rowset XML answers built in a test from a small table, through the record set and the same
// writer the services use.

#include "ScriptedHost.h"
#include "TFieldDef.h"

#include <QString>
#include <QVariantList>
#include <QVector>

#include <memory>

class TRecordSet;

namespace TestKit {

// fields: {{"l_bh", TFieldType::ftInteger}, {"vc_name", TFieldType::ftString, 50}, ...};
// rows: one QVariantList per record in field order, QVariant() for Null. A value the field
// does not take fails the test.
std::shared_ptr<TRecordSet> MakeRecordSet(const QVector<TFieldDef> &fields, const QVector<QVariantList> &rows);
QString MakeRowsetXml(const QVector<TFieldDef> &fields, const QVector<QVariantList> &rows);
// A successful answer (result 0) carrying that rowset.
ServiceAnswer RowsetAnswer(const QVector<TFieldDef> &fields, const QVector<QVariantList> &rows);

} // namespace TestKit
