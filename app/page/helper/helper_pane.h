#pragma once

#include "controller/helper/helper_controller.h"
#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace vantrel {

class ReadFailedView;

// The help pane: the tutorial videos by group, and links to the function
// manual and the customer-service chat.
class HelperPane : public QWidget
{
    Q_OBJECT
public:
    explicit HelperPane(QWidget *parent = nullptr);

    QWidget *manualButton() const { return _manual; }
    QWidget *serviceButton() const { return _service; }
    QWidget *groupsBox() const { return _groupsBox; }

private:
    void _rebuildGroups();

    // Held only when the pane is shown without a home page that owns it.
    Lease<HelperController> _lease;
    QPointer<HelperController> _controller;
    QWidget *_manual;
    QWidget *_service;
    QWidget *_groupsBox = nullptr;
    ReadFailedView *_failed = nullptr;
    QVBoxLayout *_scrollColumn;
};

} // namespace vantrel
