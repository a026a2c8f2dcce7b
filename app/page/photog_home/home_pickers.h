#pragma once

#include "model/combo_simple.h"
#include "model/simple_portfolio.h"
#include "service/call_status.h"
#include "widget/dialog_handle.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QWidget>

class QComboBox;
class QLabel;
class QListView;
class QStackedLayout;

namespace vantrel {

class ReadFailedView;

// One item a picker offers, package or portfolio.
struct PickerItem
{
    qint64 id = 0;
    QString title;
    QString cover;
    qint64 status = 1;
    qint64 price = 0;
    qint64 priceDiscuss = 0;
    qint64 photoCount = 0;
    qint64 createTime = 0;
};

// The picker grid's cells: each item with its place in the chosen list.
class PickerItemsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    enum Role
    {
        BadgeRole = Qt::UserRole + 1, // 1-based place among the chosen, 0 when not chosen
    };

    std::function<int(qint64 id)> badgeOf;
    bool combos = true;

    void setItems(const QList<PickerItem> &items);
    void append(const QList<PickerItem> &items);
    const QList<PickerItem> &items() const { return _items; }
    void badgesChanged();
    QImage cover(const QString &url) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<PickerItem> _items;
    mutable QHash<QString, QImage> _covers;
};

// "选择套系" / "选择作品": the studio's packages (on shelf) or portfolios by
// category, 20 a page, clicked to be chosen in home page order. "完成"
// saves the chosen list while the picker is open and closes it once saved;
// the editor's event follows every attempt.
class FeaturedPickerDialog : public QWidget
{
    Q_OBJECT
public:
    FeaturedPickerDialog(bool combos, QList<PickerItem> chosen, QWidget *parent = nullptr);

    bool isComboPicker() const { return _combos; }
    const QList<PickerItem> &chosen() const { return _chosen; }
    const QList<PickerItem> &items() const { return _model->items(); }
    bool hasMore() const { return _hasMore; }
    bool isLoading() const { return _loading; }
    QListView *grid() const { return _grid; }
    QComboBox *categoryBox() const { return _categoryBox; }
    QLabel *countLabel() const { return _count; }

    void loadCatList();
    void loadList();
    void loadMore();
    void selectCategory(int index);
    void add(const PickerItem &item);
    bool contain(qint64 id) const;
    void save(std::function<void(bool)> done = {});
    // The JSON text saved: the chosen list in order.
    QString chosenJson() const;

signals:
    void finished();

private:
    void _request(qint64 offset, std::function<void(QList<PickerItem>, const CallStatus &)> done);
    void _refresh();

    bool _combos;
    QList<PickerItem> _chosen;
    QList<QPair<qint64, QString>> _categories;
    int _category = 0;
    bool _hasMore = true;
    bool _loading = false;
    // The last read of a first page; a failed one with no items shows `_failed`.
    CallStatus _listStatus = CallStatus::done();
    quint64 _generation = 0;
    PickerItemsModel *_model = nullptr;
    QListView *_grid = nullptr;
    QComboBox *_categoryBox = nullptr;
    QLabel *_count = nullptr;
    QStackedLayout *_stack = nullptr;
    ReadFailedView *_failed = nullptr;
};

class SelectComboDialog
{
public:
    static DialogHandle open(QWidget *context, const QList<ComboSimple> &chosen);
};

class SelectPortfoliosDialog
{
public:
    static DialogHandle open(QWidget *context, const QList<SimplePortfolio> &chosen);
};

} // namespace vantrel
