#pragma once

#include <QString>

namespace vantrel {

// The user's standard folders. Each answers an absolute path, or an empty
// text when the system has none.
class StandardFolders
{
public:
    enum class Kind { Temporary, AppData, Cache, Documents, Downloads, Pictures, Desktop, Home };

    virtual ~StandardFolders();
    virtual QString folder(Kind kind) const = 0;
    QString temporaryFolder() const { return folder(Kind::Temporary); }
};

} // namespace vantrel
