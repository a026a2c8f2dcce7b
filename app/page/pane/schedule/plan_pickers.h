/*
 * Declares two picker dialogs, one for packages and one for registered customers; each is opened
 * through a static open() that takes the callback for the answer. The package answer is optional,
 * so its callback must handle an empty value, while the customer callback takes a plain Customer.
 */
#pragma once

#include "model/combo.h"
#include "model/combo_category.h"
#include "model/customer.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

// Only pointers to these are used here, so forward declarations do; code that works with what the
// accessors return needs the Qt headers itself.
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

// "选择套系": packages on offer by category; "确定" answers the chosen one
// (kept across categories), or nothing.
class ComboSelectDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ComboSelectDialog(std::optional<qint64> comboId, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, std::optional<qint64> comboId,
                             std::function<void(const std::optional<Combo> &)> answered);

    void initData();
    void changeCat(qint64 categoryId);
    void choose(qint64 comboId);
    // Empty while no package is chosen, so test it before use. The reference follows later
    // changes; copy it to keep a value.
    const std::optional<Combo> &chosen() const { return _chosen; }
    const QList<Combo> &combos() const { return _combos; }
    QComboBox *categoryBox() const { return _categoryBox; }
    bool isLoading() const { return _loading; }
    QPushButton *confirmButton() const { return _confirm; }

private:
    void _loadComboList(std::function<void()> done);
    void _rebuild();

    std::optional<qint64> _comboId;
    QList<ComboCategory> _categories;
    qint64 _categoryId = 0;
    QList<Combo> _combos;
    std::optional<Combo> _chosen;
    bool _loading = true;
    quint64 _generation = 0;
    QComboBox *_categoryBox = nullptr;
    QGridLayout *_grid = nullptr;
    QWidget *_gridHost = nullptr;
    QPushButton *_confirm = nullptr;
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
    // Starts true, so isLoading() reports loading before the first request. isLoading() doesn't
    // cover _loadingMore.
    bool _loading = true;
    // Starts true while the list is still empty, so hasMore() alone doesn't mean that rows are
    // present.
    bool _hasMore = true;
    bool _loadingMore = false;
    QList<Customer> _customers;
    quint64 _generation = 0;
    QLineEdit *_box = nullptr;
    QComboBox *_typeBox = nullptr;
    QVBoxLayout *_rows = nullptr;
    QString _footer;
    std::function<void(const Customer &)> _picked;
};

} // namespace vantrel
