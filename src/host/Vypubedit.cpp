/*
 * Implements a combo box painted as one line, with a popup list of single-choice or tickable
 * entries, and a variant that offers the host's account sets and works out the rights on them.
 * FItems holds the choice; the popup's rows mirror it index by index and are rebuilt on each
 * opening. Changes made in the open list are collected and reported once when the popup hides, by
 * comparing Value() with the copy taken at opening. Keys on the closed line report at once through
 * userChanged, while SetValue and ReplaceItems report nothing. The account-set variant fills the
 * items through ReplaceItems and combines per-book rights as bit masks, cached until the next
 * refresh.
 */
#include "Vypubedit.h"

#include "THostApplication.h"
#include "Vyctrls.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <tuple>

namespace {

// Caps the popup's height; a longer list scrolls, and listWidth then adds room for the scroll bar.
constexpr int kVisibleRows = 16;
// Past this a box's text is shortened on the line and shown whole in its tooltip.
constexpr int kMaxTextWidth = 260;
const QString kUserBooks = QStringLiteral("用户账套");

} // namespace

TvyCustomComboBox::TvyCustomComboBox(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // One line high like any combo box, also in a taller tool bar.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("EditButton"));
    FButton->setText(QStringLiteral("…"));
    // Clicking the button leaves the keyboard focus where it is instead of moving it to the
    // button.
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->hide();
    connect(FButton, &QToolButton::clicked, this, &TvyCustomComboBox::DropDown);

    // A popup window closes by itself on a click outside it, so closing is noticed through its
    // Hide event and not only through CloseUp.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("Popup"));
    FPopup->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The click that closes the list on the line must not open it again.
    FPopup->setAttribute(Qt::WA_NoMouseReplay);
    auto *layout = new QVBoxLayout(FPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    FChoiceButtons = new QWidget(FPopup);
    auto *choices = new QHBoxLayout(FChoiceButtons);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(0);
    for (const auto &[name, caption, on] :
         {std::tuple{"btnSelectAll", "全选", true}, std::tuple{"btnSelectNone", "全不选", false}}) {
        auto *button = new QToolButton(FChoiceButtons);
        button->setObjectName(QLatin1String(name));
        button->setText(QString::fromUtf8(caption));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The init-capture copies the structured binding, which C++17 does not let a lambda
        // capture by plain name.
        connect(button, &QToolButton::clicked, this, [this, on = on] { chooseAll(on); });
        choices->addWidget(button);
    }
    choices->addStretch(1);
    layout->addWidget(FChoiceButtons);
    FList = new QListWidget(FPopup);
    FList->setObjectName(QStringLiteral("PopupList"));
    FList->setFrameStyle(QFrame::NoFrame);
    FList->setUniformItemSizes(true);
    layout->addWidget(FList);
    // The filter on the popup catches its hiding, the one on the list takes the keys listKey
    // handles before the list sees them.
    FPopup->installEventFilter(this);
    FList->installEventFilter(this);
    connect(FList, &QListWidget::itemClicked, this, &TvyCustomComboBox::listClicked);
}

TvyCustomComboBox::~TvyCustomComboBox()
{
    // The list goes with the box; its hiding then is no user's change.
    FPopup->removeEventFilter(this);
}

// Codes come in item order, not in the order they were ticked, so two values are equal as texts
// when the same entries are chosen. Ticking 3 and then 1 gives "1,3" if 1 is listed first.
QString TvyCustomComboBox::Value() const
{
    QStringList codes;
    for (const Item &item : FItems) {
        if (item.Chosen)
            codes << item.Code;
    }
    return codes.join(QLatin1Char(','));
}

// Codes that are not listed are dropped without notice. With single choice the order of the value
// counts: for items 1, 2, 3 the value "9,3,1" selects 3. If nothing matches, the selection is
// emptied.
void TvyCustomComboBox::SetValue(const QString &value)
{
    QStringList wanted;
    for (const QString &part : ValueParts(value)) {
        const QString code = NormalizeCode(part);
        if (!code.isEmpty())
            wanted << code;
    }
    if (!FMulti) {
        // The first wanted code that is listed wins.
        int chosen = -1;
        for (const QString &code : wanted) {
            for (int i = 0; i < FItems.size() && chosen < 0; ++i) {
                if (FItems[i].Code == code)
                    chosen = i;
            }
            if (chosen >= 0)
                break;
        }
        for (int i = 0; i < FItems.size(); ++i)
            FItems[i].Chosen = (i == chosen);
        if (chosen >= 0)
            FCurrent = chosen;
    } else {
        const QSet<QString> set(wanted.begin(), wanted.end());
        for (Item &item : FItems)
            item.Chosen = set.contains(item.Code);
    }
    if (DroppedDown()) {
        fillList();
        // The program's choice is no user's change when the list closes.
        FValueAtDrop = Value();
    }
    update();
}

QString TvyCustomComboBox::Text() const
{
    QStringList texts;
    for (const Item &item : FItems) {
        if (item.Chosen)
            texts << item.Text;
    }
    return texts.join(QStringLiteral(", "));
}

// Closing an open list goes through popupHidden, so ticks the user made before the box was locked
// stay and are still reported.
void TvyCustomComboBox::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    FButton->setEnabled(!readOnly);
    if (readOnly)
        CloseUp();
    update();
}

void TvyCustomComboBox::SetMultiChoice(bool multi)
{
    if (FMulti == multi)
        return;
    FMulti = multi;
    // Going from several to one keeps the first chosen entry in item order: 2 and 5 ticked leaves
    // 2.
    if (!multi) {
        bool seen = false;
        for (Item &item : FItems) {
            item.Chosen = item.Chosen && !seen;
            seen = seen || item.Chosen;
        }
    }
    // The open rows have or lack check boxes according to the old mode; the next DropDown builds
    // them anew.
    CloseUp();
    update();
}

// The choice is carried over by code, and the Chosen flags of the incoming items are overwritten.
// With 1 and 3 chosen, a new list of 3 and 4 leaves 3 chosen, without a change being reported.
void TvyCustomComboBox::ReplaceItems(const QVector<Item> &items)
{
    QSet<QString> chosen;
    for (const Item &item : FItems) {
        if (item.Chosen)
            chosen.insert(item.Code);
    }
    FItems = items;
    bool seen = false;
    for (Item &item : FItems) {
        item.Chosen = chosen.contains(item.Code) && (FMulti || !seen);
        seen = seen || item.Chosen;
    }
    // The current row is kept as a bare index, so it may point at another entry now, but never
    // past the end.
    if (FCurrent >= FItems.size())
        FCurrent = -1;
    if (DroppedDown()) {
        fillList();
        FValueAtDrop = Value();
    }
    // sizeHint measures the item texts, so new items can change the wanted width.
    updateGeometry();
    update();
}

QStringList TvyCustomComboBox::ValueParts(const QString &value) const
{
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// SetValue compares the result with the item codes and skips the part when it is empty, as happens
// for a part of blanks only.
QString TvyCustomComboBox::NormalizeCode(const QString &part) const
{
    return part.trimmed();
}

// Moves the highlight only, not the choice; a row out of range becomes -1, no current row.
void TvyCustomComboBox::SetCurrentRow(int row)
{
    FCurrent = (row >= 0 && row < FItems.size()) ? row : -1;
    if (DroppedDown())
        FList->setCurrentRow(FCurrent);
}

void TvyCustomComboBox::DropDown()
{
    if (FReadOnly || DroppedDown())
        return;
    // Must be taken before the user can touch the list: popupHidden measures the change against
    // it.
    FValueAtDrop = Value();
    fillList();
    FChoiceButtons->setVisible(FMulti);
    // Between 1 and 16 rows: 40 items give 16, and an empty list still shows one row, whose height
    // comes from the font as there is no item to measure.
    const int rows = qBound(1, int(FItems.size()), kVisibleRows);
    const int rowHeight = FItems.isEmpty() ? fontMetrics().height() + 4 : FList->sizeHintForRow(0);
    const int buttons = FMulti ? FChoiceButtons->sizeHint().height() : 0;
    // The extra 2 is the layout's margin of 1 above and 1 below.
    FPopup->resize(listWidth(), rows * rowHeight + 2 * FList->frameWidth() + 2 + buttons);
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // If the list would run past the bottom of the screen, it opens above the box instead.
        if (at.y() + FPopup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - FPopup->height());
        // Shifted left to fit: with a right edge at 1919, a popup 300 wide wanted at 1800 goes to
        // 1619. The left edge is applied last and wins when the popup is wider than the screen.
        at.setX(qMax(area.left(), qMin(at.x(), area.right() - FPopup->width())));
    }
    FPopup->move(at);
    FPopup->show();
    // The keys must reach the list, where eventFilter passes them to listKey.
    FList->setFocus();
}

void TvyCustomComboBox::CloseUp()
{
    if (DroppedDown())
        FPopup->hide();
}

bool TvyCustomComboBox::DroppedDown() const
{
    return FPopup->isVisible();
}

// Never narrower than the box. With FAutoWidth the longest text counts too: a single-choice text
// of 200 in a box of 120 gives 212, plus the scroll bar once there are more than 16 items.
int TvyCustomComboBox::listWidth() const
{
    int width = this->width();
    if (FAutoWidth) {
        const QFontMetrics metrics(FList->font());
        const int extra = FMulti ? style()->pixelMetric(QStyle::PM_IndicatorWidth) + 16 : 12;
        for (const Item &item : FItems)
            width = qMax(width, metrics.horizontalAdvance(item.Text) + extra);
        if (FItems.size() > kVisibleRows)
            width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    return width;
}

// Creates one row per item in the same order; choose and listClicked rely on a row number being an
// index into FItems.
void TvyCustomComboBox::fillList()
{
    FList->clear();
    for (const Item &item : FItems) {
        auto *row = new QListWidgetItem(item.Text, FList);
        // Not user-checkable: a click anywhere on the row ticks it, once, through listClicked.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (FMulti)
            row->setCheckState(item.Chosen ? Qt::Checked : Qt::Unchecked);
    }
    // With single choice the chosen entry is highlighted in preference to the remembered row.
    // Without either it is the first row, or none when the list is empty.
    int current = FCurrent;
    if (!FMulti) {
        for (int i = 0; i < FItems.size(); ++i) {
            if (FItems[i].Chosen)
                current = i;
        }
    }
    FList->setCurrentRow(current >= 0 ? current : (FItems.isEmpty() ? -1 : 0));
}

// Changes the item and its row together but reports nothing; that waits until the popup hides.
void TvyCustomComboBox::choose(int row, bool on)
{
    FItems[row].Chosen = on;
    if (QListWidgetItem *item = FList->item(row))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    update();
}

void TvyCustomComboBox::chooseAll(bool on)
{
    if (FReadOnly)
        return;
    for (int row = 0; row < FItems.size(); ++row)
        choose(row, on);
}

// Reports nothing itself: list actions leave that to popupHidden, and changeStepwise calls
// userChanged.
void TvyCustomComboBox::chooseOnly(int row)
{
    for (int i = 0; i < FItems.size(); ++i)
        FItems[i].Chosen = (i == row);
    FCurrent = row;
    update();
}

void TvyCustomComboBox::listClicked(QListWidgetItem *item)
{
    const int row = FList->row(item);
    if (row < 0 || row >= FItems.size() || FReadOnly)
        return;
    FCurrent = row;
    if (FMulti) {
        choose(row, !FItems[row].Chosen);
    } else {
        // The choice must be made before closing, because hiding the popup is what compares and
        // reports the value.
        chooseOnly(row);
        CloseUp();
    }
}

// True means the key is used up here; false lets the list handle it, such as the arrow keys moving
// the highlight. In single choice that movement alone chooses nothing until Space or Enter.
bool TvyCustomComboBox::listKey(QKeyEvent *event)
{
    const int row = FList->currentRow();
    switch (event->key()) {
    case Qt::Key_Space:
        if (row >= 0 && FMulti)
            choose(row, !FItems[row].Chosen);
        else if (row >= 0) {
            chooseOnly(row);
            CloseUp();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0 && !FMulti)
            chooseOnly(row);
        // With several choices Enter only closes the list; the ticks are already in FItems.
        CloseUp();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F4:
        // Closes without undoing: ticks made so far remain and are reported like those of any
        // other closing.
        CloseUp();
        return true;
    default:
        return false;
    }
}

// However many ticks were made, there is at most one report per opening, and none if the value
// ends where it began, as when 3 is ticked and unticked again.
void TvyCustomComboBox::popupHidden()
{
    FCurrent = FList->currentRow();
    if (Value() != FValueAtDrop)
        userChanged(FValueAtDrop);
    // Cleared only after the call, since userChanged receives this very string by reference.
    FValueAtDrop.clear();
}

void TvyCustomComboBox::userChanged(const QString &before)
{
    if (Value() == before)
        return;
    update();
    Q_EMIT Changed();
    // Calling an empty std::function would throw. Listeners of the signal run before this callback
    // when connected directly.
    if (OnChange)
        OnChange();
}

// Returns false when stepping does not apply, so the caller can pass the key on. At either end the
// key still counts as handled, but the value stays and nothing is reported.
bool TvyCustomComboBox::changeStepwise(int step)
{
    if (FMulti || FItems.isEmpty())
        return false;
    int chosen = -1;
    for (int i = 0; i < FItems.size(); ++i) {
        if (FItems[i].Chosen)
            chosen = i;
    }
    // With nothing chosen, either direction takes the first item. Otherwise the step is clamped:
    // index 4 of 5 items plus 1 stays 4.
    const int next = chosen < 0 ? 0 : qBound(0, chosen + step, int(FItems.size()) - 1);
    const QString before = Value();
    chooseOnly(next);
    userChanged(before);
    return true;
}

void TvyCustomComboBox::keyPressEvent(QKeyEvent *event)
{
    if (FReadOnly) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_F4:
    case Qt::Key_Space:
        DropDown();
        return;
    case Qt::Key_Down:
        if (alt)
            DropDown();
        else if (!changeStepwise(1))
            event->ignore();
        return;
    case Qt::Key_Up:
        if (alt)
            DropDown();
        else if (!changeStepwise(-1))
            event->ignore();
        return;
    case Qt::Key_Delete: {
        const QString before = Value();
        // Empties the choice in both modes; on a box that was already empty userChanged finds no
        // difference and stays silent.
        for (Item &item : FItems)
            item.Chosen = false;
        userChanged(before);
        return;
    }
    default:
        event->ignore();
    }
}

void TvyCustomComboBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A read-only box still takes the focus, although DropDown then refuses to open.
    setFocus(Qt::MouseFocusReason);
    DropDown();
}

bool TvyCustomComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // Every way of closing ends here: a click outside, a key, a choice or CloseUp.
    if (watched == FPopup && event->type() == QEvent::Hide)
        popupHidden();
    else if (watched == FList && event->type() == QEvent::KeyPress)
        return listKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void TvyCustomComboBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButton();
}

void TvyCustomComboBox::layoutButton()
{
    // A square at the right edge, as wide as the box is high; sizeHint adds the same amount for
    // it.
    const int side = height();
    FButton->setGeometry(width() - side, 0, side, side);
}

void TvyCustomComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = false;
    option.frame = true;
    // The area is narrowed before the text field is measured, so the text is shortened to the room
    // actually left beside the button.
    if (FButton->isVisible())
        option.rect.setWidth(width() - FButton->width());
    const QRect label =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = ShownText(label.width());
    DrawComboBoxAsInput(painter, option, this);
}

// Tries the full text, then a count if several entries are chosen, such as "已选 3 个", and cuts a
// single long entry with an ellipsis. Only the painted line is affected, not Text() or Value().
QString TvyCustomComboBox::ShownText(int width) const
{
    const QString text = Text();
    const QFontMetrics &metrics = fontMetrics();
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    int chosen = 0;
    for (const Item &item : FItems)
        chosen += item.Chosen ? 1 : 0;
    if (chosen > 1)
        return QStringLiteral("已选 %1 个").arg(chosen);
    return metrics.elidedText(text, Qt::ElideRight, width);
}

bool TvyCustomComboBox::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // The box's own purpose, then everything chosen in full, however short the line is.
    const QString chosen = Text();
    const QString purpose = toolTip();
    const QString tip = chosen.isEmpty()    ? purpose
                        : purpose.isEmpty() ? chosen
                                            : purpose + QStringLiteral("：") + chosen;
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
    return true;
}

// As wide as the longest entry needs, up to a limit; past it the line shortens its text.
QSize TvyCustomComboBox::sizeHint() const
{
    QStyleOptionComboBox option;
    option.initFrom(this);
    const QFontMetrics &metrics = fontMetrics();
    // At least the width of 14 letters x, so an empty or short list still gives a usable box.
    int textWidth = metrics.horizontalAdvance(QLatin1Char('x')) * 14;
    QStringList texts;
    for (const Item &item : FItems) {
        textWidth = qMax(textWidth, metrics.horizontalAdvance(item.Text));
        texts << item.Text;
    }
    // With several, room for every entry ticked when that stays within the limit; else the
    // line shows a count.
    const int allTicked = metrics.horizontalAdvance(texts.join(QStringLiteral(", ")));
    if (FMulti && allTicked <= kMaxTextWidth)
        textWidth = qMax(textWidth, allTicked);
    QSize size =
        style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(textWidth, metrics.height()), this);
    // Measured as paintEvent lays the text out: what the style keeps around its text field.
    option.rect = QRect(0, 0, 1000, size.height());
    // A trial width of 1000 shows how much the style takes for itself: a text field of 970 means
    // 30. A text of 100 then asks for 100 + 30 + 4 = 134.
    const int chrome =
        1000 -
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    size.setWidth(qMin(textWidth, kMaxTextWidth) + chrome + 4);
    // isHidden tells whether the button was switched off, also while the box is not yet on screen;
    // isVisible would be false then and the button's room would be missing.
    if (!FButton->isHidden())
        size.rwidth() += size.height();
    // The design width is a floor applied last, so it may exceed the text limit.
    size.setWidth(qMax(size.width(), FDesignWidth));
    return size;
}

void TvyCustomComboBox::SetDesignWidth(int width)
{
    FDesignWidth = width;
    updateGeometry();
}

QSize TvyCustomComboBox::minimumSizeHint() const
{
    // A layout may squeeze the box to 40, where ShownText shortens the line; the height is kept.
    return QSize(40, sizeHint().height());
}

TvyComboBook::TvyComboBook(QWidget *parent)
    : TvyCustomComboBox(parent)
    , FBookType(kUserBooks)
{
    SetMultiChoice(false);
    RefreshBooks();
}

void TvyComboBook::SetBookType(const QString &bookType)
{
    FBookType = bookType;
    RefreshBooks();
}

bool TvyComboBook::ShowEditButton() const
{
    // Asks for the button's own setting, which holds even while the box itself is not shown.
    return !EditButton()->isHidden();
}

void TvyComboBook::SetShowEditButton(bool show)
{
    EditButton()->setVisible(show);
    // The button's width is part of sizeHint, so the layout has to ask again.
    updateGeometry();
    update();
}

void TvyComboBook::SetEntryID(int entryId)
{
    FEntryID = entryId;
    RefreshBooks();
}

// Rebuilds the list for the current book type and entry, and forgets the cached rights. Without a
// host, or for another book type, the list becomes empty. Books still offered stay chosen, as
// ReplaceItems matches them by code.
void TvyComboBook::RefreshBooks()
{
    FGrants.clear();
    QVector<Item> items;
    THostApplication *host = HostApplication();
    if (host && FBookType == kUserBooks) {
        for (const TAccountSet &set : host->AccountSets(FEntryID)) {
            const QString code = QString::number(set.Number);
            // Set 3 named "Main" is shown as "3 Main", an unnamed one as "3"; the code is "3" in
            // both cases.
            const QString text = set.Name.isEmpty() ? code : code + QLatin1Char(' ') + set.Name;
            items.append({text, code, false});
        }
    }
    ReplaceItems(items);
}

// Accepts mixed separators and runs of them: "1, 2;3" gives 1, 2 and 3.
QStringList TvyComboBook::ValueParts(const QString &value) const
{
    // Account-set numbers hold no separators, so any of them may part them.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return value.split(separators, Qt::SkipEmptyParts);
}

// Brings a number into the form RefreshBooks uses for codes, so "007" finds book 7. Text that is
// no number, or one too large for an int, gives an empty code, which SetValue skips.
QString TvyComboBook::NormalizeCode(const QString &part) const
{
    bool ok = false;
    const int number = part.trimmed().toInt(&ok);
    return ok ? QString::number(number) : QString();
}

QVector<int> TvyComboBook::OfferedBooks() const
{
    QVector<int> books;
    for (const Item &item : Items())
        books << item.Code.toInt();
    return books;
}

QVector<int> TvyComboBook::ChosenBooks() const
{
    QVector<int> books;
    for (const Item &item : Items()) {
        if (item.Chosen)
            books << item.Code.toInt();
    }
    return books;
}

// Asks the host once per book and keeps the answer until RefreshBooks clears it. Without a host
// the answer is 0 and is not cached, so a later call asks again.
int TvyComboBook::GetBookGrant(int book) const
{
    if (const auto known = FGrants.constFind(book); known != FGrants.cend())
        return *known;
    THostApplication *host = HostApplication();
    if (!host)
        return 0;
    // A negative number has high bits set and would pass for many rights when masks are combined;
    // it counts as no rights.
    const int grant = qMax(0, host->BookGrant(book));
    FGrants.insert(book, grant);
    return grant;
}

// The rights held on every chosen book: grants 7 and 5 give 5. With none chosen the result is 0,
// not the all-ones start value.
int TvyComboBook::Grant() const
{
    const QVector<int> chosen = ChosenBooks();
    if (chosen.isEmpty())
        return 0;
    int rights = ~0;
    for (int book : chosen)
        rights &= GetBookGrant(book);
    return rights;
}

// With books chosen, the same as Grant. With none, the rights held on at least one offered book:
// grants 1 and 4 give 5. The result -1 means no book is offered and cannot be mistaken for a
// union, because single grants are never negative.
int TvyComboBook::AddGrant() const
{
    if (!ChosenBooks().isEmpty())
        return Grant();
    const QVector<int> offered = OfferedBooks();
    if (offered.isEmpty())
        return -1;
    int rights = 0;
    for (int book : offered)
        rights |= GetBookGrant(book);
    return rights;
}
