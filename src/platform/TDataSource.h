#pragma once

#include <QObject>
#include <QPointer>

class TADODataSet;

// Links data-aware controls to a data set; the data set may be exchanged at run time.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);

    TADODataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TADODataSet *dataSet);

Q_SIGNALS:
    void DataSetChanged(TADODataSet *dataSet);

private:
    QPointer<TADODataSet> dataSet_;
};
