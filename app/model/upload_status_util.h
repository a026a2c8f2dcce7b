#pragma once

#include "model/upload_status.h"

#include <QColor>
#include <QString>

namespace vantrel {

// The texts and colours of the upload states.
class UploadStatusUtil
{
public:
    static QString getStatusDesc(UploadStatus status);
    // White while working, red on error, dimmed white otherwise.
    static QColor getStatusColor(UploadStatus status);
};

} // namespace vantrel
