/*
 * Puts a lambda into the file chooser seam that answers from the queue. It captures this, so the
 * destructor takes it out before the members go.
 */
#include "FileChooserScript.h"

#include "HostSeams.h"

#include <gtest/gtest.h>

namespace TestKit {

FileChooserScript::FileChooserScript()
{
    Seams::SetFileChooser([this](QWidget *, const QString &suggestedName, const QString &filter) {
        // Recorded before the queue is looked at, so unscripted calls show up too.
        suggested_.append(suggestedName);
        filters_.append(filter);
        if (paths_.empty()) {
            ADD_FAILURE() << "unscripted file chooser for \"" << suggestedName.toStdString() << "\"";
            return QString();
        }
        const QString path = paths_.front();
        paths_.pop_front();
        return path;
    });
}

FileChooserScript::~FileChooserScript()
{
    Seams::SetFileChooser({});
    if (!paths_.empty())
        ADD_FAILURE() << paths_.size() << " scripted file path(s) never asked for";
}

void FileChooserScript::Queue(const QString &path)
{
    paths_.push_back(path);
}

} // namespace TestKit
