#pragma once

#include "model/project.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace vantrel {

// The latest project locked after screenshots: its cover with a lock, its
// title and the reason, with "忽略" and "解锁".
class LockedProjectCard : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> onOpen;
        std::function<void()> onIgnore;
        std::function<void()> onUnlock; // after the confirmation
    };

    LockedProjectCard(const Project &project, Actions actions, QWidget *parent = nullptr);

    static constexpr int kHeight = 100;

    QPushButton *ignoreButton() const { return _ignore; }
    QPushButton *unlockButton() const { return _unlock; }

private:
    QPushButton *_ignore;
    QPushButton *_unlock;
};

} // namespace vantrel
