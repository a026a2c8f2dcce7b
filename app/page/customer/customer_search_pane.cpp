/*
 * Shows the customer search page: a grid of criteria, the reset and filter buttons, the result
 * count and the table of matches. The criteria live in the controller's searchDTO, and the widgets
 * only mirror it: text boxes, date pickers and option menus write into it, and _sync copies it
 * back into them. Editing a criterion does not read the list; search() does that, and the
 * controller's changed signal then leads back to _sync. The option boxes hold no choice of their
 * own but ask the pane for their text and dots while painting, so a repaint is enough to refresh
 * them. The widgets must exist before the first _sync, which uses them unchecked.
 */
#include "page/customer/customer_search_pane.h"

#include "controller/customer/customer_util.h"
#include "page/customer/customer_pane.h"
#include "page/customer/customer_table.h"
#include "platform/router.h"
#include "widget/dropped_chars.h"
#include "widget/flyout/flyout.h"
#include "widget/home_btn.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/picker/my_date_picker.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// One row of an option menu. A missing value is not the same as 0: the gender "未知" has the value 0
// and can be chosen, while "无" has no value and clears the choice.
struct SearchOption
{
    QString name;
    std::optional<qint64> value; // none: "无"
    std::optional<quint32> color; // the colour box's marks
};

// Maps an option box's key to its list inside the given dto. The result is a reference, so
// changing it changes the dto, and it must not outlive that dto. A key that matches none of the
// names falls through to colorMarks, so a new kind of option needs its own branch here.
QList<qint64> &searchField(CustomerSearchDTO &dto, const QString &key)
{
    if (key == QLatin1String("genders"))
        return dto.genders;
    if (key == QLatin1String("sourceChannels"))
        return dto.sourceChannels;
    if (key == QLatin1String("vipLevels"))
        return dto.vipLevels;
    if (key == QLatin1String("tags"))
        return dto.tags;
    if (key == QLatin1String("consumeTypes"))
        return dto.consumeTypes;
    return dto.colorMarks;
}

// Builds the options from the summary controller's dictionaries on each call. checkedText calls
// this during a box's paint, so it has to stay cheap and free of side effects.
QList<SearchOption> searchOptions(const QString &key)
{
    QList<SearchOption> options;
    // Genders are fixed values and need no dictionary, so this branch comes before the summary
    // controller is looked up.
    if (key == QLatin1String("genders")) {
        options = {{QStringLiteral("无"), {}, {}}, {QStringLiteral("男"), 1, {}}, {QStringLiteral("女"), 2, {}},
                   {QStringLiteral("未知"), 0, {}}};
        return options;
    }
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    if (key == QLatin1String("colorMarks")) {
        // Without a summary controller the menu still offers "无", here and for the other
        // dictionaries below.
        if (summary)
            for (const CustomerDataDic &entry : summary->colorMarkesForSaveCustomer())
                options.append({entry.name.value_or(QString()), entry.id, CustomerUtil::markColor(entry.name)});
        // For colour marks "无" comes last and has a grey dot; in the other menus it comes first.
        // It has a colour but no value, which is why checkedColors tests for both.
        options.append({QStringLiteral("无"), {}, 0xFF979797u});
        return options;
    }
    options.append({QStringLiteral("无"), {}, {}});
    if (!summary)
        return options;
    QList<CustomerDataDic> entries;
    if (key == QLatin1String("sourceChannels"))
        entries = summary->sourceChannelsForSelect();
    else if (key == QLatin1String("vipLevels"))
        entries = summary->vipLevelsForSelect();
    else if (key == QLatin1String("tags"))
        entries = summary->tagsForSelect();
    else
        entries = summary->consumeTypesForSelect();
    for (const CustomerDataDic &entry : entries)
        options.append({entry.name.value_or(QString()), entry.id, {}});
    return options;
}

// An option box: its placeholder or "已选择：…", and the arrow.
class SearchOptionBox : public QWidget
{
public:
    // Both callbacks are kept for the life of the box and capture the pane and the holder. That
    // holds because the box is a child of the holder and the holder a child of the pane.
    SearchOptionBox(QString placeholder, std::function<QString()> text, std::function<void()> onClick, QWidget *parent)
        : QWidget(parent), _placeholder(std::move(placeholder)), _text(std::move(text)), _onClick(std::move(onClick))
    {
        setFixedHeight(34);
        setMinimumWidth(200);
        setCursor(Qt::PointingHandCursor);
    }
    // Turns the arrow up while the menu is shown. _openOptions sets it from outside and has to
    // call update() after each change, since this is a plain field.
    bool open = false;
    // The colour box: the chosen marks' colours, drawn as dots.
    std::function<QList<quint32>()> colors;

protected:
    // Asks the callbacks for the current choice on each paint, and sets the tooltip here too so
    // that it follows the same state. Coloured dots win over text; with no dots the text is drawn,
    // or the placeholder when nothing is chosen.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::surfaceRaised());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        const QString text = _text();
        // Keeps the text 28 pixels clear of the right edge, where the 26 pixel wide arrow area
        // begins.
        const QRect inner = rect().adjusted(10, 0, -28, 0);
        painter.setPen(text.isEmpty() ? Theme::disabledText() : Theme::accent());
        // Only the colour box sets this callback; calling an empty std::function would throw,
        // hence the test.
        const QList<quint32> dots = colors ? colors() : QList<quint32>();
        if (!dots.isEmpty()) {
            const QString lead = QStringLiteral("已选择：");
            painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, lead);
            int x = inner.left() + fontMetrics().horizontalAdvance(lead) + 2;
            painter.setPen(Qt::NoPen);
            // Dots are 14 wide at a step of 20, leaving gaps of 6, and at most seven are drawn.
            // With nine marks, six are solid, the seventh is drawn at 40% of its opacity to hint
            // at more, and the last two appear only in the tooltip.
            for (qsizetype i = 0; i < dots.size() && i < 7; ++i, x += 20) {
                QColor color = QColor::fromRgba(dots.at(i));
                if (i == 6)
                    color.setAlphaF(color.alphaF() * 0.4); // faded at the edge
                painter.setBrush(color);
                painter.drawEllipse(QRectF(x, height() / 2.0 - 7, 14, 14));
            }
            QString tip;
            // Goes through the whole list, not just the seven drawn, so the tooltip shows the
            // complete choice.
            for (quint32 dot : dots)
                tip += QStringLiteral("<span style=\"color:%1\">\u25CF</span>").arg(QColor::fromRgba(dot).name());
            setToolTip(tip);
        } else {
            painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                             fontMetrics().elidedText(text.isEmpty() ? _placeholder : text, Qt::ElideRight,
                                                      inner.width()));
            setToolTip(text);
        }
        painter.setPen(Theme::secondaryText());
        painter.drawText(QRect(width() - 26, 0, 20, height()), Qt::AlignCenter,
                         open ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE"));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            _onClick();
    }

private:
    QString _placeholder;
    std::function<QString()> _text;
    std::function<void()> _onClick;
};

} // namespace

// Returns false when there is no router or the push is refused, and `closed` is then not run.
// Otherwise `closed` is tied to the destruction of the page that is current after the push, so it
// must not rely on that page still being usable.
bool CustomerSearchPane::open(std::function<void()> closed)
{
    Router *router = Router::shared();
    if (!router || !router->push(routeName()))
        return false;
    if (QWidget *page = router->currentPage())
        QObject::connect(page, &QObject::destroyed, page, [closed] {
            if (closed)
                closed();
        });
    return true;
}

// Builds the page from top to bottom, then links it to the controller. The result can be used
// without a controller: the methods that need one return early.
CustomerSearchPane::CustomerSearchPane(QWidget *parent) : QWidget(parent)
{
    // Uses the controller registered under the search tag, or leases one that _lease then holds. A
    // controller that was found may already hold criteria, which the closing _sync brings into the
    // boxes.
    _controller = Registry::shared().findOrLease(_lease, CustomerController::searchTag(), true);
    // A plain QWidget paints no background of its own; with this flag Qt fills it with the
    // palette's Window colour set below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::pageBackground());
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(40);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(new HomeBtn(bar));
    auto *title = Theme::label(QStringLiteral("搜索客户"), 14, Theme::text(), true, bar);
    barRow->addWidget(title);
    barRow->addStretch();
    layout->addWidget(new MyDragToMoveArea(bar, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 12, 24, 16);
    column->setSpacing(14);

    column->addLayout(_buildCriteria());

    column->addLayout(_buildButtons());

    _total = Theme::label({}, 14, Theme::text(), false, this);
    // _sync puts a coloured span around the number, so the label must read its text as rich text.
    _total->setTextFormat(Qt::RichText);
    column->addWidget(_total);
    _table = new CustomerTableWidget(CustomerController::searchTag(), body);
    const QString tag = CustomerController::searchTag();
    // The screens are looked up when the signal arrives, not when the pane is built, so they may
    // be set later. An unset one is skipped, as calling an empty function would throw.
    connect(_table, &CustomerTableWidget::detailRequested, this, [this, tag](const Customer &customer) {
        if (CustomerPane::screens().detail)
            CustomerPane::screens().detail(this, tag, customer, {});
    });
    connect(_table, &CustomerTableWidget::editRequested, this, [this, tag](const Customer &customer) {
        if (CustomerPane::screens().edit)
            CustomerPane::screens().edit(this, tag, customer);
    });
    column->addWidget(_table);
    column->addStretch();
    // The body is handed over once its layout is filled, and from then on the scroll area owns it.
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    if (_controller)
        connect(_controller, &CustomerController::changed, this, &CustomerSearchPane::_sync);
    _sync();
}

CustomerSearchPane::~CustomerSearchPane() = default;

// Wraps an option box in a holder, which _openOptions receives in order to find the box again. The
// box is made here with callbacks bound to its key.
QWidget *CustomerSearchPane::_optionBox(const QString &key, const QString &placeholder)
{
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    SearchOptionBox *optionWidget = nullptr;
    optionWidget = new SearchOptionBox(
        placeholder, [this, key] { return checkedText(key); },
        [this, key, holder] { _openOptions(key, holder); },
        holder);
    if (key == QLatin1String("colorMarks"))
        optionWidget->colors = [this] { return checkedColors(); };
    // This name is a contract: _openOptions finds the box by it and casts the result to
    // SearchOptionBox, and _sync and toggleOption use it to find the boxes to repaint. Give it to
    // no other kind of widget inside a holder.
    optionWidget->setObjectName(QStringLiteral("box"));
    // Lets toggleOption repaint only the box whose criterion changed.
    optionWidget->setProperty("refreshKey", key);
    row->addWidget(optionWidget);
    return holder;

}

// Builds the menu afresh on each opening, so it shows the dictionaries as they are now. Clicking
// an entry changes the criteria at once and leaves the menu open, so several can be chosen in a
// row.
void CustomerSearchPane::_openOptions(const QString &key, QWidget *holder)
{
        auto *target = holder->findChild<QWidget *>(QStringLiteral("box"));
        auto *menu = new QWidget;
        menu->setStyleSheet(Theme::fillStyle(Theme::popupBackground(), 6));
        auto *list = new QVBoxLayout(menu);
        list->setContentsMargins(6, 6, 6, 6);
        list->setSpacing(2);
        const QList<SearchOption> options = searchOptions(key);
        QList<QPushButton *> buttons;
        for (const SearchOption &option : options) {
            auto *entry = new QPushButton(option.name, menu);
            entry->setToolTip(option.name);
            entry->setCheckable(true);
            entry->setFixedHeight(30);
            // Together with the list's margins of 6 on either side, this makes the menu as wide as
            // its box.
            entry->setMinimumWidth(target ? target->width() - 12 : 180);
            entry->setStyleSheet(QStringLiteral(
                "QPushButton { text-align: left; padding: 0 10px; border: none; %1 }"
                "QPushButton:checked { %2 %3 }"
                "QPushButton:hover { %4 }")
                                     .arg(Theme::textStyle(Theme::text()), Theme::textStyle(Theme::accent()),
                                          Theme::fillStyle(Theme::accentAt(0.12)), Theme::fillStyle(Theme::whiteAt(0.08))));
            if (option.color) {
                QPixmap dot(12, 12);
                dot.fill(Qt::transparent);
                QPainter painter(&dot);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgba(*option.color));
                painter.drawEllipse(0, 0, 12, 12);
                entry->setIcon(QIcon(dot));
            }
            list->addWidget(entry);
            buttons.append(entry);
        }
        // Sets the check marks from the criteria instead of trusting the buttons. A checkable
        // button flips itself when clicked, so "无" would stay checked; having no value, it is
        // unchecked here again, along with the options it just cleared. Relies on buttons and
        // options having the same order.
        const auto sync = [this, key, options, buttons] {
            if (!_controller)
                return;
            const QList<qint64> &chosen = searchField(_controller->searchDTO(), key);
            for (qsizetype i = 0; i < options.size(); ++i)
                buttons.at(i)->setChecked(options.at(i).value && chosen.contains(*options.at(i).value));
        };
        // The menu is the connection's context, so the handlers go when it does.
        for (qsizetype i = 0; i < options.size(); ++i)
            connect(buttons.at(i), &QPushButton::clicked, menu, [this, key, option = options.at(i), sync] {
                toggleOption(key, option.value);
                sync();
            });
        sync();
        FlyoutOptions flyoutOptions;
        flyoutOptions.barrierDismissible = false;
        flyoutOptions.dismissOnPointerMoveAway = true;
        // SearchOptionBox declares no Q_OBJECT, so it cannot be searched for by its own type; the
        // object name given in _optionBox is what makes this cast valid.
        auto *arrowBox = static_cast<SearchOptionBox *>(target);
        if (arrowBox) {
            arrowBox->open = true;
            arrowBox->update();
        }
        // The box may be destroyed before the flyout reports that it closed; the guard then reads
        // as null and nothing is touched.
        QPointer<SearchOptionBox> guard(arrowBox);
        flyoutOptions.onClosed = [guard] {
            if (guard) {
                guard->open = false;
                guard->update();
            }
        };
        Flyout::show(target ? target : holder, menu, flyoutOptions);
}

// Creates the input widgets and lays them out in pairs of caption and field. _sync depends on the
// boxes and pickers assigned here.
QGridLayout *CustomerSearchPane::_buildCriteria()
{
    auto *criteria = new QGridLayout;
    criteria->setHorizontalSpacing(12);
    criteria->setVerticalSpacing(12);
    // Takes the dto member as a pointer to member, so one lambda serves both text boxes. The
    // handler looks the dto up again on each edit, so it also works after reset() has assigned a
    // new one.
    const auto text = [this](const QString &placeholder, std::optional<QString> CustomerSearchDTO::*field) {
        auto *box = new QLineEdit(this);
        box->setPlaceholderText(placeholder);
        box->setMaxLength(30);
        DroppedChars::apply(box);
        box->setFixedHeight(34);
        connect(box, &QLineEdit::textChanged, this, [this, field](const QString &value) {
            if (_controller)
                _controller->searchDTO().*field = value;
        });
        return box;
    };
    _name = text(QStringLiteral("客户名称"), &CustomerSearchDTO::nickname);
    _phone = text(QStringLiteral("电话"), &CustomerSearchDTO::mobileNum);
    const auto picker = [this](std::function<void(const QDate &)> set, const QString &tooltip) {
        MyDatePicker::Options options;
        options.onChanged = [set](const QDateTime &picked) { set(picked.date()); };
        auto *field = new MyDatePicker(options, this);
        field->setToolTip(tooltip);
        return field;
    };
    _enterBegin = picker([this](const QDate &day) { setEnterBegin(day); }, QStringLiteral("开始时间"));
    _enterEnd = picker([this](const QDate &day) { setEnterEnd(day); }, QStringLiteral("结束时间"));
    _birthdayBegin = picker([this](const QDate &day) { setBirthdayBegin(day); }, QStringLiteral("开始时间"));
    _birthdayEnd = picker([this](const QDate &day) { setBirthdayEnd(day); }, QStringLiteral("结束时间"));
    const auto range = [this](QWidget *begin, QWidget *end) {
        auto *holder = new QWidget(this);
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(begin, 1);
        row->addWidget(Theme::label(QStringLiteral("至"), 14, Theme::secondaryText(), false, holder));
        row->addWidget(end, 1);
        return holder;
    };
    // Each logical column takes two grid columns: logical column 2 puts its caption in grid column
    // 4 and its field in 5. The loop below therefore stretches 1, 3 and 5, the field columns.
    const auto add = [criteria, this](int row, int column, const QString &label, QWidget *field) {
        auto *caption = Theme::label(label, 14, Theme::secondaryText(), false, this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        criteria->addWidget(caption, row, column * 2);
        criteria->addWidget(field, row, column * 2 + 1);
    };
    add(0, 0, QStringLiteral("客户名称："), _name);
    add(0, 1, QStringLiteral("电话："), _phone);
    add(0, 2, QStringLiteral("性别："), _optionBox(QStringLiteral("genders"), QStringLiteral("选择性别")));
    add(1, 0, QStringLiteral("登记时间："), range(_enterBegin, _enterEnd));
    add(1, 1, QStringLiteral("渠道："), _optionBox(QStringLiteral("sourceChannels"), QStringLiteral("选择渠道")));
    add(2, 0, QStringLiteral("\u3000\u3000生日："), range(_birthdayBegin, _birthdayEnd));
    add(3, 0, QStringLiteral("标记："), _optionBox(QStringLiteral("colorMarks"), QStringLiteral("选择颜色标记")));
    add(3, 1, QStringLiteral("客户等级："), _optionBox(QStringLiteral("vipLevels"), QStringLiteral("选择客户等级")));
    add(3, 2, QStringLiteral("标签："), _optionBox(QStringLiteral("tags"), QStringLiteral("选择标签")));
    add(4, 0, QStringLiteral("消费类型："), _optionBox(QStringLiteral("consumeTypes"), QStringLiteral("选择消费类型")));
    for (int c = 1; c < 6; c += 2)
        criteria->setColumnStretch(c, 1);
    return criteria;
}

QHBoxLayout *CustomerSearchPane::_buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *resetButton = new QPushButton(QStringLiteral("重置"), this);
    resetButton->setFixedSize(96, 34);
    auto *searchButton = new QPushButton(QStringLiteral("筛选"), this);
    searchButton->setFixedSize(96, 34);
    searchButton->setStyleSheet(Theme::accentButtonStyle() + QStringLiteral("QPushButton { font-weight: bold; }"));
    connect(resetButton, &QPushButton::clicked, this, &CustomerSearchPane::reset);
    connect(searchButton, &QPushButton::clicked, this, &CustomerSearchPane::search);
    buttons->addWidget(resetButton);
    buttons->addWidget(searchButton);
    buttons->addStretch();
    return buttons;
}

// The one rule for whether a count may be shown, shared by totalText and _sync so that the plain
// and the coloured line agree.
std::optional<qint64> CustomerSearchPane::_shownTotal() const
{
    // A count only of a search that answered: before the first, or with
    // the latest failed and nothing shown, the line says nothing.
    if (!_controller || _controller->hasFailed())
        return std::nullopt;
    return _controller->total();
}

QString CustomerSearchPane::totalText() const
{
    const std::optional<qint64> total = _shownTotal();
    // Tests whether there is a count, not its value, so a search that found nobody still says 0.
    return total ? QStringLiteral("搜索到 %1 个符合条件的客户").arg(*total) : QString();
}

// Brings the whole page in line with the controller. It runs on the controller's changed signal,
// after a date is set and after a reset, so it must not write to the criteria itself.
void CustomerSearchPane::_sync()
{
    // Empty rather than hidden: the table below keeps its place.
    const std::optional<qint64> total = _shownTotal();
    _total->setText(total ? QStringLiteral("搜索到 %1 个符合条件的客户")
                                .arg(Theme::span(QString::number(*total), Theme::accent()))
                          : QString());
    if (!_controller)
        return;
    const CustomerSearchDTO &dto = _controller->searchDTO();
    // The boxes show the criteria the list was read with: a reload of the
    // list (after a merge) clears them as it clears the criteria.
    for (const auto &[box, text] : {std::pair{_name, dto.nickname}, std::pair{_phone, dto.mobileNum}}) {
        // An unset criterion and an empty one look the same here. Leaving an equal box alone
        // matters because setText moves the cursor to the end, which would disturb someone typing
        // when the controller changes.
        if (box->text() == text.value_or(QString()))
            continue;
        // Without the blocker, emptying a box would fire textChanged and store an empty string in
        // a criterion that was unset.
        const QSignalBlocker blocked(box);
        box->setText(text.value_or(QString()));
    }
    // Converts back in local time, matching the start of day that searchSetBound stores, so a
    // picker shows the day that was picked.
    const auto toDate = [](const std::optional<qint64> &ms) -> std::optional<QDateTime> {
        if (!ms)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(*ms);
    };
    _enterBegin->setSelected(toDate(dto.enterTimeBegin));
    _enterEnd->setSelected(toDate(dto.enterTimeEnd));
    _birthdayBegin->setSelected(toDate(dto.birthdayTimeBegin));
    _birthdayEnd->setSelected(toDate(dto.birthdayTimeEnd));
    // The boxes read the criteria as they paint, so they need no new values, only a repaint.
    for (QWidget *box : findChildren<QWidget *>(QStringLiteral("box")))
        box->update();
}

// Starts from the first match again, as an offset left from the previous list would skip results
// of the new search. The criteria are already in the dto.
void CustomerSearchPane::search()
{
    if (!_controller)
        return;
    _controller->searchDTO().offset = 0;
    _controller->loadCustomerList();
}

// Replaces all criteria by the defaults, including the offset. It does not read the list: the rows
// of the last search stay until the next one.
void CustomerSearchPane::reset()
{
    if (!_controller)
        return;
    const QSignalBlocker blockName(_name);
    const QSignalBlocker blockPhone(_phone);
    _name->clear();
    _phone->clear();
    _controller->searchDTO() = CustomerSearchDTO();
    // The text boxes were cleared above; this empties the pickers and repaints the option boxes.
    _sync();
}

namespace {

// The range rule of the pickers: the candidate stays when it keeps the
// range in order, else the warning and the bound is emptied.
void searchSetBound(QWidget *context, std::optional<qint64> &bound, const std::optional<qint64> &other,
                    const QDate &day, bool isEnd)
{
    // Bounds are stored as the first moment of the day in local time, so the same day at both ends
    // gives equal values and passes the check below.
    const qint64 candidate = day.startOfDay().toMSecsSinceEpoch();
    // With no other bound any day is accepted. With an end of 10 March, a begin of 8 March is
    // kept, while 12 March fails the test: the begin is emptied, even if it held a valid day
    // before, and the end stays.
    if (!other || (isEnd ? candidate >= *other : *other >= candidate)) {
        bound = candidate;
        return;
    }
    bound.reset();
    ViewUtil::showInfoBar(context, QStringLiteral("结束时间 需要大于 开始时间"), {}, InfoBarSeverity::warning);
}

} // namespace

// The four setters differ only in which pair of fields they pass and in isEnd, which gives the
// direction of the comparison. The bound being set comes first and its opposite second.
void CustomerSearchPane::setEnterBegin(const QDate &day)
{
    _setBound(&CustomerSearchDTO::enterTimeBegin, &CustomerSearchDTO::enterTimeEnd, day, false);
}

void CustomerSearchPane::setEnterEnd(const QDate &day)
{
    _setBound(&CustomerSearchDTO::enterTimeEnd, &CustomerSearchDTO::enterTimeBegin, day, true);
}

void CustomerSearchPane::setBirthdayBegin(const QDate &day)
{
    _setBound(&CustomerSearchDTO::birthdayTimeBegin, &CustomerSearchDTO::birthdayTimeEnd, day, false);
}

void CustomerSearchPane::setBirthdayEnd(const QDate &day)
{
    _setBound(&CustomerSearchDTO::birthdayTimeEnd, &CustomerSearchDTO::birthdayTimeBegin, day, true);
}

void CustomerSearchPane::_setBound(std::optional<qint64> CustomerSearchDTO::*bound,
                                   std::optional<qint64> CustomerSearchDTO::*other, const QDate &day, bool isEnd)
{
    if (!_controller)
        return;
    CustomerSearchDTO &dto = _controller->searchDTO();
    searchSetBound(this, dto.*bound, dto.*other, day, isEnd);
    // Needed above all after a refusal: the picker still shows the refused day, and this empties
    // it to match the dto.
    _sync();
}

// Adds the value if it is absent and removes it if present; no value clears the list. From [1],
// toggling 2 gives [1, 2], toggling 1 then gives [2], and "无" gives an empty list.
void CustomerSearchPane::toggleOption(const QString &key, std::optional<qint64> value)
{
    if (!_controller)
        return;
    QList<qint64> &list = searchField(_controller->searchDTO(), key);
    if (!value)
        list.clear();
    else if (!list.removeOne(*value))
        list.append(*value);
    for (QWidget *box : findChildren<QWidget *>(QStringLiteral("box")))
        if (box->property("refreshKey").toString() == key)
            box->update();
}

// Names come in the order of the menu, not of the clicks: genders [2, 1] read "已选择：男，女". A chosen
// id that no option carries any more is left out, and if no name remains the empty result makes
// the box show its placeholder.
QString CustomerSearchPane::checkedText(const QString &key) const
{
    if (!_controller)
        return {};
    // searchDTO() is reached through a non-const controller, so the const is cast away; the list
    // is only read here.
    const QList<qint64> &chosen = searchField(const_cast<CustomerController *>(_controller.data())->searchDTO(), key);
    QStringList names;
    for (const SearchOption &option : searchOptions(key))
        if (option.value && chosen.contains(*option.value))
            names.append(option.name);
    if (names.isEmpty())
        return {};
    return QStringLiteral("已选择：") + names.join(QStringLiteral("，"));
}

// Gives the colours in menu order. Chosen marks without a colour are left out, and if none has one
// the empty list makes the box fall back to checkedText.
QList<quint32> CustomerSearchPane::checkedColors() const
{
    QList<quint32> colors;
    if (!_controller)
        return colors;
    const QList<qint64> &chosen = const_cast<CustomerController *>(_controller.data())->searchDTO().colorMarks;
    for (const SearchOption &option : searchOptions(QStringLiteral("colorMarks")))
        if (option.value && option.color && chosen.contains(*option.value))
            colors.append(*option.color);
    return colors;
}

} // namespace vantrel
