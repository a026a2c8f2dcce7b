#pragma once

#include "model/customer.h"
#include "model/plan.h"
#include "service/call_status.h"
#include "widget/dialog_handle.h"
#include "widget/read_failed_view.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStringListModel;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;

// A flat button of the schedule's lists, the accent one green; disabled
// ones dimmed.
QPushButton *scheduleListButton(const QString &text, bool accent, std::function<void()> pressed);

// A row or tile of the lists: runs `pressed` on a left click, lights up
// under the pointer (its style sheet names it "scheduleRow").
class ScheduleRow : public QFrame
{
public:
    ScheduleRow(std::function<void()> pressed, const QString &look);
    void setPressed(std::function<void()> pressed) { _pressed = std::move(pressed); }

    // A row of a table: a divider under it.
    static QString tableRowLook();
    // A tile: a rounded fill, and another fill under the pointer when
    // hover is valid.
    static QString tileLook(const QColor &fill, int radius, const QColor &hover = QColor());

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _pressed;
};

// A list read page by page from the backend: the items held, the first
// page replacing them and further pages appended. Every first read starts a
// new generation: an answer of an older one (a slow first page, a next page
// asked before a filter change) is dropped. A read that fails shows its error
// bar; a failed first read of the filter shown keeps the items shown.
template <typename T>
struct PagedReads
{
    QList<T> items;
    bool loading = false;
    bool loadingMore = false;
    int generation = 0;
    CallStatus status = CallStatus::done();
    std::optional<QString> shownFilter;

    // Drops the items and any read under way; filter is the one shown.
    void clear(const QString &filter)
    {
        ++generation;
        loading = false;
        loadingMore = false;
        status = CallStatus::done();
        items.clear();
        shownFilter = filter;
    }
    // Starts a first read; its answer carries the generation returned.
    int startFirst()
    {
        loading = true;
        loadingMore = false;
        return ++generation;
    }
    // Takes a first page read for filter; false for an older generation.
    bool takeFirst(int asked, const QString &filter, QList<T> page, const CallStatus &answer)
    {
        if (asked != generation)
            return false;
        loading = false;
        status = answer;
        if (!answer.ok())
            ReadFailedView::showErrorBar(answer);
        if (answer.ok() || shownFilter != filter) {
            items = answer.ok() ? std::move(page) : QList<T>();
            shownFilter = filter;
        }
        return true;
    }
    // Starts reading the next page; false while a read runs.
    bool startMore()
    {
        if (loading || loadingMore)
            return false;
        loadingMore = true;
        return true;
    }
    // Appends a next page; false for an older generation or an empty page.
    bool takeMore(int asked, const QList<T> &page, const CallStatus &answer)
    {
        if (asked != generation)
            return false;
        loadingMore = false;
        if (!answer.ok())
            ReadFailedView::showErrorBar(answer);
        if (page.isEmpty())
            return false;
        items.append(page);
        return true;
    }
};

// What the plan lists share: the plans held, the first page replacing
// them and further pages appended at the end of the scrolling, one at a
// time. Every reload starts a new generation: an answer of an older one
// (a slow first page, a load-more begun before a filter change) is dropped.
// "planUpdated" reloads the first page while the list is open. Cards are
// built as they scroll in. A read that fails shows its error bar; a failed
// reload of the same filters keeps the plans shown, and a list with nothing
// to show from an earlier read shows the failed state with "重新加载".
class PlanListBody : public QWidget
{
    Q_OBJECT
public:
    using Fetch = std::function<void(qint64 offset, QObject *context, Done<QList<Plan>> done)>;

    const QList<Plan> &plans() const { return _reads.items; }
    bool isLoading() const { return _reads.loading; }
    bool isLoadingMore() const { return _reads.loadingMore; }
    QScrollArea *scrollArea() const { return _scroll; }
    // The shown empty text ("" while loading or with plans).
    QString emptyText() const;
    // The failed state takes the list's place.
    bool showsFailed() const;
    // The plan widgets built so far.
    int builtCount() const { return _built; }

    void loadData();
    void loadMore();

protected:
    explicit PlanListBody(QWidget *parent = nullptr);
    // The page reader; no fetch (a keyword of spaces) clears the list.
    virtual Fetch fetch() const = 0;
    virtual QString emptyWhenNone() const = 0;
    virtual QWidget *buildItem(const Plan &plan) = 0;
    virtual bool paged() const { return true; }
    // Two columns of cards (else one column of table rows).
    virtual bool twoColumns() const { return true; }
    // What the fetch asks for besides the page: a reload of the same filters
    // that fails keeps the plans shown.
    virtual QString filterKey() const { return {}; }
    void clear();
    void rebuild();
    QVBoxLayout *top() const { return _top; }

private:
    void _buildMore(int count);
    void _scrolled(int value);

    PagedReads<Plan> _reads;
    int _built = 0;
    QVBoxLayout *_top = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_content = nullptr;
    QVBoxLayout *_columns[2] = {nullptr, nullptr};
    int _heights[2] = {0, 0};
    QLabel *_empty = nullptr;
    ReadFailedView *_failed = nullptr;
    QWidget *_ring = nullptr;
};

// "计划列表（…）": the plans of one stage of the status strip as a table,
// with "Excel".
class StatusPlanListDialog : public PlanListBody
{
    Q_OBJECT
public:
    StatusPlanListDialog(int status, const QString &name, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, int status, const QString &name);

    static constexpr int kPageSize = 100;
    static constexpr int kExportLimit = 1000;
    // The time column: the date alone at local midnight, "待定" without one.
    static QString timeText(const Plan &plan);
    void setOptionStatus(int optionStatus);
    // "Excel": needs "exportExcel"; reads up to 1000 plans and writes them.
    void exportExcel();

protected:
    Fetch fetch() const override;
    QString emptyWhenNone() const override { return QStringLiteral("暂无相关计划"); }
    QWidget *buildItem(const Plan &plan) override;
    bool twoColumns() const override { return false; }
    QString filterKey() const override { return QString::number(_optionStatus); }

private:
    int _status;
    QString _name;
    int _optionStatus = 0;
};

// "搜索档期": plans by the customer's name or phone.
class SearchPlanListDialog : public PlanListBody
{
    Q_OBJECT
public:
    explicit SearchPlanListDialog(QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context);

    QLineEdit *searchBox() const { return _box; }
    // Typing: searches unless the text holds "'"; empty (trimmed) clears.
    void setKeyword(const QString &text);
    void setSearchType(int type);
    void setOptionStatus(int optionStatus);
    // The search button: also with "'".
    void search() { loadData(); }

protected:
    Fetch fetch() const override;
    QString emptyWhenNone() const override;
    QWidget *buildItem(const Plan &plan) override;
    QString filterKey() const override
    {
        return QStringLiteral("%1|%2|%3").arg(_optionStatus).arg(_searchType).arg(_keyword);
    }

private:
    QLineEdit *_box = nullptr;
    QString _keyword;
    int _searchType = 1;
    int _optionStatus = 0;
};

// "待定档期": the plans without a shooting time.
class PendingPlanListDialog : public PlanListBody
{
    Q_OBJECT
public:
    explicit PendingPlanListDialog(QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context);

    static constexpr int kPageSize = 1000;
    QLineEdit *searchBox() const { return _box; }
    // Typing reloads only when the text becomes empty.
    void setKeyword(const QString &text);
    // A suggestion chosen: searches with it.
    void chooseSuggestion(const QString &text);
    void setSearchType(int type);
    void setOptionStatus(int optionStatus);
    // The names (or phones) the box suggests.
    QStringList suggestions() const;
    // "+ 新建待定计划": needs "managePlan".
    void createPlan();

protected:
    Fetch fetch() const override;
    QString emptyWhenNone() const override;
    QWidget *buildItem(const Plan &plan) override;
    QString filterKey() const override
    {
        return QStringLiteral("%1|%2|%3").arg(_optionStatus).arg(_searchType).arg(_keyword);
    }

private:
    void _updateSuggestions();
    QLineEdit *_box = nullptr;
    QStringListModel *_suggestions = nullptr;
    QString _keyword;
    int _searchType = 1;
    int _optionStatus = 0;
};

// One customer's plans, with "添加计划".
class CustomerPlanListDialog : public PlanListBody
{
    Q_OBJECT
public:
    explicit CustomerPlanListDialog(const Customer &customer, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const Customer &customer);

    // Needs "managePlan"; opens the editor for today with this customer.
    void addPlan();

protected:
    Fetch fetch() const override;
    QString emptyWhenNone() const override { return QStringLiteral("该客户暂无计划~"); }
    QWidget *buildItem(const Plan &plan) override;
    bool paged() const override { return false; }

private:
    Customer _customer;
};

} // namespace vantrel
