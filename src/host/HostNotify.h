#pragma once

#include <QEvent>

// The host's notification to the business window; only WParam is read.
constexpr int WM_HOSTNOTIFY = 0x063A;

// WParam that tells the window to take the host's current account set.
constexpr int HOSTNOTIFY_ACCOUNTBOOK = 9999;

class THostNotifyEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + WM_HOSTNOTIFY);

    explicit THostNotifyEvent(int wParam) : QEvent(EventType), FWParam(wParam) {}

    int WParam() const { return FWParam; }

private:
    int FWParam;
};
