#pragma once

#include "service/call_status.h"

#include "model/combo.h"
#include "model/combo_category.h"
#include "model/customer.h"
#include "model/portfolio.h"
#include "model/showcase_category.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

// The showcase pickers' frame: "分类" with the categories after "全部" (id 0),
// a two-column grid of the category's items, "确定". The item chosen (or
// preselected on opening) stays chosen across categories; a late list of an
// earlier category is dropped. A failed read of the categories, or of a
// category's items with none of them shown, shows the failed state.
class ShowcaseSelectDialog : public QWidget
{
    Q_OBJECT
public:
    void initData();
    void changeCat(qint64 categoryId);
    void choose(qint64 id);
    QComboBox *categoryBox() const { return _categoryBox; }
    bool isLoading() const { return _loading; }
    QPushButton *confirmButton() const { return _confirm; }

protected:
    struct Tile
    {
        qint64 id = 0;
        QString cover;
        QString title;
        QString detail;
    };
    // `store` keeps a list that came back; it runs only for the latest
    // request, and only when the read succeeded.
    using Store = std::function<void(std::function<void()> store, const CallStatus &status)>;

    ShowcaseSelectDialog(std::optional<qint64> preselected, const QString &emptyText, QWidget *parent);
    virtual void fetchCategories(std::function<void(QList<ShowcaseCategory>, const CallStatus &)> done) = 0;
    virtual void fetchItems(qint64 categoryId, Store store) = 0;
    virtual int itemCount() const = 0;
    // Empties the items (a failed read of another category than the one shown).
    virtual void clearItems() = 0;
    virtual Tile tileAt(int index) const = 0;
    // Keeps a copy of the item at `index` as the chosen one.
    virtual void keepChosen(int index) = 0;
    // Shows the picker; on "确定" `take` captures what the closing answers.
    DialogHandle showIn(QWidget *context, const QString &title, const char *name,
                        std::function<std::function<void()>()> take);

private:
    void _loadList(std::function<void()> done);
    void _rebuild();
    // The chosen tile's accent border, the others' plain one.
    void _markChosen();

    std::optional<qint64> _preselected;
    std::optional<qint64> _chosenId;
    QString _emptyText;
    qint64 _categoryId = 0;
    // The category whose items are shown, how the latest read ended, and
    // what "重新加载" reads again after a failed one.
    std::optional<qint64> _shownCategory;
    CallStatus _loadStatus = CallStatus::done();
    std::function<void()> _retry;
    bool _loading = true;
    quint64 _generation = 0;
    QComboBox *_categoryBox = nullptr;
    QGridLayout *_grid = nullptr;
    QPushButton *_confirm = nullptr;
    QList<QPushButton *> _tiles;
};

// "选择套系": packages on offer (status 1) by category; "确定" answers the
// chosen one, or nothing.
class ComboSelectDialog : public ShowcaseSelectDialog
{
    Q_OBJECT
public:
    explicit ComboSelectDialog(std::optional<qint64> comboId, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, std::optional<qint64> comboId,
                             std::function<void(const std::optional<Combo> &)> answered);
    const std::optional<Combo> &chosen() const { return _chosen; }
    const QList<Combo> &combos() const { return _combos; }

protected:
    void fetchCategories(std::function<void(QList<ShowcaseCategory>, const CallStatus &)> done) override;
    void fetchItems(qint64 categoryId, Store store) override;
    int itemCount() const override { return int(_combos.size()); }
    void clearItems() override { _combos.clear(); }
    Tile tileAt(int index) const override;
    void keepChosen(int index) override { _chosen = _combos.at(index); }

private:
    QList<Combo> _combos;
    std::optional<Combo> _chosen;
};

// "选择作品": the studio's portfolios by category; "确定" answers the chosen
// one, or nothing.
class PortfolioSelectDialog : public ShowcaseSelectDialog
{
    Q_OBJECT
public:
    explicit PortfolioSelectDialog(std::optional<qint64> portfolioId, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, std::optional<qint64> portfolioId,
                             std::function<void(const std::optional<Portfolio> &)> answered);
    const std::optional<Portfolio> &chosen() const { return _chosen; }
    const QList<Portfolio> &portfolios() const { return _portfolios; }

protected:
    void fetchCategories(std::function<void(QList<ShowcaseCategory>, const CallStatus &)> done) override;
    void fetchItems(qint64 categoryId, Store store) override;
    int itemCount() const override { return int(_portfolios.size()); }
    void clearItems() override { _portfolios.clear(); }
    Tile tileAt(int index) const override;
    void keepChosen(int index) override { _chosen = _portfolios.at(index); }

private:
    QList<Portfolio> _portfolios;
    std::optional<Portfolio> _chosen;
};

// "搜索已登记客户": the register, searched by name or phone, 50 a page;
// a click on a row answers that customer.
class CustomerSearchDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerSearchDialog(QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, std::function<void(const Customer &)> answered);

    void loadData();
    void loadMore();
    void setSearchType(int type);
    void setKeyword(const QString &keyword);
    const QList<Customer> &customers() const { return _customers; }
    bool hasMore() const { return _hasMore; }
    bool isLoading() const { return _loading; }
    // The footer's text: "点击加载更多" or "我也是有底线的~" (or the empty text).
    QString footerText() const;
    void pick(int row);

private:
    void _rebuild();

    int _searchType = 1;
    QString _keyword;
    bool _loading = true;
    bool _hasMore = true;
    bool _loadingMore = false;
    QList<Customer> _customers;
    // How the latest first page ended: a failed one shows the failed state.
    CallStatus _loadStatus = CallStatus::done();
    QString _shownCriteria;
    quint64 _generation = 0;
    QLineEdit *_box = nullptr;
    QComboBox *_typeBox = nullptr;
    QVBoxLayout *_rows = nullptr;
    QString _footer;
    std::function<void(const Customer &)> _picked;
};

} // namespace vantrel
