#pragma once

#include "platform/file_dialogs.h"

namespace vantrel {

// Window-modal QFileDialogs over the active window; no nested event loop.
class QtFileDialogs : public FileDialogs
{
public:
    void openFiles(const OpenFilesOptions &options, QObject *context, PathsCallback callback) override;
    void openFolder(const QString &title, const QString &startFolder, QObject *context,
                    PathCallback callback) override;
    void saveLocation(const SaveLocationOptions &options, QObject *context,
                      PathCallback callback) override;
};

} // namespace vantrel
