#pragma once

// The base of the edit dialogs and of the find dialog: a head with title and description, a
// client area, and a foot with OK and Cancel.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QStringList>

#include <memory>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TADODataSet;
class TCurrencyEdit;
class TRecordSet;

// Modal results as the dialogs use them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Layout, top to bottom: PanelHead (LabelTitle, LabelDesc, lblSubTitleBottomLine), Bevel1,
// ClientArea() (empty, with a QVBoxLayout without margins for the dialog's own panel), Bevel2,
// PanelFoot (BBtnOK "确定", BBtnCancel "取消", right-aligned). The font is 宋体 12 pixels
// (Noto Sans CJK SC where 宋体 is missing).
//
// Life cycle: the derived constructor builds its controls and then calls FormCreate() (its
// own override, which calls the base's first); FormShow() runs on every show, before the
// dialog is painted. Key preview is on: every key pressed in a control of the dialog goes to
// FormKeyPress first, and a key it handles goes no further.
//
// OK calls BtnOkClick(), which by default closes with mrOk; dialogs that check their input
// override it and close through SetModalResult. Cancel, Escape and the window's close button
// close with mrCancel, after asking when an input holds other than it did once shown.
class TBaseDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBaseDialogForm(QWidget *parent = nullptr);
    ~TBaseDialogForm() override;

    QFrame *PanelHead() const { return FPanelHead; }
    QLabel *LabelTitle() const { return FLabelTitle; }
    QLabel *LabelDesc() const { return FLabelDesc; }
    QLabel *lblSubTitleBottomLine() const { return FSubTitleLine; }
    QFrame *PanelFoot() const { return FPanelFoot; }
    QPushButton *BBtnOK() const { return FBtnOK; }
    QPushButton *BBtnCancel() const { return FBtnCancel; }
    QFrame *Bevel1() const { return FBevel1; }
    QFrame *Bevel2() const { return FBevel2; }
    QWidget *ClientArea() const { return FClientArea; }
    QVBoxLayout *ClientLayout() const;

    // Runs the dialog through the modal runner seam: mrOk, mrCancel (or what SetModalResult
    // gave). A currency edit that refuses the user's amount warns with the dialog's caption
    // (flag 48) unless the dialog handles OnRangeError itself, and OK does nothing while an
    // edit still shows a refused amount.
    int ShowModal();
    int ModalResult() const { return FModalResult; }
    // mrNone keeps the dialog open; any other result closes it with that result.
    void SetModalResult(int result);
    void done(int result) override;
    void reject() override; // as Cancel, asking before typed input is lost
    // Off for dialogs whose input is no record (the find dialog): they close without asking.
    void SetAskBeforeDiscard(bool ask) { FAskBeforeDiscard = ask; }

    // Every input control of the dialog read-only and painted #F0F0F0.
    void AllReadOnly();
    // Read-only and grey, or editable with the normal background.
    static void ControlsReadOnly(const QList<QWidget *> &controls, bool readOnly);
    static void SetControlReadOnly(QWidget *control, bool readOnly);
    // Whether the control is an input (edit, currency edit, date picker, value combo, tick
    // combo, account-set box, spin box, text edit) whose read-only setting is on.
    static bool IsReadOnlyInput(const QWidget *control);
    static bool IsInput(const QWidget *control);

    // Each control shows the current record's value of the field at the same position: edits
    // its text, currency edits its number (Null 0), date pickers its date (Null unticks),
    // value combos, tick combos and account-set boxes it as their Value. False, nothing shown,
    // when there is no current record. Throws std::invalid_argument when the lists differ in
    // length or a control is of another kind, EDatabaseError for an unknown field.
    static bool ShowData(TADODataSet &data, const QList<QWidget *> &controls, const QStringList &fieldNames);
    // The same for the record set's current record (the first when it stands before or after
    // every record), read through a read-only clone: the record set keeps its filter, sort
    // and cursor.
    static bool ShowData(const std::shared_ptr<TRecordSet> &data, const QList<QWidget *> &controls,
                         const QStringList &fieldNames);

    // Moves the focus to the next control in tab order, passing over read-only inputs.
    void FocusNextControl();

    // 宋体 at the pixel size, with Noto Sans CJK SC as fallback.
    static QFont SongFont(int pixelSize = 12);
    static const QColor &ReadOnlyColor(); // #F0F0F0

protected:
    virtual void FormCreate();
    virtual void FormShow();
    virtual void BtnOkClick();
    // Sees every key pressed in the dialog's controls before they do; set handled to swallow.
    virtual void FormKeyPress(QKeyEvent *event, bool &handled);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHead();
    void watchAmounts();
    void warnRefusedAmount(TCurrencyEdit *edit, double refused);
    bool holdsRefusedAmount();
    QStringList inputValues() const;
    bool mayDiscardInput();
    void buildFoot();
    static QFrame *makeBevel(const QString &name, QWidget *parent);

    QFrame *FPanelHead = nullptr;
    QLabel *FLabelTitle = nullptr;
    QLabel *FLabelDesc = nullptr;
    QLabel *FSubTitleLine = nullptr;
    QFrame *FPanelFoot = nullptr;
    QPushButton *FBtnOK = nullptr;
    QPushButton *FBtnCancel = nullptr;
    QFrame *FBevel1 = nullptr;
    QFrame *FBevel2 = nullptr;
    QWidget *FClientArea = nullptr;
    int FModalResult = mrNone;
    bool FAmountsWatched = false;
    QStringList FShownValues; // the inputs as FormShow left them
    bool FAskBeforeDiscard = true;
};
