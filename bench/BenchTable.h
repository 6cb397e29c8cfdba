/*
 * Derives every value from the row number alone, so each run and both sides of a bench see the
 * same data. makeTable fills plain vectors, makeRecordSet copies them into a record set, and
 * TableGrid ties that set through a data set and a data source to a grid. Columns are matched by
 * position only: the titles, the fields added to the record set, the value indexes and the arrays
 * in TableGrid have to keep one order.
 */
#pragma once

// The table the export and print benches write, ten cells a record: contracts, counterparties,
// two amounts, a state, a trade date, a price, a count, a fund and the time of entry, as plain
// values for the anchors and as a grid over a record set for ours.

#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TRecordSet.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

// One record is the same index in all ten vectors, so they must stay equally long; code that walks
// a table takes its row count from amount.
struct Table
{
    std::vector<QByteArray> contract;
    std::vector<QByteArray> counterparty;
    std::vector<double> amount;
    std::vector<double> quantity;
    std::vector<int> state;
    std::vector<QDate> tradeDate;
    std::vector<double> price;
    std::vector<int> count;
    std::vector<QByteArray> fund;
    std::vector<QDateTime> entered;
};

constexpr int kTableColumns = 10;

inline const char *const kTableTitles[kTableColumns] = {"合约编号", "交易对手方", "金额", "数量", "复核状态",
                                                      "交易日期", "价格", "份数", "基金名称", "录入时间"};

// Row 150, for example, gets HY150, counterparty number 53, amount 150.50, quantity 150.25, state
// 0, trade date 2024-05-30, price 1.0150, count -350, fund number 7 and entry time 09:02:30.
inline Table makeTable(int rows)
{
    Table t;
    for (int i = 1; i <= rows; ++i) {
        t.contract.push_back("HY" + QByteArray::number(i));
        t.counterparty.push_back(QStringLiteral("中信证券%1").arg(i % 97).toUtf8());
        t.amount.push_back(i + (i % 100) / 100.0);
        t.quantity.push_back((i % 5000) + 0.25);
        t.state.push_back(i % 2);
        t.tradeDate.push_back(QDate(2024, 1, 1).addDays(i % 700));
        t.price.push_back(1 + (i % 9973) / 1e4);
        t.count.push_back(i % 1000 - 500);
        t.fund.push_back(QStringLiteral("期权基金%1号").arg(i % 13).toUtf8());
        // tradeDate.back() is the date pushed above for this same row, so this has to come after
        // it. 28800 seconds are eight hours, which keeps the time between 09:00:00 and 16:59:59.
        t.entered.push_back(QDateTime(t.tradeDate.back(), QTime(9, 0).addSecs(i % 28800)));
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
    rs->AddField({"d_jyrq", TFieldType::ftDate});
    rs->AddField({"en_jg", TFieldType::ftFloat});
    rs->AddField({"l_sl", TFieldType::ftInteger});
    rs->AddField({"vc_jjmc", TFieldType::ftString, 100});
    rs->AddField({"d_lrsj", TFieldType::ftDateTime});
    rs->Reserve(t.amount.size());
    for (std::size_t i = 0; i < t.amount.size(); ++i) {
        const TBookmark row = rs->AppendRecord();
        rs->SetValue(row, 0, QString::fromUtf8(t.contract[i]));
        rs->SetValue(row, 1, QString::fromUtf8(t.counterparty[i]));
        rs->SetValue(row, 2, t.amount[i]);
        rs->SetValue(row, 3, t.quantity[i]);
        rs->SetValue(row, 4, t.state[i]);
        rs->SetValue(row, 5, t.tradeDate[i]);
        rs->SetValue(row, 6, t.price[i]);
        rs->SetValue(row, 7, t.count[i]);
        rs->SetValue(row, 8, QString::fromUtf8(t.fund[i]));
        rs->SetValue(row, 9, t.entered[i]);
    }
    rs->MoveFirst();
    return rs;
}

// A grid over the table with its ten columns, display formats and the state's pick list.
struct TableGrid
{
    explicit TableGrid(const Table &table)
    {
        // The record set goes in first: the fields are looked up by name next and the results are
        // used without a null check.
        dataSet.SetRecordset(makeRecordSet(table));
        dataSet.FieldByName(QStringLiteral("en_je"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        dataSet.FieldByName(QStringLiteral("en_sl"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        dataSet.FieldByName(QStringLiteral("en_jg"))->SetDisplayFormat(QStringLiteral("0.0000"));
        source.SetDataSet(&dataSet);
        grid.SetDataSource(&source);
        // Starts from an empty list, so the ten columns get indexes 0 to 9 and index 4 below is
        // the state.
        grid.Columns().Clear();
        const char *fields[] = {"vc_hybh", "vc_jydsf", "en_je", "en_sl", "state",
                                "d_jyrq", "en_jg", "l_sl", "vc_jjmc", "d_lrsj"};
        // Wide enough for their texts, as the lists set them.
        const int widths[] = {70, 80, 90, 64, 50, 72, 50, 40, 90, 130};
        for (int c = 0; c < kTableColumns; ++c) {
            TColumnEh *column = grid.Columns().Add();
            column->SetFieldName(QString::fromUtf8(fields[c]));
            column->Title().SetCaption(QString::fromUtf8(kTableTitles[c]));
            column->SetWidth(widths[c]);
        }
        // Keys and texts pair up by position: state 0 reads 未复核 and 1 reads 复核, the same words the
        // direct writers use.
        grid.Columns()[4]->SetKeyList({"0", "1"});
        grid.Columns()[4]->SetPickList({QStringLiteral("未复核"), QStringLiteral("复核")});
    }

    // Members are destroyed in reverse order, so the grid goes before the source it was given, and
    // the source before the data set.
    TADODataSet dataSet;
    TDataSource source;
    TDBGridEh grid;
};
