/*
 * Declares the FileDrops implementation that keeps one drop target per widget.
 */
#pragma once

#include "platform/file_drops.h"

namespace vantrel {

class QtFileDrops : public FileDrops
{
public:
    FileDropTarget *attach(QWidget *target) override;
};

} // namespace vantrel
