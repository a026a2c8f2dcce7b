#pragma once

#include "controller/combo/showcase_list_controller.h"
#include "platform/registry.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QStackedWidget;

namespace vantrel {

class FlowLayout;
class ReadFailedView;
class ShowcaseGridView;

// A showcase pane of the home page, one design for packages and
// portfolios: the category drop-down and the tools, the tag chips, and the
// grid of cards (the create tile first), or the create tile alone while the
// list is empty. The kind's pane gives its controller, its dialogs and its
// editor page.
class ShowcasePane : public QWidget
{
    Q_OBJECT
public:
    ~ShowcasePane() override;

    ShowcaseListController *listController() const { return _controller; }
    ShowcaseGridView *grid() const { return _grid; }

    // "刷新": categories, tags and the list again; "已刷新" only when every
    // read succeeded, else "失败：".
    void refresh();
    // Asks for the new record's texts, creates it and opens its editor;
    // without the permission to write, the "抱歉：" bar and no dialog.
    void toCreate();
    // The column count follows the window's width.
    void updateColumns();
    // The list could not be read and nothing is shown.
    bool showsFailedView() const;

protected:
    // `name` prefixes the object names ("combo", "portfolio").
    ShowcasePane(ShowcaseListController::Kind kind, const QString &name, QWidget *parent);
    // Connects the pane to its controller once the kind's pane holds it.
    void _start(ShowcaseListController *controller);
    void resizeEvent(QResizeEvent *event) override;

    // The kind's parts: the creation, the cards of the list and the editor
    // of the record at an index.
    virtual void _askAndCreate() = 0;
    virtual void _fillGrid() = 0;
    virtual void _open(int index) = 0;

private:
    void _syncFilter();
    void _syncList();
    void _share();

    ShowcaseListController::Kind _kind;
    QString _name;
    ShowcaseListController *_controller = nullptr;
    QComboBox *_cats = nullptr;
    QWidget *_tagRow = nullptr;
    FlowLayout *_tags = nullptr;
    QList<QPushButton *> _tagChips;
    QStackedWidget *_body = nullptr;
    ShowcaseGridView *_grid = nullptr;
    ReadFailedView *_failed = nullptr;
};

// The home page's "套系管理" pane.
class ComboPane : public ShowcasePane
{
    Q_OBJECT
public:
    explicit ComboPane(QWidget *parent = nullptr);
    ~ComboPane() override;

    ComboController *controller() const { return _combos; }
    void toCreateCombo() { toCreate(); }

protected:
    // Asks for a title and opens the new package's editor.
    void _askAndCreate() override;
    void _fillGrid() override;
    void _open(int index) override;

private:
    Lease<ComboController> _lease;
    ComboController *_combos = nullptr;
};

} // namespace vantrel
