#pragma once

#include "page/project/project_pane.h"

namespace vantrel {

class FastProjectController;

// The home page's "极速选片": the projects pane over the fast projects
// (FastProjectController, found registered or leased), with the welcome
// tips on its first visit.
class FastProjectPane : public ProjectPane
{
    Q_OBJECT
public:
    explicit FastProjectPane(QWidget *parent = nullptr);
    ~FastProjectPane() override;

    FastProjectController *fastController() const;

    // "欢迎使用极速选片~".
    void showFastTipsDialog();
};

} // namespace vantrel
