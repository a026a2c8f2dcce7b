#pragma once

#include "model/combo.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace vantrel {

class ProjectCoverCache;

// The package grid's rows: row 0 is the create tile, row i the package at
// index i - 1.
class ComboListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCombos(const QList<Combo> &combos);
    const Combo *comboAt(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Combo> _combos;
};

// Paints one cell: the create tile, or a card with the cover (three
// quarters of the height), the "已下架" band, the photo pill, the title,
// the price text and the creation date.
class ComboCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ComboCardDelegate(ProjectCoverCache *covers, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The card's price line: "价格面议", nothing below one cent, else "￥" and the yuan.
    static QString priceText(const Combo &combo);
    // The card's "more" button inside a cell's rectangle.
    static QRect moreRect(const QRect &cell);

    int hoveredRow = -1;
    int dragRow = -1;
    int dropRow = -1;
    QSize cellSize;

private:
    ProjectCoverCache *_covers;
};

// The reorderable grid: the cell size follows the view's width and the
// column count; a drag starts as soon as the pointer moves with the button
// held (the create tile stays put), and a drop reports the old and the new
// list index (cell index minus 1).
class ComboGridView : public QListView
{
    Q_OBJECT
public:
    explicit ComboGridView(QWidget *parent = nullptr);

    ComboListModel *listModel() const { return _model; }
    void setColumns(int columns);
    int columns() const { return _columns; }
    // The cell under a viewport point, -1 for none.
    int rowAt(const QPoint &pos) const;

signals:
    void createRequested();
    void comboClicked(const Combo &combo);
    void menuRequested(const Combo &combo, const QPoint &globalPos);
    void moved(int from, int to);
    void reachedEnd();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void _layoutCells();

    ComboListModel *_model;
    ComboCardDelegate *_delegate;
    int _columns = 3;
    int _pressRow = -1;
    QPoint _pressPos;
    bool _dragging = false;
};

} // namespace vantrel
