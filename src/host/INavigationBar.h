#pragma once

#include <QtPlugin>

class QWidget;

// What the business window offers its host: the navigation panel to place, and the step that
// fills the category tree once the host is ready for it.
class INavigationBar
{
public:
    virtual ~INavigationBar() = default;
    virtual QWidget *GetNavigationBar() = 0;
    virtual void InitNavigationBar() = 0;
};

Q_DECLARE_INTERFACE(INavigationBar, "{49ABFB68-728E-467A-95FF-FA0C042DD4B4}")
