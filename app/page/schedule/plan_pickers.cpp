/*
 * Builds the dialogs in which the user chooses one package, portfolio or registered customer, and
 * passes the choice on after the dialog has closed. The first two share ShowcaseSelectDialog,
 * which runs the reads, the tile grid and the marking, while its subclasses supply the categories,
 * the items and the tile contents. In both kinds of picker a read sets _loading and redraws with a
 * ring, and its answer redraws again with rows, an empty text or the failed state. Item and
 * customer reads carry a generation number, so the answer of an overtaken read is dropped.
 */
#include "page/schedule/plan_pickers.h"

#include "widget/dropped_chars.h"
#include "widget/dashboard_views.h"
#include "service/combo_category_service.h"
#include "service/combo_service.h"
#include "service/customer/customer_search_dto.h"
#include "service/customer/customer_service.h"
#include "service/portfolio_category_service.h"
#include "service/portfolio_service.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/elided_label.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A customer without a gender gets an empty cell, while 0 is shown as "未知"; a code outside 0 to 2
// falls to "其他".
QString pickersGenderText(const std::optional<qint64> &gender)
{
    if (!gender)
        return {};
    switch (*gender) {
    case 0: return QStringLiteral("未知");
    case 1: return QStringLiteral("男");
    case 2: return QStringLiteral("女");
    default: return QStringLiteral("其他");
    }
}

// A text of at most two lines in the label's width, the second cut with
// "…" where the text goes on; the whole text is the tool tip.
class PickerTwoLineLabel : public QLabel
{
public:
    explicit PickerTwoLineLabel(const QString &text)
    {
        _full = text;
        // Plain text keeps markup in a description from being interpreted. Wrapping is off because
        // cut puts in the one line break itself, and the ignored width keeps a long text from
        // widening the tile. The label itself stays empty until the first resizeEvent, when the
        // width is known.
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
    }

    QString fullText() const { return _full; }

    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

    // Lays out only the first line to learn where it ends, then elides all the remaining text into
    // the second. If 20 of 50 characters fit the first line, firstEnd is 20 and the other 30 are
    // shortened to the same width. A text that fits one line comes back whole, and without a
    // usable width the text is returned unchanged.
    static QString cut(const QString &text, const QFont &font, int width)
    {
        if (width <= 0 || text.isEmpty())
            return text;
        QString flat = text;
        // A line break in the text would end the first line early and add lines beyond the two, so
        // breaks become spaces.
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QTextLayout layout(flat, font);
        QTextOption option;
        // Breaks between words where possible, but inside a word too long for the line, so the
        // first line never runs past the width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        if (!first.isValid())
            return flat;
        first.setLineWidth(width);
        const int firstEnd = first.textStart() + first.textLength();
        layout.endLayout();
        if (firstEnd >= flat.size())
            return flat;
        const QString rest = flat.mid(firstEnd);
        // Trimming drops the space at the break, which the layout counts as part of the first
        // line.
        return flat.left(firstEnd).trimmed() + QLatin1Char('\n')
               + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from _full, not from the text shown, so a wider label gets back what a narrower one
        // had dropped. Setting the text only when it differs keeps a resize from setting off
        // another layout pass for nothing.
        const QString shown = cut(_full, font(), contentsRect().width());
        if (shown != text())
            setText(shown);
    }

private:
    QString _full;
};

} // namespace

// --- packages and portfolios ---

ShowcaseSelectDialog::ShowcaseSelectDialog(std::optional<qint64> preselected, const QString &emptyText, QWidget *parent)
    : QWidget(parent), _preselected(preselected), _emptyText(emptyText)
{
    // Builds the widgets only. The reads go through functions the subclasses implement, which a
    // base constructor cannot reach, so each subclass calls initData from its own constructor.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(16);
    auto *row = new QHBoxLayout;
    row->addWidget(Theme::label(QStringLiteral("分类"), 14));
    _categoryBox = new QComboBox;
    _categoryBox->setMinimumWidth(200);
    // activated comes from the user's choice alone, so clearing and filling the box in initData
    // does not start a read.
    connect(_categoryBox, &QComboBox::activated, this, [this](int index) {
        changeCat(_categoryBox->itemData(index).toLongLong());
    });
    row->addWidget(_categoryBox);
    row->addStretch();
    column->addLayout(row);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(400);
    auto *gridHost = new QWidget;
    _grid = new QGridLayout(gridHost);
    _grid->setSpacing(20);
    _grid->setContentsMargins(0, 0, 0, 100);
    scroll->setWidget(gridHost);
    column->addWidget(scroll, 1);
    _confirm = new QPushButton(QStringLiteral("确定"));
    _confirm->setFixedSize(160, 36);
    _confirm->setStyleSheet(Theme::accentButtonStyle());
    column->addWidget(_confirm, 0, Qt::AlignRight);
}

// Shows this picker and wires "确定" in two steps: take runs at the click and captures the choice,
// and the function it returns runs from onClosed. Closed in another way, answer stays empty and
// nothing is reported.
DialogHandle ShowcaseSelectDialog::showIn(QWidget *context, const QString &title, const char *name,
                                          std::function<std::function<void()>()> take)
{
    CommonDialogOptions options;
    options.title = title;
    options.maxWidth = 800;
    // 700 high, less where the window is lower, so the footer stays in sight.
    const QWidget *window = context ? context->window() : nullptr;
    // A window 600 high gives 540, one 900 high gives the full 700.
    options.maxHeight = window ? qMin(700, window->height() - 60) : 700;
    options.expandBody = true;
    options.showCloseButton = true;
    // 800 wide: two columns of tiles about three times as wide as high.
    setMinimumWidth(int(options.maxWidth));
    auto *dialog = new CommonDialog(this, options);
    dialog->setObjectName(QString::fromLatin1(name));
    auto answer = std::make_shared<std::function<void()>>();
    MyDialogOptions route;
    route.onClosed = [answer](const QVariant &) {
        if (*answer)
            (*answer)();
    };
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    // Connected after the dialog is shown because the handler needs its handle. The answer is
    // stored before the close, since onClosed looks for it.
    connect(_confirm, &QPushButton::clicked, this, [answer, take, handle] {
        *answer = take();
        handle.close(true);
    });
    return handle;
}

// Reads the categories first and the items after them, with _loading held over both so the ring
// stays until the grid can be drawn. If the categories fail, the items are not asked for, and the
// retry runs both steps again.
void ShowcaseSelectDialog::initData()
{
    _loading = true;
    _rebuild();
    fetchCategories([this](QList<ShowcaseCategory> categories, const CallStatus &status) {
        if (!status.ok()) {
            // Without its categories the picker is not offered half read.
            ReadFailedView::showErrorBar(status);
            _loading = false;
            _loadStatus = status;
            _retry = [this] { initData(); };
            return _rebuild();
        }
        // Cleared first so that a retry does not list the categories twice; "全部" stands first with
        // the id 0.
        _categoryBox->clear();
        _categoryBox->addItem(QStringLiteral("全部"), 0);
        for (const ShowcaseCategory &category : std::as_const(categories))
            _categoryBox->addItem(category.title, category.id);
        _loadList([this] {
            _loading = false;
            // The preselected item is marked only when the list read holds it. Otherwise _chosenId
            // stays unset, and "确定" without a further choice reports nothing.
            if (_preselected)
                for (int i = 0; i < itemCount(); ++i)
                    if (tileAt(i).id == *_preselected) {
                        keepChosen(i);
                        _chosenId = _preselected;
                        break;
                    }
            _rebuild();
        });
    });
}

// Switches the category and reads its items. _categoryId has to be set first, since _loadList
// takes the category from it.
void ShowcaseSelectDialog::changeCat(qint64 categoryId)
{
    _categoryId = categoryId;
    _loading = true;
    _rebuild();
    // The choice stays, also when the new category does not list it.
    _loadList([this] {
        _loading = false;
        _rebuild();
    });
}

// Reads the items of _categoryId and calls done after a success as well as a failure, so the ring
// goes away either way. When two categories are picked quickly, the first answer still carries the
// older generation and is dropped without done; the ring then stays until the second answer.
void ShowcaseSelectDialog::_loadList(std::function<void()> done)
{
    const quint64 generation = ++_generation;
    const qint64 categoryId = _categoryId;
    fetchItems(categoryId, [this, generation, categoryId, done](std::function<void()> store, const CallStatus &status) {
        if (generation != _generation)
            return;
        _loadStatus = status;
        if (!status.ok()) {
            ReadFailedView::showErrorBar(status);
            // The category's items shown stay; another category's are not its.
            if (_shownCategory != categoryId)
                clearItems();
            // Reads _categoryId when the retry is pressed, so it asks for the category selected at
            // that moment.
            _retry = [this] { changeCat(_categoryId); };
        } else {
            // The list read replaces the held one only here, after the generation check, so a late
            // answer cannot put in another category's items.
            store();
            _shownCategory = categoryId;
        }
        done();
    });
}

// An id that is not in the current list changes nothing, so the earlier choice remains.
void ShowcaseSelectDialog::choose(qint64 id)
{
    for (int i = 0; i < itemCount(); ++i)
        if (tileAt(i).id == id) {
            keepChosen(i);
            _chosenId = id;
        }
    // A choice only moves the mark: the tiles stay.
    _markChosen();
}

// Draws one of four states, tested in this order: the ring, the failed state, the empty text, the
// tiles. The failed state needs an empty list, so items kept after a failed read are still drawn
// as tiles.
void ShowcaseSelectDialog::_rebuild()
{
    // A retry gets here from a button inside this grid, so the old widgets have to outlive the
    // call. _tiles is emptied with them, or _markChosen would go on to use tiles that are gone.
    clearLayout(_grid, WidgetLifetime::endsLater);
    _tiles.clear();
    if (_loading) {
        _grid->addWidget(new ProgressRing, 0, 0, 1, 2, Qt::AlignCenter);
        return;
    }
    if (itemCount() == 0 && !_loadStatus.ok()) {
        auto *failed = new ReadFailedView([this] {
            if (_retry)
                _retry();
        });
        failed->setStatus(_loadStatus);
        failed->setMinimumHeight(300);
        _grid->addWidget(failed, 0, 0, 1, 2);
        return;
    }
    if (itemCount() == 0) {
        _grid->addWidget(Theme::label(_emptyText, 14, Theme::faintText()), 0, 0, 1, 2,
                         Qt::AlignCenter);
        return;
    }
    for (int i = 0; i < itemCount(); ++i) {
        const Tile item = tileAt(i);
        auto *tile = new QPushButton;
        tile->setObjectName(QStringLiteral("showcaseTile"));
        // _markChosen finds the chosen tile by this id, so it does not depend on the tile's
        // position in the list.
        tile->setProperty("itemId", item.id);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setFixedHeight(110);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 10, 10, 10);
        CachedImageOptions image;
        image.url = CommonUtil::scaleImage(item.cover, 300);
        image.width = 90;
        image.height = 90;
        row->addWidget(new CustomCachedNetworkImage(image));
        auto *texts = new QVBoxLayout;
        auto *title = Theme::label(item.title, 16);
        title->setWordWrap(true);
        title->setMaximumHeight(44);
        texts->addWidget(title);
        auto *detail = new PickerTwoLineLabel(item.detail);
        detail->setObjectName(QStringLiteral("showcaseTileDetail"));
        Theme::styleLabel(detail, 14, Theme::faintText());
        detail->setMaximumHeight(40);
        texts->addWidget(detail);
        texts->addStretch();
        row->addLayout(texts, 1);
        // The click keeps the id rather than the index, which choose looks up again in the list
        // held at that time.
        const qint64 id = item.id;
        connect(tile, &QPushButton::clicked, this, [this, id] { choose(id); });
        // Two tiles to a row: the item at index 5 goes to row 2, column 1, both counted from 0.
        _grid->addWidget(tile, i / 2, i % 2);
        _tiles.append(tile);
    }
    _markChosen();
}

// Restyles just the tiles whose mark differs from the "chosen" property, which remembers the style
// last applied. Moving the choice from one visible tile to another touches those two. A new tile
// has no such property yet, so it is styled on the first pass even when it is not chosen.
void ShowcaseSelectDialog::_markChosen()
{
    for (QPushButton *tile : std::as_const(_tiles)) {
        const bool chosen = _chosenId && *_chosenId == tile->property("itemId").toLongLong();
        if (tile->property("chosen").isValid() && tile->property("chosen").toBool() == chosen)
            continue;
        tile->setProperty("chosen", chosen);
        tile->setStyleSheet(QStringLiteral("QPushButton#showcaseTile { %1 border: 1px solid %2; text-align: left; }")
                                .arg(Theme::fillStyle(Theme::whiteAt(0.09), 8),
                                     Theme::css(chosen ? Theme::accent() : Theme::whiteAt(0.09))));
    }
}

ComboSelectDialog::ComboSelectDialog(std::optional<qint64> comboId, QWidget *parent)
    : ShowcaseSelectDialog(comboId, QStringLiteral("暂无套系"), parent)
{
    // Here the object is already a ComboSelectDialog, so the fetches initData starts reach this
    // class's functions.
    initData();
}

DialogHandle ComboSelectDialog::open(QWidget *context, std::optional<qint64> comboId,
                                     std::function<void(const std::optional<Combo> &)> answered)
{
    auto *body = new ComboSelectDialog(comboId);
    // The choice is copied at the click, so the function run after the closing does not reach into
    // the dialog's body. Confirming with nothing chosen closes the dialog without calling
    // answered.
    return body->showIn(context, QStringLiteral("选择套系"), "comboSelectDialog", [body, answered] {
        return std::function<void()>([answered, chosen = body->_chosen] {
            if (answered && chosen)
                answered(chosen);
        });
    });
}

void ComboSelectDialog::fetchCategories(std::function<void(QList<ShowcaseCategory>, const CallStatus &)> done)
{
    ComboCategoryService().getList(this, [done](const QList<ComboCategory> &categories, const CallStatus &status) {
        done(QList<ShowcaseCategory>(categories.begin(), categories.end()), status);
    });
}

void ComboSelectDialog::fetchItems(qint64 categoryId, Store store)
{
    ComboService().getList(categoryId, 0, 0, 9999, 1, this,
                           [this, store](QList<Combo> combos, const CallStatus &status) {
        // The inner function holds combos by reference, so it has to run before this callback
        // returns. _loadList does that: it calls store on the spot, or drops it with an overtaken
        // answer.
        store([this, &combos] { _combos = std::move(combos); }, status);
    });
}

ShowcaseSelectDialog::Tile ComboSelectDialog::tileAt(int index) const
{
    // The price is held in hundredths, so 12800 is formatted as 128. A priceDiscuss of 1 shows
    // "价格面议" in place of any amount.
    const Combo &combo = _combos.at(index);
    const QString price = combo.priceDiscuss == 1 ? QStringLiteral("价格面议")
                                                   : QStringLiteral("￥") + CommonUtil::formatPrice(double(combo.price) / 100);
    return {combo.id, combo.firstCover(), combo.title + QStringLiteral(" | ") + price, combo.intro()};
}

PortfolioSelectDialog::PortfolioSelectDialog(std::optional<qint64> portfolioId, QWidget *parent)
    : ShowcaseSelectDialog(portfolioId, QStringLiteral("暂无作品"), parent)
{
    initData();
}

DialogHandle PortfolioSelectDialog::open(QWidget *context, std::optional<qint64> portfolioId,
                                         std::function<void(const std::optional<Portfolio> &)> answered)
{
    auto *body = new PortfolioSelectDialog(portfolioId);
    // As with the packages, the choice is taken at the click and reported from onClosed, and only
    // if there is one.
    return body->showIn(context, QStringLiteral("选择作品"), "portfolioSelectDialog", [body, answered] {
        return std::function<void()>([answered, chosen = body->_chosen] {
            if (answered && chosen)
                answered(chosen);
        });
    });
}

void PortfolioSelectDialog::fetchCategories(std::function<void(QList<ShowcaseCategory>, const CallStatus &)> done)
{
    PortfolioCategoryService().getList(this, [done](const QList<PortfolioCategory> &categories,
                                                    const CallStatus &status) {
        done(QList<ShowcaseCategory>(categories.begin(), categories.end()), status);
    });
}

void PortfolioSelectDialog::fetchItems(qint64 categoryId, Store store)
{
    PortfolioService().getList(categoryId, 0, 0, 9999, this,
                               [this, store](QList<Portfolio> portfolios, const CallStatus &status) {
        // Takes portfolios by reference as well, and so relies on _loadList running it at once.
        store([this, &portfolios] { _portfolios = std::move(portfolios); }, status);
    });
}

ShowcaseSelectDialog::Tile PortfolioSelectDialog::tileAt(int index) const
{
    const Portfolio &portfolio = _portfolios.at(index);
    return {portfolio.id, portfolio.firstCover(), portfolio.title, portfolio.desc.value_or(QString())};
}

// --- customers ---

CustomerSearchDialog::CustomerSearchDialog(QWidget *parent) : QWidget(parent)
{
    // Builds the search line, the column heads and the row list, then reads straight away with no
    // keyword, so the dialog opens on an unfiltered list.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(12);
    auto *search = new QHBoxLayout;
    _typeBox = new QComboBox;
    _typeBox->addItem(QStringLiteral("姓名"), 1);
    _typeBox->addItem(QStringLiteral("电话"), 2);
    connect(_typeBox, &QComboBox::activated, this, [this](int index) { setSearchType(_typeBox->itemData(index).toInt()); });
    search->addWidget(_typeBox);
    _box = new QLineEdit;
    _box->setFixedSize(304, 38);
    _box->setPlaceholderText(QStringLiteral("输入已登记客户姓名搜索"));
    DroppedChars::apply(_box);
    // textEdited reports the user's edits only, not text set by the program.
    connect(_box, &QLineEdit::textEdited, this, &CustomerSearchDialog::setKeyword);
    search->addWidget(_box);
    auto *go = new QPushButton(QStringLiteral("⌕"));
    go->setFixedSize(38, 38);
    connect(go, &QPushButton::clicked, this, &CustomerSearchDialog::loadData);
    search->addWidget(go);
    search->addStretch();
    column->addLayout(search);
    auto *header = new QHBoxLayout;
    header->setSpacing(20);
    // The numbers are stretch shares, 18 in all. _rebuild repeats them for each customer, eight
    // values and then the tags with 4, at the same spacing of 20; a change to the order or a share
    // has to be made in both places, or the cells no longer stand under their heads.
    const QList<QPair<QString, int>> columns = {{"客户姓名", 2}, {"联系电话", 3}, {"生日", 2}, {"性别", 1}, {"消费次数", 1},
                                                {"消费金额", 1}, {"渠道来源", 2}, {"客户等级", 2}, {"标签", 4}};
    for (const auto &c : columns) {
        auto *label = Theme::label(c.first, 14, Theme::faintText());
        // The widths are the columns' shares alone, the same in every row.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        header->addWidget(label, c.second);
    }
    column->addLayout(header);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    loadData();
}

DialogHandle CustomerSearchDialog::open(QWidget *context, std::function<void(const Customer &)> answered)
{
    auto *body = new CustomerSearchDialog;
    CommonDialogOptions options;
    options.title = QStringLiteral("搜索已登记客户");
    QWidget *window = context ? context->window() : nullptr;
    options.maxWidth = window ? window->width() - 100 : 1100;
    options.maxHeight = window ? window->height() - 100 : 700;
    options.expandBody = true;
    options.showCloseButton = true;
    auto *dialog = new CommonDialog(body, options);
    // As wide as it may be, like its height: the window less 100.
    dialog->panel()->setMinimumWidth(int(options.maxWidth));
    dialog->setObjectName(QStringLiteral("customerSearchDialog"));
    // Stays empty unless a row is picked, so closing the dialog in another way does not call
    // answered.
    auto chosen = std::make_shared<std::optional<Customer>>();
    MyDialogOptions route;
    route.onClosed = [chosen, answered](const QVariant &) {
        if (answered && *chosen)
            answered(**chosen);
    };
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    // Set once the handle exists; pick checks for it, since the rows belong to a body built before
    // that. The customer is copied, as the reference points into a list that ends with the dialog.
    body->_picked = [chosen, handle](const Customer &customer) {
        *chosen = customer;
        handle.close(true);
    };
    return handle;
}

void CustomerSearchDialog::pick(int row)
{
    if (row >= 0 && row < _customers.size() && _picked)
        _picked(_customers.at(row));
}

// The type decides which field of the criteria the keyword fills, so a keyword already typed is
// searched again at once. Without one only the placeholder changes.
void CustomerSearchDialog::setSearchType(int type)
{
    _searchType = type;
    _box->setPlaceholderText(QStringLiteral("输入已登记客户") + (type == 2 ? QStringLiteral("电话") : QStringLiteral("姓名"))
                             + QStringLiteral("搜索"));
    if (!_keyword.isEmpty())
        loadData();
}

// Typing just records the text, and the search waits for the button. Emptying the box, or leaving
// only spaces, reads at once.
void CustomerSearchDialog::setKeyword(const QString &keyword)
{
    _keyword = keyword;
    if (keyword.trimmed().isEmpty())
        loadData();
}

// Starts a new search from offset 0 and shows the ring meanwhile. The answer is taken only if no
// later search has begun.
void CustomerSearchDialog::loadData()
{
    _loading = true;
    _rebuild();
    CustomerSearchDTO criteria;
    if (_searchType == 2)
        criteria.mobileNum = _keyword;
    else
        criteria.nickname = _keyword;
    const quint64 generation = ++_generation;
    // Names the search for comparison with _shownCriteria: type 2 with "138" gives "2|138". The
    // keyword is filled in last, so a "%1" typed by the user is not taken for a placeholder.
    const QString asked = QStringLiteral("%1|%2").arg(_searchType).arg(_keyword);
    CustomerService().searchList(0, criteria, this, [this, generation, asked](CustomerService::SearchPage page,
                                                                              const CallStatus &status) {
        if (generation != _generation)
            return;
        _loading = false;
        _loadStatus = status;
        if (!status.ok())
            ReadFailedView::showErrorBar(status);
        // A failed read keeps the customers found with the same criteria.
        if (status.ok() || _shownCriteria != asked) {
            // Reached after a failure only when the list belonged to other criteria; it is then
            // emptied, which lets _rebuild show the failed state.
            _customers = status.ok() ? page.second : QList<Customer>();
            // page.first is compared as the total: 120 found with 50 received leaves more to load.
            _hasMore = status.ok() && page.first > _customers.size();
            _shownCriteria = asked;
        }
        _rebuild();
    });
}

// Appends the page that starts after the customers held, with 50 held from offset 50. One page is
// read at a time, under the loading overlay.
void CustomerSearchDialog::loadMore()
{
    if (_loadingMore)
        return;
    _loadingMore = true;
    const DialogHandle overlay = ViewUtil::showLoading();
    CustomerSearchDTO criteria;
    if (_searchType == 2)
        criteria.mobileNum = _keyword;
    else
        criteria.nickname = _keyword;
    // Takes the current generation without raising it: a further page belongs to the search shown,
    // and a new search begun meanwhile makes its answer stale.
    const quint64 generation = _generation;
    CustomerService().searchList(_customers.size(), criteria, this,
                                 [this, generation, overlay](CustomerService::SearchPage page, const CallStatus &status) {
                                     ViewUtil::hideLoading(overlay);
                                     // The overlay and the flag are reset before the generation
                                     // check; a dropped page would otherwise leave the overlay up
                                     // and block every later loadMore.
                                     _loadingMore = false;
                                     if (generation != _generation)
                                         return;
                                     // A failed page changes nothing: the next asks for it again.
                                     if (!status.ok())
                                         return ReadFailedView::showErrorBar(status);
                                     _customers << page.second;
                                     _hasMore = page.first > _customers.size();
                                     _rebuild();
                                 });
}

namespace {

// A customer's tags as outlined chips on one line, each at its whole width;
// what does not fit the column is cut at the column's edge.
QWidget *customerTagChips(const Customer &c)
{
    // The chips are placed by hand, without a layout, so none is squeezed when the column is
    // narrow. Chips 40 and 50 wide stand at x 0 and 46, and a third would start at 102.
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("customerTags"));
    chips->setAttribute(Qt::WA_TransparentForMouseEvents);
    chips->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chips->setStyleSheet(QStringLiteral("QLabel#customerTagChip { color: %1; background: transparent;"
                                        " font-size: 12px; border: 1px solid #666666; border-radius: 10px; padding: 0 7px; }")
                             .arg(Theme::css(Theme::text())));
    constexpr int kChipHeight = 20;
    // Has to match the fixed row height in _rebuild, as the chips are centred by it: (44 - 20) / 2
    // puts them 12 from the top.
    constexpr int kRowHeight = 44;
    int x = 0;
    for (const CustomerDataDic &tag : c.tags.value_or(QList<CustomerDataDic>())) {
        auto *chip = new QLabel(tag.name.value_or(QString()), chips);
        chip->setObjectName(QStringLiteral("customerTagChip"));
        // Applies the style sheet now, so that sizeHint already counts its font, padding and
        // border.
        chip->ensurePolished();
        chip->setGeometry(x, (kRowHeight - kChipHeight) / 2, chip->sizeHint().width(), kChipHeight);
        x += chip->width() + 6;
    }
    return chips;
}

} // namespace

// Empty while loading, after a failure with nothing to show, and when no customer is found, since
// _rebuild fills the footer only below rows.
QString CustomerSearchDialog::footerText() const
{
    return _footer;
}

void CustomerSearchDialog::_rebuild()
{
    // loadData can come from the retry button inside this list, so the old widgets have to outlive
    // the call.
    clearLayout(_rows, WidgetLifetime::endsLater);
    _footer.clear();
    if (_loading) {
        _rows->addWidget(new ProgressRing, 0, Qt::AlignCenter);
        _rows->addStretch();
        return;
    }
    // Tested before the plain empty case, so a failed read is not shown as "no customers".
    // Customers kept from an earlier read pass both tests and are listed.
    if (_customers.isEmpty() && !_loadStatus.ok()) {
        auto *failed = new ReadFailedView([this] { loadData(); });
        failed->setStatus(_loadStatus);
        _rows->addWidget(failed, 1);
        return;
    }
    if (_customers.isEmpty()) {
        _rows->addWidget(Theme::label(QStringLiteral("暂无已登记客户~"), 12, Theme::faintText()),
                         0, Qt::AlignCenter);
        _rows->addStretch();
        return;
    }
    for (int i = 0; i < _customers.size(); ++i) {
        const Customer &c = _customers.at(i);
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("customerRow"));
        row->setCursor(Qt::PointingHandCursor);
        row->setFixedHeight(44);
        row->setStyleSheet(QStringLiteral("QPushButton#customerRow { background: transparent; border: none;"
                                          " border-bottom: 1px solid %1; }"
                                          "QPushButton#customerRow:hover { %2 }")
                               .arg(Theme::css(Theme::whiteAt(0.08)), Theme::fillStyle(Theme::whiteAt(0.06))));
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(20);
        // In the order of the column heads. A missing value becomes an empty cell, the birthday is
        // turned from milliseconds into a local date, and the amount is held in hundredths, so
        // 25000 is formatted as 250.
        const QList<QPair<QString, int>> values = {
            {c.nickname, 2},
            {c.mobileNum.value_or(QString()), 3},
            {c.birthday ? QDateTime::fromMSecsSinceEpoch(*c.birthday).toString(QStringLiteral("yyyy-MM-dd")) : QString(), 2},
            {pickersGenderText(c.gender), 1},
            {QString::number(c.countSummary), 1},
            {CommonUtil::formatPrice(double(c.amountSummary) / 100), 1},
            {c.sourceChannelName.value_or(QString()), 2},
            {c.vipLevelName.value_or(QString()), 2}};
        for (const auto &v : values) {
            auto *label = new ElidedLabel(Qt::ElideRight);
            Theme::styleLabel(label, 13, Theme::text());
            label->setFullText(v.first);
            // The cells let the mouse through, so the whole row acts as one button.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            cells->addWidget(label, v.second);
        }
        cells->addWidget(customerTagChips(c), 4);
        // The index matches _customers because each change of that list is followed by a rebuild.
        connect(row, &QPushButton::clicked, this, [this, i] { pick(i); });
        _rows->addWidget(row);
    }
    // The list ends either with the button for the next page or with the closing line, and _footer
    // keeps the same text for footerText.
    if (_hasMore) {
        auto *more = new QPushButton(QStringLiteral("点击加载更多"));
        more->setFixedSize(120, 30);
        more->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 15px; background: transparent; }"
                                           "QPushButton:hover { color: %2; border-color: %2; }")
                                .arg(Theme::css(Theme::faintText()), Theme::css(Theme::text())));
        connect(more, &QPushButton::clicked, this, &CustomerSearchDialog::loadMore);
        _rows->addWidget(more, 0, Qt::AlignCenter);
        _footer = more->text();
    } else {
        _footer = QStringLiteral("我也是有底线的~");
        _rows->addWidget(Theme::label(_footer, 14, Theme::faintText()), 0, Qt::AlignCenter);
    }
    _rows->addStretch();
}

} // namespace vantrel
