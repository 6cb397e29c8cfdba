/*
 * Gives modal dialogs their frame: a title panel, a client area for the derived dialog's inputs
 * and a foot with OK and Cancel. ShowModal wires the amount edits and runs the dialog; OK passes
 * the refused-amount check before BtnOkClick, while Cancel, Escape and the close box go through
 * reject, which may ask first. Both ways end in done. The question compares the inputs with a
 * snapshot taken when the dialog was shown. The rest helps derived dialogs to fill inputs from a
 * record, lock them, preview keys and move the focus.
 */
#include "Base_dlgform.h"

#include "FormatFloat.h"
#include "HostSeams.h"
#include "TADODataSet.h"
#include "TCurrencyEdit.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

QString controlName(const QWidget *control)
{
    return control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                           : control->objectName();
}

// Inputs made of inputs (a combo's or a date edit's line edit) are handled as one.
bool insideInput(const QWidget *widget, const QWidget *top)
{
    // Climbs from the parent, so a widget is not counted as inside itself, and stops at top
    // without testing it.
    for (const QWidget *up = widget->parentWidget(); up && up != top; up = up->parentWidget()) {
        if (TBaseDialogForm::IsInput(up))
            return true;
    }
    return false;
}

// A Null amount shows 0; a Null date unticks the picker rather than keep an old date.
void showField(QWidget *control, const TField &field)
{
    // The cases go from special to general: an amount has to be caught before the plain line edit,
    // or its text would be set instead of its value. A control of none of these types is passed
    // over silently, so ShowData checks with canShow first.
    if (auto *money = qobject_cast<TCurrencyEdit *>(control))
        money->SetValue(field.IsNull() ? 0.0 : field.AsFloat());
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(field.AsString());
    else if (auto *picker = qobject_cast<TvyfCommonCalendar *>(control))
        picker->SetDateTime(field.IsNull() ? QDateTime() : field.AsDateTime());
    else if (auto *box = qobject_cast<TvyCustomComboBox *>(control))
        box->SetValue(field.AsString());
    else if (auto *combo = qobject_cast<TvyComboBoxValue *>(control))
        combo->SetValue(field.AsString());
    else if (auto *text = qobject_cast<QPlainTextEdit *>(control))
        text->setPlainText(field.AsString());
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setPlainText(field.AsString());
}

// What the user could have changed in an input, as text to compare.
QString inputValue(const QWidget *control)
{
    // An accepted amount is compared as a number with six decimals: 1234.5 gives 1234.500000
    // however the edit formats it, so formatting alone is no change. Refused input has no value to
    // compare, so its text is used.
    if (const auto *money = qobject_cast<const TCurrencyEdit *>(control))
        return money->InputFault() == TCurrencyEdit::TInputFault::None ? QString::number(money->Value(), 'f', 6) : money->text();
    // The suffix makes ticking or unticking count as a change even when the date stays the same.
    if (const auto *picker = qobject_cast<const TvyfDateTimePicker *>(control))
        return picker->date().toString(Qt::ISODate) + (picker->Checked() ? QStringLiteral("+") : QStringLiteral("-"));
    if (const auto *calendar = qobject_cast<const TvyfCommonCalendar *>(control))
        return calendar->date().toString(Qt::ISODate);
    if (const auto *box = qobject_cast<const TvyCustomComboBox *>(control))
        return box->Value();
    if (const auto *combo = qobject_cast<const TvyComboBoxValue *>(control))
        return combo->Value();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(control))
        return spin->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(control))
        return text->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(control))
        return rich->toPlainText();
    return QString();
}

bool canShow(const QWidget *control)
{
    // Must accept what showField can fill; a type added to one belongs in the other.
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const TvyfCommonCalendar *>(control)
        || qobject_cast<const TvyCustomComboBox *>(control) || qobject_cast<const TvyComboBoxValue *>(control)
        || qobject_cast<const QPlainTextEdit *>(control) || qobject_cast<const QTextEdit *>(control);
}

} // namespace

TBaseDialogForm::TBaseDialogForm(QWidget *parent)
    : QDialog(parent)
{
    setFont(SongFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildHead();
    layout->addWidget(FPanelHead);
    FBevel1 = makeBevel(QStringLiteral("Bevel1"), this);
    layout->addWidget(FBevel1);

    FClientArea = new QWidget(this);
    FClientArea->setObjectName(QStringLiteral("ClientArea"));
    auto *client = new QVBoxLayout(FClientArea);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    layout->addWidget(FClientArea, 1);

    FBevel2 = makeBevel(QStringLiteral("Bevel2"), this);
    layout->addWidget(FBevel2);
    buildFoot();
    layout->addWidget(FPanelFoot);

    // Key preview: the application's filter sees a key before the control it is meant for.
    qApp->installEventFilter(this);
}

TBaseDialogForm::~TBaseDialogForm()
{
    qApp->removeEventFilter(this);
}

void TBaseDialogForm::buildHead()
{
    FPanelHead = new QFrame(this);
    FPanelHead->setObjectName(QStringLiteral("PanelHead"));
    FPanelHead->setAutoFillBackground(true);
    QPalette palette = FPanelHead->palette();
    palette.setColor(QPalette::Window, Qt::white);
    FPanelHead->setPalette(palette);

    FLabelTitle = new QLabel(FPanelHead);
    FLabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont title = SongFont(14);
    title.setBold(true);
    FLabelTitle->setFont(title);
    FLabelDesc = new QLabel(FPanelHead);
    FLabelDesc->setObjectName(QStringLiteral("LabelDesc"));
    FLabelDesc->setIndent(16);
    FSubTitleLine = new QLabel(FPanelHead);
    FSubTitleLine->setObjectName(QStringLiteral("lblSubTitleBottomLine"));
    FSubTitleLine->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    FSubTitleLine->setFixedHeight(2);

    auto *head = new QVBoxLayout(FPanelHead);
    head->setContentsMargins(12, 8, 12, 0);
    head->setSpacing(4);
    head->addWidget(FLabelTitle);
    head->addWidget(FLabelDesc);
    head->addWidget(FSubTitleLine);
}

void TBaseDialogForm::buildFoot()
{
    FPanelFoot = new QFrame(this);
    FPanelFoot->setObjectName(QStringLiteral("PanelFoot"));
    FBtnOK = new QPushButton(QStringLiteral("确定"), FPanelFoot);
    FBtnOK->setObjectName(QStringLiteral("BBtnOK"));
    FBtnOK->setDefault(true);
    FBtnCancel = new QPushButton(QStringLiteral("取消"), FPanelFoot);
    FBtnCancel->setObjectName(QStringLiteral("BBtnCancel"));
    // Keeps Cancel from becoming the default button when it gets the focus, so Enter stays with
    // OK.
    FBtnCancel->setAutoDefault(false);

    auto *foot = new QHBoxLayout(FPanelFoot);
    foot->setContentsMargins(12, 8, 12, 8);
    foot->addStretch(1);
    foot->addWidget(FBtnOK);
    foot->addWidget(FBtnCancel);

    // The check stands in front of BtnOkClick, so it holds whatever BtnOkClick does. Code that
    // calls BtnOkClick directly passes it by.
    connect(FBtnOK, &QPushButton::clicked, this, [this] {
        if (!holdsRefusedAmount())
            BtnOkClick();
    });
    connect(FBtnCancel, &QPushButton::clicked, this, &TBaseDialogForm::reject);
}

QFrame *TBaseDialogForm::makeBevel(const QString &name, QWidget *parent)
{
    auto *bevel = new QFrame(parent);
    bevel->setObjectName(name);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return bevel;
}

QVBoxLayout *TBaseDialogForm::ClientLayout() const
{
    // The cast holds because the constructor gives FClientArea a QVBoxLayout; another layout type
    // there would break it.
    return static_cast<QVBoxLayout *>(FClientArea->layout());
}

int TBaseDialogForm::ShowModal()
{
    // Done here and not in the constructor, when the derived dialog's edits did not exist yet.
    watchAmounts();
    FModalResult = mrNone;
    const int result = Seams::RunModal(*this);
    // A dialog closed by other means than SetModalResult (a runner's reject) counts as Cancel.
    FModalResult = result > mrNone ? result : mrCancel;
    return FModalResult;
}

void TBaseDialogForm::watchAmounts()
{
    // A dialog shown twice must not connect twice, or each refusal would be told twice. Edits
    // created after the first showing are therefore not watched, though OK still checks them.
    if (FAmountsWatched)
        return;
    FAmountsWatched = true;
    for (TCurrencyEdit *edit : findChildren<TCurrencyEdit *>()) {
        // Leaving the edit for OK is told once, by OK itself.
        connect(edit, &TCurrencyEdit::rangeError, this, [this, edit](double refused) {
            if (!edit->OnRangeError && QApplication::focusWidget() != FBtnOK)
                warnRefusedAmount(edit, refused);
        });
    }
}

// Every refusal of a typed amount is worded here, quoting what was typed.
void TBaseDialogForm::warnRefusedAmount(TCurrencyEdit *edit, double refused)
{
    const QString typed = edit->text();
    QString text;
    // The kind of fault decides the wording. In the default case a NaN means that the text was no
    // number at all, any other value that the number lies outside MinValue to MaxValue.
    switch (edit->InputFault()) {
    case TCurrencyEdit::TInputFault::TooLong:
        text = QStringLiteral("“%1”超过了该金额最多可输入的 %2 个字符，请重新输入。").arg(typed).arg(edit->MaxLength());
        break;
    case TCurrencyEdit::TInputFault::TooManyDecimals:
        text = QStringLiteral("“%1”的小数超过了 %2 位，请重新输入。").arg(typed).arg(edit->DecimalPlaces());
        break;
    case TCurrencyEdit::TInputFault::TooManyDigits:
        text = QStringLiteral("“%1”的整数部分超过了 %2 位，请重新输入。").arg(typed).arg(TCurrencyEdit::MaxIntegerDigits);
        break;
    default:
        text = std::isnan(refused)
            ? QStringLiteral("“%1”不是有效的金额，请重新输入。").arg(typed)
            : QStringLiteral("金额 %1 超出允许的范围（%2 至 %3），请重新输入。")
                  .arg(FormatFloat(QStringLiteral(",0.00;-,0.00"), refused),
                       FormatFloat(QStringLiteral(",0.00;-,0.00"), edit->MinValue()),
                       FormatFloat(QStringLiteral(",0.00;-,0.00"), edit->MaxValue()));
    }
    Seams::ShowMessageBox(text, windowTitle(), 48);
    // Comes after the message is closed, so the user can correct the amount at once.
    edit->setFocus();
}

bool TBaseDialogForm::holdsRefusedAmount()
{
    for (TCurrencyEdit *edit : findChildren<TCurrencyEdit *>()) {
        if (edit->HasRefusedInput()) {
            warnRefusedAmount(edit, edit->RefusedValue());
            return true;
        }
    }
    return false;
}

void TBaseDialogForm::SetModalResult(int result)
{
    // mrNone only clears the stored result and leaves the dialog open; any other result closes it.
    if (result == mrNone)
        FModalResult = mrNone;
    else
        done(result);
}

void TBaseDialogForm::done(int result)
{
    FModalResult = result;
    QDialog::done(result);
}

void TBaseDialogForm::reject()
{
    // If the user declines, nothing happens and the dialog stays open. Calling done with mrCancel,
    // and not QDialog::reject, keeps the result among the mr values.
    if (mayDiscardInput())
        done(mrCancel);
}

QStringList TBaseDialogForm::inputValues() const
{
    QStringList values;
    // A compound input is taken once, at its outer widget. The values carry no names and are
    // compared by position, so an input created or removed after showing also counts as a change.
    for (const QWidget *widget : findChildren<QWidget *>()) {
        if (IsInput(widget) && !insideInput(widget, this))
            values.append(inputValue(widget));
    }
    return values;
}

// Cancel, Escape and the close box lose what was typed: asked first, Cancel the default.
bool TBaseDialogForm::mayDiscardInput()
{
    // The tests run left to right, so the question comes up only if asking is on and some input
    // differs from the snapshot. Typing a value and then putting the old one back asks nothing.
    return !FAskBeforeDiscard || inputValues() == FShownValues
        || Seams::ShowMessageBox(QStringLiteral("输入的内容尚未保存，确定要放弃吗？"), windowTitle(), 289) == mrOk;
}

void TBaseDialogForm::FormCreate()
{
    // Nothing of the base depends on the derived dialog's controls.
}

void TBaseDialogForm::FormShow()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The dialog is centred on the parent's screen, not on the parent. In a free area of 1920
        // by 1040 starting at 0,0, a frame of 645 by 235 goes to 637,402.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TBaseDialogForm::BtnOkClick()
{
    SetModalResult(mrOk);
}

void TBaseDialogForm::FormKeyPress(QKeyEvent *, bool &handled)
{
    handled = false;
}

void TBaseDialogForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored; they
    // must neither move the dialog nor renew the snapshot.
    if (event->spontaneous())
        return;
    // The snapshot is taken after FormShow, so values that FormShow fills in do not count as
    // typed.
    FormShow();
    FShownValues = inputValues();
}

bool TBaseDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // A key travels from the focused control up to the dialog; preview it once, at its target.
    if (widget->window() != this || (widget != focusWidget() && widget != this))
        return QDialog::eventFilter(watched, event);
    bool handled = false;
    FormKeyPress(static_cast<QKeyEvent *>(event), handled);
    // True swallows the key, and the control does not receive it. The base FormKeyPress answers
    // false, so keys go on unless a derived dialog handles them.
    return handled;
}

void TBaseDialogForm::AllReadOnly()
{
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // IsInput must stay in step with SetControlReadOnly, which throws for a type it does not
        // know.
        if (IsInput(widget) && !insideInput(widget, this))
            SetControlReadOnly(widget, true);
    }
}

void TBaseDialogForm::ControlsReadOnly(const QList<QWidget *> &controls, bool readOnly)
{
    for (QWidget *control : controls)
        SetControlReadOnly(control, readOnly);
}

void TBaseDialogForm::SetControlReadOnly(QWidget *control, bool readOnly)
{
    if (auto *box = qobject_cast<TvyCustomComboBox *>(control))
        box->SetReadOnly(readOnly);
    else if (auto *combo = qobject_cast<TvyComboBoxValue *>(control))
        combo->SetReadOnly(readOnly);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        spin->setReadOnly(readOnly);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setReadOnly(readOnly);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(control))
        text->setReadOnly(readOnly);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setReadOnly(readOnly);
    else
        throw std::invalid_argument("not an input control: " + controlName(control).toStdString());

    // Only the background roles are set, so everything else still follows the dialog.
    QPalette palette;
    // With readOnly false the palette stays empty, and setting it removes the grey, so the control
    // inherits its colours again.
    if (readOnly) {
        palette.setColor(QPalette::Base, ReadOnlyColor());
        palette.setColor(QPalette::Button, ReadOnlyColor());
    }
    control->setPalette(palette);
}

bool TBaseDialogForm::IsInput(const QWidget *control)
{
    return qobject_cast<const TvyCustomComboBox *>(control) || qobject_cast<const TvyComboBoxValue *>(control)
        || qobject_cast<const QAbstractSpinBox *>(control) || qobject_cast<const QLineEdit *>(control)
        || qobject_cast<const QPlainTextEdit *>(control) || qobject_cast<const QTextEdit *>(control);
}

bool TBaseDialogForm::IsReadOnlyInput(const QWidget *control)
{
    if (const auto *box = qobject_cast<const TvyCustomComboBox *>(control))
        return box->ReadOnly();
    if (const auto *combo = qobject_cast<const TvyComboBoxValue *>(control))
        return combo->ReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(control))
        return spin->isReadOnly();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(control))
        return text->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(control))
        return rich->isReadOnly();
    // Anything that is not an input counts as not read-only, so buttons remain stops for
    // FocusNextControl.
    return false;
}

bool TBaseDialogForm::ShowData(TADODataSet &data, const QList<QWidget *> &controls, const QStringList &fieldNames)
{
    // Wrong arguments throw even when there is no record to show, and before any control has
    // changed.
    if (controls.size() != fieldNames.size())
        throw std::invalid_argument("ShowData: the controls and the field names differ in number");
    for (const QWidget *control : controls) {
        if (!control || !canShow(control))
            throw std::invalid_argument("ShowData: cannot show a field in "
                                        + (control ? controlName(control).toStdString() : std::string("a null control")));
    }
    // Without a record the controls keep what they show.
    if (!data.Active() || data.IsEmpty())
        return false;
    // The fields are all looked up before the first one is shown, so a lookup that throws leaves
    // no half-filled dialog.
    QList<const TField *> fields;
    for (const QString &name : fieldNames)
        fields << data.FieldByName(name);
    for (int i = 0; i < controls.size(); ++i)
        showField(controls[i], *fields[i]);
    return true;
}

bool TBaseDialogForm::ShowData(const std::shared_ptr<TRecordSet> &data, const QList<QWidget *> &controls,
                               const QStringList &fieldNames)
{
    // A clone of its own: the caller's filter, sort and cursor stay as they are, and the record
    // is found again by its bookmark, since its position differs once filter and sort are off.
    TADODataSet dataSet;
    const TBookmark current = data ? data->Bookmark() : kNoBookmark;
    dataSet.SetRecordset(data ? data->Clone(true) : nullptr);
    if (current != kNoBookmark)
        dataSet.GotoBookmark(current);
    return ShowData(dataSet, controls, fieldNames);
}

void TBaseDialogForm::FocusNextControl()
{
    // The focus chain is a ring, so coming back to start ends the search; the focus then stays
    // where it is.
    QWidget *start = focusWidget() ? focusWidget() : this;
    for (QWidget *next = start->nextInFocusChain(); next && next != start; next = next->nextInFocusChain()) {
        // Inner parts of compound inputs are skipped because the outer widget is the stop.
        // Read-only inputs are skipped too, as there is nothing to type in them.
        if (next->window() != this || !(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled()
            || !next->isVisibleTo(this) || insideInput(next, this) || IsReadOnlyInput(next))
            continue;
        next->setFocus(Qt::TabFocusReason);
        return;
    }
}

QFont TBaseDialogForm::SongFont(int pixelSize)
{
    QFont font;
    // The families are tried in order. The size below is in pixels, so it does not vary with the
    // screen's DPI as a size in points would.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    return font;
}

const QColor &TBaseDialogForm::ReadOnlyColor()
{
    // A function-local static is made at the first call and lives on, so the returned reference
    // stays valid.
    static const QColor color(0xF0, 0xF0, 0xF0);
    return color;
}
