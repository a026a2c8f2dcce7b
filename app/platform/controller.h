#pragma once

#include <QObject>

namespace vantrel {

// Base of every controller: state of a screen or feature with lifecycle hooks.
// The Registry calls onInit when it registers the controller, onReady on the
// next turn of the event loop, and onClose before it deletes it.
class Controller : public QObject
{
    Q_OBJECT
public:
    explicit Controller(QObject *parent = nullptr);
    ~Controller() override;

    virtual void onInit() {}
    virtual void onReady() {}
    virtual void onClose() {}
};

} // namespace vantrel
