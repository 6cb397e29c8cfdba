/*
 * Puts one shared lambda behind both the export's and the import's chooser, so their calls take
 * paths from a single queue in the order they come.
 */
#include "FileChooserScript.h"

#include "HostSeams.h"

#include <gtest/gtest.h>

namespace TestKit {

FileChooserScript::FileChooserScript()
{
    // Captures this, so the destructor must take the lambda out of both seams before the queue and
    // lists are gone.
    const auto answer = [this](QWidget *, const QString &suggestedName, const QString &filter) {
        suggested_.append(suggestedName);
        filters_.append(filter);
        if (paths_.empty()) {
            ADD_FAILURE() << "unscripted file chooser for \"" << suggestedName.toStdString() << "\"";
            return QString();
        }
        const QString path = paths_.front();
        paths_.pop_front();
        return path;
    };
    Seams::SetFileChooser(answer);
    Seams::SetOpenFileChooser(answer);
}

FileChooserScript::~FileChooserScript()
{
    Seams::SetFileChooser({});
    Seams::SetOpenFileChooser({});
    if (!paths_.empty())
        ADD_FAILURE() << paths_.size() << " scripted file path(s) never asked for";
}

void FileChooserScript::Queue(const QString &path)
{
    paths_.push_back(path);
}

} // namespace TestKit
