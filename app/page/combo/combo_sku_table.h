#pragma once

#include "model/combo_sku.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace vantrel {

// The SKU rows of a package: one column per option group with values,
// then "价格" and "操作". The model reads the list it is given (the
// editor's) in place; a typed price changes its one cell.
class ComboSkuModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ComboSkuModel(QObject *parent = nullptr);

    // `skus` stays the caller's; reset() after it was rebuilt.
    void setSource(QList<ComboSku> *skus, QStringList titles);
    void reset(QStringList titles);
    QList<ComboSku> *source() const { return _skus; }
    int priceColumn() const { return int(_titles.size()); }
    int actionColumn() const { return int(_titles.size()) + 1; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Called after every typed price (the editor's unsaved flag).
    std::function<void()> onEdited;

private:
    QList<ComboSku> *_skus = nullptr;
    QStringList _titles;
};

// Paints the cells ("默认" and "已下架" tags, dimmer withdrawn rows) and
// opens a money box in the price cell that is typed in, and only there.
class ComboSkuDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The table: at least as wide as the pane, scrolling sideways when the
// columns need more room; a click on "操作" asks for the row's menu.
class ComboSkuTable : public QTableView
{
    Q_OBJECT
public:
    explicit ComboSkuTable(QWidget *parent = nullptr);

    ComboSkuModel *skuModel() const { return _model; }
    // The height that shows every row (the form scrolls, not the table).
    void fitHeight();

signals:
    void actionRequested(int row, const QPoint &globalPos);

protected:
    // Tab and Shift+Tab go from one price box to the next or the previous
    // one; past the last (or the first) they leave the table.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Coming in by Tab opens the first price box, by Shift+Tab the last.
    void focusInEvent(QFocusEvent *event) override;

private:
    ComboSkuModel *_model;
};

} // namespace vantrel
