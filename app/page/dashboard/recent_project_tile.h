#pragma once

#include "model/project.h"

#include <QWidget>

#include <functional>

namespace vantrel {

// One recently used project in the dashboard's grid: its cover, title and
// status; a click opens the project.
class RecentProjectTile : public QWidget
{
    Q_OBJECT
public:
    // Width to height of a cell.
    static constexpr double kAspect = 0.755;

    RecentProjectTile(const Project &project, std::function<void()> onOpen, QWidget *parent = nullptr);
};

} // namespace vantrel
