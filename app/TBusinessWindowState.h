#pragma once

#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QSettings;
class QWidget;
class TDBGridEh;

// What the operator last had in the business window: the filter entries, the category in
// front, each category's grid columns (order, widths, hidden ones; a second grid's too), sort
// and find conditions, and the fund balances' choice of verified records only. The host reads it off a window
// and puts it on the next one through the window's documented object names only, as any host
// could; it keeps it per operator between starts.
class TBusinessWindowState : public QObject
{
    Q_OBJECT

public:
    explicit TBusinessWindowState(QObject *parent = nullptr);

    void Read(QSettings &settings);
    void Write(QSettings &settings) const;

    // Takes what the window shows now; a window without the named parts leaves that part.
    void Capture();

    // Before the window builds its tree: the filter entries, so its first list loads with them.
    // keepDates false leaves the dates the window started with (a new accounting date).
    void ApplyFilters(QWidget *window, bool keepDates);
    // After the tree is built: the category in front, the local filters on its list, and from
    // now on each grid's columns when its frame is made; their titles can then be dragged to
    // reorder them.
    void ApplyPosition();

    QString Category() const { return FCategory; }

private:
    struct TColumn
    {
        QString Field;
        int Width = 0;
        bool Visible = true;
    };
    using TColumns = QVector<TColumn>;

    void frontChanged();
    void restoreOnlyVerified(QWidget *frame) const;
    void restoreOtherGrids(const QString &category);
    QWidget *frontFrame() const;
    void restoreGrid(TDBGridEh *grid, const TColumns &columns) const;
    static void restoreSort(TDBGridEh *grid, const QString &sort);
    static void letColumnsMove(TDBGridEh *grid);
    static TColumns gridColumns(const TDBGridEh *grid);
    TDBGridEh *frontGrid() const;
    QString currentCategory() const;

    QPointer<QWidget> FWindow;
    bool FHasFilters = false;
    QString FBooks;
    QDate FBegin;
    QDate FEnd;
    QString FContract;
    QString FCounterparties;
    QString FOptionTypes;
    QString FStartCounterparties; // what the window ticked itself
    QString FStartOptionTypes;
    bool FOnlyVerified = false;                  // the fund balances count verified records only
    QString FCategory;                           // "group/category" caption path of the tree
    QMap<QString, TColumns> FGrids;              // by category path
    QMap<QString, QStringList> FFinds;           // the find's last conditions, by category path
    QMap<QString, QString> FSorts;               // each grid's sort ("d_rq DESC"), by category path
    QHash<TDBGridEh *, QString> FGridCategories; // grids of the window seen so far
    QHash<TDBGridEh *, QString> FOtherGrids;     // a frame's further grids: "category#name"
};
