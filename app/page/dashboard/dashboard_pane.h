#pragma once

#include <QWidget>

namespace vantrel {

// The studio's day at a glance: overview cards, the day column, notices and plans.
class DashboardPane : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardPane(QWidget *parent = nullptr);
    ~DashboardPane() override;
};

} // namespace vantrel
