#pragma once

#include "INavigationBar.h"
#include "TFrameFactoryRegistry.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;
class TAction;
class TADODataSet;
class TBaseListFrame;
class TCwqqImageList;
class TvyCheckComboBox;
class TvyComboBook;
class TvyfDateTimePicker;
class TYwlbNode;
class TYwlbTreeView;

// The business window: toolbar, navigation panel with the category tree, and the client panel
// with the filter bar above the category frames.
//
// It is a top-level widget without a parent: the host owns it and destroys it, the way the
// host application object owned it as a form. The navigation panel belongs to the window even
// after the host has placed it elsewhere, and goes with it.
class TfrmCwqqyw : public QWidget, public INavigationBar
{
    Q_OBJECT
    Q_INTERFACES(INavigationBar)
public:
    explicit TfrmCwqqyw(QWidget *parent = nullptr);
    ~TfrmCwqqyw() override;

    QWidget *GetNavigationBar() override;
    void InitNavigationBar() override;

    QFrame *ToolBar1;
    QToolButton *btnView;
    QToolButton *btnAdd;
    QToolButton *btnEdit;
    QToolButton *btnDel;
    QFrame *btnLine1;
    QToolButton *btnVerify;
    QToolButton *btnUnVerify;
    QFrame *btnLine2;
    QToolButton *btnRefresh;
    QToolButton *btnFind;
    QFrame *btnLine3;
    QToolButton *btnImport;
    QToolButton *btnExcel;
    QToolButton *btnPrint;
    QFrame *ToolButton8;
    QToolButton *btnClose;
    TCwqqImageList *ImageList;
    TCwqqImageList *ilTreeView;

    QPointer<QFrame> Panel1;
    QLabel *Panel3;
    TYwlbTreeView *tvYwlb;

    QWidget *pnlClient;
    QFrame *pnlClientTop;
    QStackedWidget *pnlFrames; // the frames, one in front
    QLabel *Label1;
    TvyComboBook *vycbbZT;
    QLabel *Label3;
    TvyfDateTimePicker *dtpBegin;
    QLabel *Label4;
    TvyfDateTimePicker *dtpEnd;
    QLabel *Label2;
    QLineEdit *edtHYBH;
    QLabel *lbldsf;
    TvyCheckComboBox *cbbJYDSF;
    QLabel *lblqqlx;
    TvyCheckComboBox *cbbQQLX;

    // 1 when records are verified by a second user (system parameter JCSZ_CWQQSFFH).
    int VerifyParam() const { return FVerifyParam; }

    void FormCreate();
    bool tvYwlbChanging(QTreeWidgetItem *node) const;
    void tvYwlbChange(QTreeWidgetItem *node);
    bool tvYwlbCollapsing(QTreeWidgetItem *node) const;

    // The filter request every frame holds: the filter document in document; always true.
    bool RequestFilter(QString &document) const;
    void vycbbZTChange();
    void edtHYBHChange();
    void cbbJYDSFChange();
    void cbbQQLXChange();
    void LoadCounterparties();

    void UpdateAddAction(TAction *sender);
    void UpdateEditAction(TAction *sender);
    void UpdateDelAction(TAction *sender);
    void UpdateVerifyAction(TAction *sender);
    void UpdateUnVerifyAction(TAction *sender);
    void UpdateDataAction(TAction *sender);

    // The selected category node and its frame; nullptr before InitNavigationBar.
    TYwlbNode *SelectedNode() const;
    TBaseListFrame *CurrentFrame() const;
    // "已选 N 条" in the host's status area while records of the list in front are ticked.
    void ShowSelectionStatus() const;

protected:
    bool event(QEvent *event) override;

private:
    void createToolBar();
    void createNavigationPanel();
    void createClientPanel();
    void createFilterBar();
    QToolButton *addButton(const QString &name, const QString &caption, int image);
    QFrame *addSeparator(const QString &name);
    void AddCategory(const QString &group, const QString &category, int categoryId, TFrameFactory factory);
    void selectFirstCategory();
    void createFrame(TYwlbNode *node);
    void installUpdateRules(TBaseListFrame *frame);
    void bindToolBar(TBaseListFrame *frame);
    void restoreFrontSelection();
    void showForCategory(int categoryId);
    void showButtonsForCategory(int categoryId);
    void WMHostNotify(int wParam);
    void applyLocalFilter(const QString &expression);
    void reloadForCodeBoxes();
    // The frame whose rules apply, with its action; false when the rule may not run.
    bool ruleFrame(TAction *sender, TBaseListFrame *&frame) const;
    bool recordRule(const TBaseListFrame *frame, TAction *sender, int bit, int requiredState,
                    bool verificationOnly, const QList<int> &recNos) const;
    static QList<int> currentRecord(const TBaseListFrame *frame);
    static int changedByMe(const TBaseListFrame *frame, const QList<int> &recNos);
    static void explain(TAction *action, bool enabled, const QString &reason);

    int FVerifyParam = 0;
    // The period last handed to a list, or accepted: a refused period goes back to it.
    mutable QDate FAcceptedBegin;
    mutable QDate FAcceptedEnd;
    TYwlbNode *FLastGroup = nullptr;
};
