#pragma once

#include "page/upload/upload_table_model.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>

class QStackedLayout;
class QTableView;

namespace vantrel {

class UploadRowDelegate;

// One tab of the upload dialog: the empty text, or the buttons, the
// header and the rows of its items.
class UploadTabPage : public QWidget
{
    Q_OBJECT
public:
    struct Button
    {
        QString text;
        std::function<void()> action;
    };

    UploadTabPage(UploadTableModel::Tab tab, const QString &emptyText, const QList<Button> &buttons,
                  QWidget *parent = nullptr);

    void setItems(const QList<UploadItemPtr> &items);
    UploadTableModel *model() const { return _model; }
    QTableView *table() const { return _table; }
    UploadRowDelegate *delegate() const { return _delegate; }
    bool isShowingEmpty() const;
    // The cell whose text can be selected now (the one under the pointer),
    // or an invalid index.
    QModelIndex selectableCell() const { return _hoveredCell; }

private:
    // Lays the selectable line over the cell under the pointer. A line that
    // holds a selection stays open after the pointer moves on, until the
    // next one does, so the selection can still be copied.
    void _hover(const QModelIndex &index);
    void _close(QPersistentModelIndex &cell);

    UploadTableModel *_model;
    QTableView *_table;
    UploadRowDelegate *_delegate;
    QStackedLayout *_stack;
    QPersistentModelIndex _hoveredCell;
    QPersistentModelIndex _heldCell;
};

} // namespace vantrel
