#pragma once

#include "model/project.h"

#include <QWidget>

namespace vantrel {

// The full-window page of one project, pushed on the root navigator over
// the home page.
class ProjectPage : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectPage(const Project &project, QWidget *parent = nullptr);

    // Pushes the page of this project on the root navigator; false when no
    // navigator is installed.
    static bool open(const Project &project);
    // The route the page is pushed under, and the argument carrying the record.
    static QString routeName();
    static QString projectArgument();

    const Project &project() const { return _project; }

private:
    Project _project;
};

} // namespace vantrel
