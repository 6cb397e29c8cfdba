#pragma once

// Answers the export's and the import's file choosers with queued paths (an empty path = the
// user cancelled) and records the suggested names (the import's: its caption) and filters. A call with nothing queued fails the test and
// answers "cancelled"; paths still queued when the script goes fail the test.

#include <QString>
#include <QStringList>

#include <deque>

namespace TestKit {

class FileChooserScript
{
public:
    FileChooserScript();
    ~FileChooserScript();
    FileChooserScript(const FileChooserScript &) = delete;
    FileChooserScript &operator=(const FileChooserScript &) = delete;

    void Queue(const QString &path);

    const QStringList &SuggestedNames() const { return suggested_; }
    const QStringList &Filters() const { return filters_; }

private:
    std::deque<QString> paths_;
    QStringList suggested_;
    QStringList filters_;
};

} // namespace TestKit
