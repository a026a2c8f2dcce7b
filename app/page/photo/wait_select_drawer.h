#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class ProjectDrawer;
class WaitSelectController;

// The drawer of the drafts tab, 230 wide: "项目信息" or "文件详情" (one
// photo's details, or the count of several) with the recommend button.
// It follows the drafts controller's drawer tab and selection.
class WaitSelectDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 230;

    explicit WaitSelectDrawer(WaitSelectController *controller, QWidget *parent = nullptr);

    void rebuild();
    QPushButton *recommendButton() const { return _recommend; }
    ProjectDrawer *projectDrawer() const { return _projectDrawer; }

private:
    void _details(QVBoxLayout *column);
    void _summary(QVBoxLayout *column);

    QPointer<WaitSelectController> _controller;
    QLabel *_projectTab;
    QLabel *_detailsTab;
    ProjectDrawer *_projectDrawer = nullptr;
    QWidget *_body = nullptr;
    QPushButton *_recommend = nullptr;
};

} // namespace vantrel
