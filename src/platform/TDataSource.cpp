#include "TDataSource.h"

#include "TADODataSet.h"

TDataSource::TDataSource(QObject *parent) : QObject(parent) {}

void TDataSource::SetDataSet(TADODataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        disconnect(dataSet_, &QObject::destroyed, this, nullptr);
    dataSet_ = dataSet;
    // Controls must let go of a data set that is destroyed under them.
    if (dataSet)
        connect(dataSet, &QObject::destroyed, this, [this] { Q_EMIT DataSetChanged(nullptr); });
    Q_EMIT DataSetChanged(dataSet);
}
