#pragma once

// Records the wait notice: every text shown and every close.

#include <QString>
#include <QStringList>

namespace TestKit {

class WaitFormRecorder
{
public:
    WaitFormRecorder();
    ~WaitFormRecorder();
    WaitFormRecorder(const WaitFormRecorder &) = delete;
    WaitFormRecorder &operator=(const WaitFormRecorder &) = delete;

    const QStringList &Texts() const { return texts_; }
    int CloseCount() const { return closes_; }
    bool Shown() const { return shown_; } // shown and not closed since

private:
    QStringList texts_;
    int closes_ = 0;
    bool shown_ = false;
};

} // namespace TestKit
