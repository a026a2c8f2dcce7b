#pragma once

#include "controller/customer/customer_controller.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QStyledItemDelegate;

namespace vantrel {

class ProgressRing;
class ReadFailedView;

// One column of the customer table: its title, its share of the width and,
// for the two sortable ones, the key it sorts by.
struct CustomerTableColumn
{
    QString title;
    int flex = 1;
    std::optional<CustomerSearchSortEnum> sortKey;
};

// The rows of one CustomerController's list, one per customer.
class CustomerTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        customerRole = Qt::UserRole + 1, // the Customer
        birthdayRole,                    // bool: reminded
        markColorRole,                   // 0xAARRGGBB or invalid
    };

    explicit CustomerTableModel(QObject *parent = nullptr);
    void setController(CustomerController *controller);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const Customer *customerAt(int row) const;

    // The text a cell shows ("" for the painted ones).
    static QString cellText(const Customer &customer, int column);

private:
    QPointer<CustomerController> _controller;
};

// The customer table of the register and of the search page: the head row
// with its sort triangles, the rows (a QTableView painted by one delegate),
// the progress ring, the empty text, the footer and the load-more arrow.
class CustomerTableWidget : public QWidget
{
    Q_OBJECT
public:
    // The columns, shared with the custom fields pane.
    static const QList<CustomerTableColumn> &headConfMap();
    // The list's height in a window of this height: minus 200, within 500..1200.
    static int listHeight(int windowHeight);

    // The tag of the list controller shown (empty for the register's).
    explicit CustomerTableWidget(const QString &tag = {}, QWidget *parent = nullptr);
    ~CustomerTableWidget() override;

    CustomerController *controller() const { return _controller; }
    QTableView *view() const { return _view; }
    CustomerTableModel *model() const { return _model; }
    QPushButton *loadMoreButton() const { return _more; }
    QWidget *headCell(int column) const;
    bool showsEmptyText() const;
    bool showsFooter() const;
    // The padding each side of a cell's content, as laid out last.
    int cellPad() const { return _pad; }

    // A click on a sortable head.
    void clickHead(int column);
    // "详情"/the row, "编辑", the phone's copy button.
    void activate(int row, int column, const QPoint &inCell);

signals:
    void detailRequested(const Customer &customer);
    void editRequested(const Customer &customer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _sync();
    void _layoutColumns();
    void _rebuildHead();

    QString _tag;
    QPointer<CustomerController> _controller;
    CustomerTableModel *_model = nullptr;
    QStyledItemDelegate *_delegate = nullptr; // the one painting every cell
    int _pad = 10; // each side of a cell's content, as laid out last
    bool _layingOut = false;
    QWidget *_head = nullptr;
    QList<QWidget *> _headCells;
    QTableView *_view = nullptr;
    QLabel *_empty = nullptr;
    ReadFailedView *_failed = nullptr;
    QLabel *_footer = nullptr;
    ProgressRing *_ring = nullptr;
    QPushButton *_more = nullptr;
    QWidget *_listArea = nullptr;
};

} // namespace vantrel
