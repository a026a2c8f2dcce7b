#pragma once

#include "page/upload/upload_table_model.h"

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

private:
    UploadTableModel *_model;
    QTableView *_table;
    UploadRowDelegate *_delegate;
    QStackedLayout *_stack;
};

} // namespace vantrel
