/*
 * Declares the StandardFolders implementation that answers from QStandardPaths.
 */
#pragma once

#include "platform/standard_folders.h"

namespace vantrel {

class QtStandardFolders : public StandardFolders
{
public:
    QString folder(Kind kind) const override;
};

} // namespace vantrel
