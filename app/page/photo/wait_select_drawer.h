#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class PhotoTabController;

// The drawer of the photo tabs, 230 wide: "项目信息" or "文件详情" (one
// photo's details, or the count of several), with the recommend button in
// the drafts tab. It follows the tab controller's drawer tab and selection.
// The picks tab shows no upload time; a pick's customer, time, tags and
// remark show in the drafts and picks tabs, stars in all but the finals.
class WaitSelectDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 230;

    explicit WaitSelectDrawer(PhotoTabController *controller, QWidget *parent = nullptr);

    void rebuild();
    QPushButton *recommendButton() const { return _recommend; }
    // The project's drawer under "项目信息", given by the project page that
    // holds the tab (taken over).
    void setProjectDrawer(QWidget *drawer);
    QWidget *projectDrawer() const { return _projectDrawer; }

private:
    void _details(QVBoxLayout *column);
    void _summary(QVBoxLayout *column);

    QPointer<PhotoTabController> _controller;
    QLabel *_projectTab;
    QLabel *_detailsTab;
    QWidget *_projectDrawer = nullptr;
    QWidget *_body = nullptr;
    QPushButton *_recommend = nullptr;
};

} // namespace vantrel
