#pragma once

// The table the export and print benches write: contracts, counterparties, two amounts and a
// state, as plain values for the anchors and as a grid over a record set for ours.

#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TRecordSet.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct Table
{
    std::vector<QByteArray> contract;
    std::vector<QByteArray> counterparty;
    std::vector<double> amount;
    std::vector<double> quantity;
    std::vector<int> state;
};

inline Table makeTable(int rows)
{
    Table t;
    for (int i = 1; i <= rows; ++i) {
        t.contract.push_back("HY" + QByteArray::number(i));
        t.counterparty.push_back(QStringLiteral("中信证券%1").arg(i % 97).toUtf8());
        t.amount.push_back(i + (i % 100) / 100.0);
        t.quantity.push_back((i % 5000) + 0.25);
        t.state.push_back(i % 2);
    }
    return t;
}

inline std::shared_ptr<TRecordSet> makeRecordSet(const Table &t)
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField({"vc_hybh", TFieldType::ftString, 50});
    rs->AddField({"vc_jydsf", TFieldType::ftString, 100});
    rs->AddField({"en_je", TFieldType::ftBCD, 0, 18, 2});
    rs->AddField({"en_sl", TFieldType::ftBCD, 0, 18, 4});
    rs->AddField({"state", TFieldType::ftInteger});
    rs->Reserve(t.amount.size());
    for (std::size_t i = 0; i < t.amount.size(); ++i) {
        const TBookmark row = rs->AppendRecord();
        rs->SetValue(row, 0, QString::fromUtf8(t.contract[i]));
        rs->SetValue(row, 1, QString::fromUtf8(t.counterparty[i]));
        rs->SetValue(row, 2, t.amount[i]);
        rs->SetValue(row, 3, t.quantity[i]);
        rs->SetValue(row, 4, t.state[i]);
    }
    rs->MoveFirst();
    return rs;
}

// A grid over the table with its five columns, display formats and the state's pick list.
struct TableGrid
{
    explicit TableGrid(const Table &table)
    {
        dataSet.SetRecordset(makeRecordSet(table));
        dataSet.FieldByName(QStringLiteral("en_je"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        dataSet.FieldByName(QStringLiteral("en_sl"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        source.SetDataSet(&dataSet);
        grid.SetDataSource(&source);
        grid.Columns().Clear();
        const char *fields[] = {"vc_hybh", "vc_jydsf", "en_je", "en_sl", "state"};
        const char *titles[] = {"合约编号", "交易对手方", "金额", "数量", "复核状态"};
        for (int c = 0; c < 5; ++c) {
            TColumnEh *column = grid.Columns().Add();
            column->SetFieldName(QString::fromUtf8(fields[c]));
            column->Title().SetCaption(QString::fromUtf8(titles[c]));
        }
        grid.Columns()[4]->SetKeyList({"0", "1"});
        grid.Columns()[4]->SetPickList({QStringLiteral("未复核"), QStringLiteral("复核")});
    }

    TADODataSet dataSet;
    TDataSource source;
    TDBGridEh grid;
};
