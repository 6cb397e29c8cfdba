#pragma once

#include "Vyexportutils.h"

#include <QProgressDialog>

namespace GridExport {

// The progress dialog of one run. Step reports the work done and answers false once the user
// has cancelled; it repaints only about a hundred times in a run, whatever its length.
class WorkProgress
{
public:
    WorkProgress(TRepExportAction &action, const QString &caption, const QString &label, int total);

    bool Step(int done)
    {
        if (done >= next_ || done >= total_) {
            next_ = done + step_;
            // A shown, modal dialog handles its events here: it is painted and its Cancel works.
            dialog_.setValue(done);
            if (action_.OnProgress)
                action_.OnProgress(done, total_);
        }
        return !dialog_.wasCanceled();
    }

private:
    TRepExportAction &action_;
    QProgressDialog dialog_;
    int total_;
    int step_;
    int next_ = 0;
};

} // namespace GridExport
