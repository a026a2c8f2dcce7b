#pragma once

#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QStackedWidget;

namespace vantrel {

class ComboController;
class ComboGridView;
class FlowLayout;

// The home page's "套系管理" pane: the category drop-down and the tools,
// the tag chips, and the grid of package cards (the create tile first), or
// the create tile alone while there is no package.
class ComboPane : public QWidget
{
    Q_OBJECT
public:
    explicit ComboPane(QWidget *parent = nullptr);
    ~ComboPane() override;

    ComboController *controller() const { return _controller; }
    ComboGridView *grid() const { return _grid; }

    // "刷新": categories, tags and the list again; "已刷新" only when every
    // read succeeded, else "失败：".
    void refresh();
    // Asks for a title and opens the new package's editor.
    void toCreateCombo();
    // The column count follows the window's width.
    void updateColumns();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _syncFilter();
    void _syncList();
    void _share();

    Lease<ComboController> _lease;
    ComboController *_controller = nullptr;
    QComboBox *_cats = nullptr;
    QWidget *_tagRow = nullptr;
    FlowLayout *_tags = nullptr;
    QStackedWidget *_body = nullptr;
    ComboGridView *_grid = nullptr;
};

} // namespace vantrel
