#pragma once

class QWidget;

namespace vantrel {

class FileDropTarget;

// Drops of files from the desktop onto a widget.
class FileDrops
{
public:
    virtual ~FileDrops();
    // The drop target of the widget (owned by the widget).
    virtual FileDropTarget *attach(QWidget *target) = 0;
};

} // namespace vantrel
