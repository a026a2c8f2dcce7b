#pragma once

#include <QWidget>

#include <vector>

class QListWidget;

namespace vantrel {

// The home page's "作品管理" pane: "新建作品", "作品分类", "作品预设" and
// "刷新" over the studio's portfolios; a click opens one in its editor.
class PortfolioPane : public QWidget
{
    Q_OBJECT
public:
    explicit PortfolioPane(QWidget *parent = nullptr);
    ~PortfolioPane() override;

    QListWidget *list() const { return _list; }
    void reload();
    void toCreatePortfolio();

private:
    QListWidget *_list = nullptr;
    std::vector<quint64> _listeners;
};

} // namespace vantrel
