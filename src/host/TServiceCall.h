#pragma once

// One business service call as plug-in code makes it: the call runs when the object is made,
// and the answer is read as a rowset or told to the user.
//   const TServiceCall call(u"CWQQ_GZLS_List"_s, ParamDocument(u"<Param/>"_s, names, values));
//   if (!call.Tell(u"获取估值流水"_s)) return;
//   std::shared_ptr<TRecordSet> rows = call.Rows();

#include "Vyfuncs.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TRecordSet;

// A parameter document: root is its empty element ("<Param/>"), names[i] = values[i] set in
// order on it, values escaped. Throws std::invalid_argument as TXMLOperator does.
QString ParamDocument(const QString &root, const QStringList &names, const QStringList &values);

class TServiceCall
{
public:
    TServiceCall(const QString &service, const QString &params);

    bool Ok() const { return FResult >= 0; }
    int Result() const { return FResult; }
    const QVariant &Data() const { return FData; }
    const QString &Error() const { return FError; }

    // The answer's rowset, its first record current; null after a failure or when the answer
    // is no rowset.
    std::shared_ptr<TRecordSet> Rows() const;

    // After a failure shows its error under caption, when the service gave one. Returns Ok().
    bool Tell(const QString &caption, int flags = mbError) const;

private:
    // Declared before FResult, which the call that fills them initialises.
    QVariant FData;
    QString FError;
    int FResult;
};
