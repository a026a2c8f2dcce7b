#pragma once

#include "widget/common_dialog.h"

#include <QPointer>

#include <array>

class QStackedWidget;

namespace vantrel {

class UploadController;
class UploadTabItem;
class UploadTabPage;

// The window onto the upload queue: "正在上传", "已完成" and "上传失败"
// with their counts, each listing its items with the tab's actions. It
// holds no copy of the items and follows the queue's every refresh; when it
// goes it lets the overlay open it again.
class UploadDialog : public CommonDialog
{
    Q_OBJECT
public:
    // parent: the page it opens over, which sets its size (else the global context).
    explicit UploadDialog(QWidget *parent = nullptr);
    ~UploadDialog() override;

    int selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int index);
    UploadTabItem *tabItem(int index) const { return _tabs.at(std::size_t(index)); }
    UploadTabPage *tabPage(int index) const { return _pages.at(std::size_t(index)); }
    // Reads the queue again (its changed() does this).
    void refresh();

private:
    UploadDialog(QWidget *body, QWidget *parent);
    void _confirm(const QString &title, std::function<void()> action);
    void _onAction(int tab, int row, const QString &action);

    QPointer<UploadController> _controller;
    int _selectedIndex = 0;
    std::array<UploadTabItem *, 3> _tabs{};
    std::array<UploadTabPage *, 3> _pages{};
    QStackedWidget *_stack = nullptr;
};

} // namespace vantrel
