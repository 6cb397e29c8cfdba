#pragma once

#include <QIcon>
#include <QObject>
#include <QSize>

// The pictures of the plug-in, drawn by code so they look alike at any scale: the toolbar set
// (36 x 34, shared by the window's toolbar and the frames' actions) and the category tree set
// (20 x 20: 1 group, 2 category, 3 selected category). An index without a picture gives a null
// icon.
class TCwqqImageList : public QObject
{
    Q_OBJECT
public:
    enum class TKind { Toolbar, Tree };

    TCwqqImageList(TKind kind, QObject *parent = nullptr);

    TKind Kind() const { return FKind; }
    QSize ImageSize() const;
    QIcon Icon(int index) const;

    static QIcon ToolbarIcon(int index);
    static QIcon TreeIcon(int index);

private:
    TKind FKind;
};
