#pragma once

#include <QString>

namespace vantrel {

// Opens a local file or folder with its default application (a folder in
// the file manager). Refuses, with a debug line, paths that don't exist.
class FileOpener
{
public:
    virtual ~FileOpener();
    bool openPath(const QString &path);

protected:
    // Called with the absolute path of an existing file or folder.
    virtual bool launch(const QString &absolutePath) = 0;
};

} // namespace vantrel
