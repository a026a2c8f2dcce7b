#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// A folder that groups a project's draft photos.
class PhotoDraftFolder
{
public:
    qint64 id = 0;
    qint64 projectId = 0;
    QString title;
    qint64 photoCount = 0; // the draft pane adds one per photo it uploads into it
    qint64 orderNum = 0;

    static PhotoDraftFolder fromJson(const Json &json);
};

} // namespace vantrel
