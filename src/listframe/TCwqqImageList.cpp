/*
 * Draws the toolbar and tree pictures with QPainter. An index is turned by a switch into a painter
 * function, or into an empty one when it has no picture; drawIcon then runs the function once per
 * scale and gathers the pixmaps in one QIcon. The painter functions use canvas units, whatever the
 * scale, and share helpers such as drawSheet, which leave their own pen and brush set on the
 * painter. Nothing is cached, so each request draws its icon anew.
 */
#include "TCwqqImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

const QSize kToolbarSize(36, 34);
const QSize kTreeSize(20, 20);

const QColor kInk(0x33, 0x3b, 0x47);
const QColor kPaper(0xfd, 0xfd, 0xfb);
const QColor kBlue(0x2f, 0x6f, 0xb5);
const QColor kGreen(0x2e, 0x8b, 0x3e);
const QColor kRed(0xc6, 0x2f, 0x2f);
const QColor kAmber(0xe0, 0xa1, 0x24);

using TPainterFn = std::function<void(QPainter &)>;

// Pictures are drawn on a 36 x 34 (or 20 x 20) canvas at twice the size, so they stay sharp
// on high-density screens.
QIcon drawIcon(QSize size, const TPainterFn &paint)
{
    QIcon icon;
    // A toolbar picture becomes one pixmap of 36 x 34 and one of 72 x 68 pixels, both from the
    // same drawing code, because the painter is scaled before paint runs.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        paint(painter);
        // Painting has to end before the pixmap is changed and copied into the icon.
        painter.end();
        // Set only after painting: a painter opened on a pixmap with ratio 2 already doubles its
        // coordinates, and together with scale(2, 2) the picture would come out four times as
        // large.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPen inkPen(const QColor &color, qreal width)
{
    // The round cap also turns a single drawPoint into a round dot, as paintPrint uses it.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner, the base of several pictures.
void drawSheet(QPainter &p, const QRectF &r)
{
    QPainterPath sheet;
    // For the sheet (7, 3, 20, 26) the fold is 6 units, so the cut corner runs from (21, 3) to
    // (27, 9).
    const qreal fold = r.width() * 0.3;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(inkPen(kInk, 1.4));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void drawSheetLines(QPainter &p, const QRectF &r)
{
    p.setPen(inkPen(kInk.lighter(180), 1.2));
    for (int i = 1; i <= 3; ++i) {
        // The lines lie at 48, 66 and 84 percent of the height. On a sheet with top 3 and height
        // 26 that is about y = 15.5, 20.2 and 24.8, clear of the fold.
        const qreal y = r.top() + r.height() * (0.3 + 0.18 * i);
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

void drawCheck(QPainter &p, const QPointF &origin, qreal size, const QColor &color)
{
    QPainterPath check;
    // The stroke goes down to a low point and then up to the right: size 15 at (14, 15) gives (14,
    // 22.5), (19.7, 28.2) and (29, 15).
    check.moveTo(origin + QPointF(0, size * 0.5));
    check.lineTo(origin + QPointF(size * 0.38, size * 0.88));
    check.lineTo(origin + QPointF(size, 0));
    p.setPen(inkPen(color, 3.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
}

void drawCross(QPainter &p, const QRectF &r, const QColor &color, qreal width)
{
    p.setPen(inkPen(color, width));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void paintDelete(QPainter &p)
{
    // The sheet comes first because later strokes cover earlier ones; the cross overlaps its lower
    // right corner.
    drawSheet(p, QRectF(7, 3, 20, 26));
    drawCross(p, QRectF(17, 17, 12, 12), kRed, 3.4);
}

void paintVerify(QPainter &p)
{
    drawSheet(p, QRectF(7, 3, 20, 26));
    drawCheck(p, QPointF(14, 15), 15, kGreen);
}

void paintUnVerify(QPainter &p)
{
    drawSheet(p, QRectF(7, 3, 20, 26));
    drawCheck(p, QPointF(11, 10), 12, kGreen.lighter(140));
    drawCross(p, QRectF(19, 18, 10, 10), kRed, 3.0);
}

// A thick arrow along the icon's middle line, pointing right.
void drawArrowRight(QPainter &p, const QColor &colour, qreal from, qreal to)
{
    p.setPen(inkPen(colour, 3.0));
    p.drawLine(QPointF(from, 17), QPointF(to, 17));
    // Both head strokes start 5 units back and 5 units off the line, so the head opens at 45
    // degrees to each side.
    p.drawLine(QPointF(to - 5, 12), QPointF(to, 17));
    p.drawLine(QPointF(to - 5, 22), QPointF(to, 17));
}

void paintClose(QPainter &p)
{
    p.setPen(inkPen(kInk, 1.6));
    p.setBrush(QColor(0xe8, 0xe4, 0xdc));
    p.drawRect(QRectF(6, 4, 16, 26));
    drawArrowRight(p, kRed, 16, 30);
}

void paintEdit(QPainter &p)
{
    drawSheet(p, QRectF(6, 3, 20, 26));
    drawSheetLines(p, QRectF(6, 3, 20, 26));
    // The pencil is drawn upright around its own origin and then moved and turned. Saving and
    // restoring keeps that transform from reaching anything drawn later with this painter.
    p.save();
    p.translate(22, 20);
    // Positive angles turn clockwise on screen, so the tip at (0, 10) ends up at the lower left,
    // near (15, 27) on the canvas.
    p.rotate(45);
    p.setPen(inkPen(kInk, 1.2));
    p.setBrush(kAmber);
    p.drawRect(QRectF(-3, -13, 6, 18));
    p.setBrush(kInk);
    QPainterPath tip;
    tip.moveTo(-3, 5);
    tip.lineTo(3, 5);
    tip.lineTo(0, 10);
    tip.closeSubpath();
    p.drawPath(tip);
    p.restore();
}

// A workbook sheet at left with its rows and one column line at columnX; 导出 and 导入 share it.
void paintSheet(QPainter &p, qreal left, qreal columnX)
{
    p.setPen(inkPen(kGreen.darker(120), 1.4));
    p.setBrush(kPaper);
    const QRectF grid(left, 5, 20, 24);
    p.drawRect(grid);
    // The grid is 24 high, so lines at y = 11, 17 and 23 divide it into four equal rows.
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(grid.left(), grid.top() + 6 * i), QPointF(grid.right(), grid.top() + 6 * i));
    p.drawLine(QPointF(columnX, grid.top()), QPointF(columnX, grid.bottom()));
}

void paintExport(QPainter &p)
{
    paintSheet(p, 4, 12);
    drawArrowRight(p, kBlue, 18, 32);
}

// The mirror of 导出: an arrow coming into the workbook from the left.
void paintImport(QPainter &p)
{
    paintSheet(p, 12, 24);
    drawArrowRight(p, kBlue, 3, 18);
}

void paintNew(QPainter &p)
{
    drawSheet(p, QRectF(7, 3, 20, 26));
    p.setPen(inkPen(kGreen, 3.2));
    p.drawLine(QPointF(23, 16), QPointF(23, 30));
    p.drawLine(QPointF(16, 23), QPointF(30, 23));
}

void paintView(QPainter &p)
{
    p.setPen(inkPen(kInk, 3.0));
    p.setBrush(QColor(0xdd, 0xea, 0xf7));
    p.drawEllipse(QPointF(15, 14), 9, 9);
    p.setPen(inkPen(kInk, 4.5));
    p.drawLine(QPointF(22, 21), QPointF(30, 29));
}

// The find narrows the list: a funnel, so it is not mistaken for 查看's magnifier.
void paintFind(QPainter &p)
{
    p.setPen(inkPen(kInk, 1.6));
    p.setBrush(QColor(0xdd, 0xea, 0xf7));
    const QPointF funnel[] = {{5, 6}, {31, 6}, {21, 18}, {21, 29}, {15, 26}, {15, 18}};
    p.drawPolygon(funnel, 6);
}

void paintPrint(QPainter &p)
{
    p.setPen(inkPen(kInk, 1.4));
    p.setBrush(kPaper);
    p.drawRect(QRectF(10, 4, 16, 10));
    p.setBrush(QColor(0x9a, 0xa3, 0xad));
    // The order makes the depth: the body covers the lower edge of the upper sheet, and the sheet
    // drawn next covers the lower part of the body.
    p.drawRoundedRect(QRectF(4, 13, 28, 12), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(10, 21, 16, 10));
    p.setPen(inkPen(kGreen, 2.0));
    p.drawPoint(QPointF(28, 17));
}

void paintRefresh(QPainter &p)
{
    p.setPen(inkPen(kBlue, 3.2));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(8, 6, 20, 20);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 30 to 310 degrees and leaves an 80 degree gap at the right, with the arrow
    // head at its 30 degree end.
    p.drawArc(ring, 30 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(28.5, 5);
    head.lineTo(28.5, 13);
    head.lineTo(20.5, 11);
    head.closeSubpath();
    p.setPen(inkPen(kBlue, 1.5));
    p.setBrush(kBlue);
    p.drawPath(head);
}

void paintGroup(QPainter &p)
{
    p.setPen(inkPen(kAmber.darker(140), 1.0));
    p.setBrush(kAmber);
    QPainterPath folder;
    folder.moveTo(2, 5);
    folder.lineTo(8, 5);
    folder.lineTo(10, 7);
    folder.lineTo(18, 7);
    folder.lineTo(18, 17);
    folder.lineTo(2, 17);
    folder.closeSubpath();
    p.drawPath(folder);
}

void paintCategory(QPainter &p, const QColor &accent)
{
    drawSheet(p, QRectF(4, 2, 12, 16));
    p.setPen(inkPen(accent, 1.6));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(6.5, 8.5 + 3 * i), QPointF(13.5, 8.5 + 3 * i));
}

TPainterFn toolbarPainter(int index)
{
    // The case numbers are the indexes callers pass in, so renumbering one changes the picture
    // they get. The gaps are valid input and end in the empty function.
    switch (index) {
    case 0: return paintDelete;
    case 1: return paintVerify;
    case 2: return paintUnVerify;
    case 3: return paintClose;
    case 8: return paintEdit;
    case 9: return paintExport;
    case 15: return paintNew;
    case 17: return paintView;
    case 19: return paintPrint;
    case 20: return paintRefresh;
    case 21: return paintFind;
    case 22:
        return paintImport;
    default: return {};
    }
}

TPainterFn treePainter(int index)
{
    switch (index) {
    case 1: return paintGroup;
    // Both category pictures share one drawing and differ only in line colour, which the lambda
    // binds because TPainterFn passes nothing but the painter.
    case 2: return [](QPainter &p) { paintCategory(p, kInk.lighter(170)); };
    case 3: return [](QPainter &p) { paintCategory(p, kBlue); };
    default: return {};
    }
}

} // namespace

TCwqqImageList::TCwqqImageList(TKind kind, QObject *parent) : QObject(parent), FKind(kind) {}

QSize TCwqqImageList::ImageSize() const
{
    return FKind == TKind::Toolbar ? kToolbarSize : kTreeSize;
}

QIcon TCwqqImageList::Icon(int index) const
{
    return FKind == TKind::Toolbar ? ToolbarIcon(index) : TreeIcon(index);
}

QIcon TCwqqImageList::ToolbarIcon(int index)
{
    const TPainterFn paint = toolbarPainter(index);
    // Calling an empty std::function throws, so it is tested first and a null icon is returned
    // instead.
    return paint ? drawIcon(kToolbarSize, paint) : QIcon();
}

QIcon TCwqqImageList::TreeIcon(int index)
{
    const TPainterFn paint = treePainter(index);
    return paint ? drawIcon(kTreeSize, paint) : QIcon();
}
