#pragma once

// The account-set box and the base of the tick combos: a combo-like line showing the chosen
// items, with a drop-down list (ticks when several may be chosen).

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class QFrame;
class QListWidget;
class QListWidgetItem;
class QToolButton;

// A line that shows the chosen items' texts joined by ", " and drops down their list.
// Value is the chosen items' codes joined by commas, in item order. Assigning Value (or any
// other property) by program never fires OnChange; a user's change always does, once: a
// drop-down session fires when it closes with a different Value, a key that changes the
// choice on the closed box fires at once.
// Keys on the closed box: F4, Alt+Down or Space drop the list down; in single choice Up and
// Down step through the items; Delete clears the choice. In the list: Up/Down move, Space
// ticks (several), Space or Enter chooses the row and closes (single), Enter or Escape closes
// (ticks made stay); a click ticks the row (several) or chooses it and closes (single). With
// several, 全选 and 全不选 above the list tick every row or none.
class TvyCustomComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit TvyCustomComboBox(QWidget *parent = nullptr);
    ~TvyCustomComboBox() override;

    QString Value() const;
    void SetValue(const QString &value);
    // The chosen items' texts as the line shows them.
    QString Text() const;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

    int Count() const { return int(FItems.size()); }

    void DropDown();
    void CloseUp();
    bool DroppedDown() const;
    // The drop-down list (object name "PopupList"); its rows are the items.
    QListWidget *PopupList() const { return FList; }

    std::function<void()> OnChange;

    // What the line shows in width pixels: the chosen texts, else "已选 N 个" when several do
    // not fit, else the one text shortened.
    QString ShownText(int width) const;

    // The width the form gives the box; its size hint grows past it with the entries.
    void SetDesignWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void Changed();

protected:
    struct Item
    {
        QString Text;
        QString Code;
        bool Chosen = false;
    };

    bool MultiChoice() const { return FMulti; }
    void SetMultiChoice(bool multi);
    // Replaces the items; codes chosen before stay chosen when they are still listed.
    void ReplaceItems(const QVector<Item> &items);
    const QVector<Item> &Items() const { return FItems; }
    // The parts of an assigned Value: split at commas (codes may hold blanks).
    virtual QStringList ValueParts(const QString &value) const;
    // The code a part of an assigned Value stands for; an empty result matches nothing.
    virtual QString NormalizeCode(const QString &part) const;
    // The extra button at the right of the line; clicking it drops the list down.
    QToolButton *EditButton() const { return FButton; }
    // Current row of the list when it drops down.
    int CurrentRow() const { return FCurrent; }
    void SetCurrentRow(int row);
    // Whether the list is as wide as its longest text (at least the line's width).
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool on) { FAutoWidth = on; }

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(int row, bool on);
    void chooseOnly(int row);
    void chooseAll(bool on);
    void fillList();
    void listClicked(QListWidgetItem *item);
    bool listKey(QKeyEvent *event);
    void popupHidden();
    void userChanged(const QString &before);
    void layoutButton();
    int listWidth() const;
    bool changeStepwise(int step);

    QVector<Item> FItems;
    bool FMulti = true;
    bool FReadOnly = false;
    int FCurrent = -1;
    QFrame *FPopup = nullptr;
    QListWidget *FList = nullptr;
    QWidget *FChoiceButtons = nullptr; // select all, select none (several only)
    QToolButton *FButton = nullptr;
    QString FValueAtDrop;
    bool FAutoWidth = false;
    int FDesignWidth = 0;
};

// The account-set box. It offers the account sets that the host gives the user for EntryID
// (0 browsing: every set the user may see; 1 creating or editing: the sets the user may
// edit), each shown as "<number> <name>". It reads them at creation and again whenever
// EntryID or BookType is assigned; chosen sets still offered stay chosen.
// Value: the chosen numbers joined by commas, in the offered order. Assigning a text chooses
// the listed numbers that are offered (blanks, ';' and ',' separate them); others, and texts
// that are no number, are ignored; "" chooses none. In single choice the first offered number
// of the text is chosen.
// The rights are read from the host once per set with the offered sets and kept until the sets
// are read again: update passes ask for them on every key and click.
class TvyComboBook : public TvyCustomComboBox
{
    Q_OBJECT
public:
    explicit TvyComboBook(QWidget *parent = nullptr);

    // Only "用户账套" (the user's account sets, the default) offers sets; the host has no
    // other kind of book.
    QString BookType() const { return FBookType; }
    void SetBookType(const QString &bookType);

    bool MultiSelect() const { return MultiChoice(); }
    void SetMultiSelect(bool multi) { SetMultiChoice(multi); }

    // A "…" button at the right that drops the list down (the line itself does too).
    bool ShowEditButton() const;
    void SetShowEditButton(bool show);

    int EntryID() const { return FEntryID; }
    void SetEntryID(int entryId);

    // Reads the offered sets and the rights again (a new login, a new current set, changed
    // rights); chosen sets still offered stay chosen.
    void RefreshBooks();

    // Numbers of the offered sets, in order.
    QVector<int> OfferedBooks() const;
    QVector<int> ChosenBooks() const;

    // Rights as bits (1 edit, 2 delete, 4 verify, 8 cancel verification). Callers test bits
    // directly, so "no rights" is 0, never -1 (whose bits are all set).
    // The user's rights on one set; 0 without a host or when the user may not see it.
    int GetBookGrant(int book) const;
    // The rights held on every chosen set (AND); 0 when none is chosen.
    int Grant() const;
    // What adding a record may rely on (callers test ">= 0 and bit 1"): with sets chosen,
    // Grant; with none chosen, the rights held on at least one offered set (OR), since the new
    // record's dialog offers only the sets the user may edit; -1 when no set is offered.
    int AddGrant() const;

protected:
    QStringList ValueParts(const QString &value) const override;
    QString NormalizeCode(const QString &part) const override;

private:
    QString FBookType;
    int FEntryID = 0;
    mutable QHash<int, int> FGrants;
};
