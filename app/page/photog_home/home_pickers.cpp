/*
 * Lets the user pick which packages or portfolios the home page features, and in what order.
 * Opening a picker seeds it with the list chosen so far, reads the categories and then a first
 * page of items; scrolling to the end asks for the next page. The items go into a list model that
 * a delegate paints as cards, while the choice lives in `_chosen`, apart from the items shown, so
 * it outlasts a change of category. After a change `_refresh` brings the count, the box, the
 * visible page and the badges in line. Saving writes the chosen list as JSON text, and `finished`
 * closes the dialog.
 */
#include "page/photog_home/home_pickers.h"

#include "controller/photog_home/home_content_writes.h"

#include "iconfont/icon_font.h"
#include "controller/photog_home/showcase_rules.h"
#include "platform/event_bus.h"
#include "widget/done_bar.h"
#include "platform/events.h"
#include "service/combo_category_service.h"
#include "service/combo_service.h"
#include "service/photog_home_service.h"
#include "service/portfolio_category_service.h"
#include "service/portfolio_service.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/common_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The gap is part of the cell, not of the grid: `paint` leaves it free at the right and bottom,
// and `_refresh` adds it to the cell size. Both must use the same value.
constexpr int kPickerGap = 20;

PickerItem pickerFrom(const Combo &c)
{
    return {c.id, c.title, c.cover, c.status, c.price, c.priceDiscuss, c.photoCount, c.createTime};
}

PickerItem pickerFrom(const Portfolio &p)
{
    // A portfolio fills the package fields with fixed values; the delegate draws no price for it
    // because the model's `combos` is false.
    return {p.id, p.title, p.cover, 1, 0, 0, p.photoCount, p.createTime};
}

// Paints a whole card by hand, so the grid needs no widget per item. It reads the items straight
// from the model, which must therefore live as long as the delegate; the dialog owns the model,
// and the grid owns the delegate.
class PickerDelegate : public QStyledItemDelegate
{
public:
    PickerDelegate(PickerItemsModel *model, QObject *parent) : QStyledItemDelegate(parent), _model(model) {}

    // Set by `_refresh` to the same size as the view's grid. Until then it is an invalid size.
    QSize cell;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return cell; }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const PickerItem &item = _model->items()[index.row()];
        // A cell of 220 by 270 leaves a card of 200 by 250, so neighbouring cards stand 20 apart.
        const QRect card = option.rect.adjusted(0, 0, -kPickerGap, -kPickerGap);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(card, 8, 8);
        p->fillPath(shape, Theme::sidePanel());
        // The clip holds until `restore`, so the cover's corners and the later badge shade are cut
        // to the card's rounded shape.
        p->setClipPath(shape);
        const int textHeight = 52;
        const QRect coverRect(card.left(), card.top(), card.width(), card.height() - textHeight);
        // The cover text may list several pictures parted by commas; the part before the first
        // comma is the one drawn, and a text without a comma is taken whole.
        const QImage cover = _model->cover(item.cover.section(QLatin1Char(','), 0, 0));
        if (cover.isNull())
            p->fillRect(coverRect, Theme::fieldGround());
        else {
            // Scaled to cover the area, then cut evenly around the centre. For an area of 200 by
            // 198 a picture of 400 by 300 becomes 264 by 198, and the cut starts at x = (264 -
            // 200) / 2 = 32, y = 0.
            const QImage scaled = cover.scaled(coverRect.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p->drawImage(coverRect, scaled, QRect((scaled.width() - coverRect.width()) / 2,
                                                  (scaled.height() - coverRect.height()) / 2, coverRect.width(),
                                                  coverRect.height()));
        }
        // Must come before the pill, whose width is measured with the painter's current font.
        p->setFont(Theme::font(12));
        if (item.photoCount > 0) {
            const QString count = QStringLiteral("\u25A3 %1").arg(item.photoCount);
            const int w = p->fontMetrics().horizontalAdvance(count) + 14;
            const QRect pill(coverRect.right() - w - 8, coverRect.bottom() - 28, w, 20);
            QPainterPath pillShape;
            pillShape.addRoundedRect(pill, 10, 10);
            p->fillPath(pillShape, QColor(0, 0, 0, 150));
            p->setPen(Qt::white);
            p->drawText(pill, Qt::AlignCenter, count);
        }
        p->setPen(Theme::text());
        p->setFont(Theme::font(14));
        const QRect titleRect(card.left() + 10, coverRect.bottom() + 6, card.width() - 20, 20);
        p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(item.title, Qt::ElideRight, titleRect.width()));
        p->setFont(Theme::font(12));
        const QRect line(card.left() + 10, titleRect.bottom() + 2, card.width() - 20, 18);
        // A package shows its price at the left of this line, which pushes the date to the right
        // edge; a portfolio has the line for its date alone.
        if (_model->combos) {
            p->setPen(Theme::accent());
            p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, ShowcaseRules::priceText(item.price, item.priceDiscuss));
        }
        p->setPen(QColor(255, 255, 255, 128));
        p->drawText(line, (_model->combos ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                    DateFormatUtil::formatSimple(item.createTime));
        // Drawn last so that the shade dims the finished card and the number lies on top of it.
        const int badge = index.data(PickerItemsModel::BadgeRole).toInt();
        if (badge > 0) {
            p->fillRect(card, QColor(0, 0, 0, 140));
            const QRect circle(card.center().x() - 20, coverRect.center().y() - 20, 40, 40);
            // Without a pen the circle has no outline; the pen is set again for the number.
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::accent());
            p->drawEllipse(circle);
            p->setPen(Qt::black);
            p->setFont(Theme::font(18));
            p->drawText(circle, Qt::AlignCenter, QString::number(badge));
        }
        // Undoes the clip, font, pen and brush, which would otherwise carry over into the next
        // cell.
        p->restore();
    }

private:
    PickerItemsModel *_model;
};

} // namespace

void PickerItemsModel::setItems(const QList<PickerItem> &items)
{
    // A reset makes the view read everything anew. The covers held in `_covers` stay, so coming
    // back to a category draws its pictures without another request.
    beginResetModel();
    _items = items;
    endResetModel();
}

void PickerItemsModel::append(const QList<PickerItem> &items)
{
    // With nothing to add, the range announced below would end before it starts, which the model
    // protocol does not allow.
    if (items.isEmpty())
        return;
    // The last row is inclusive: 20 items held and 20 added announce rows 20 to 39.
    beginInsertRows({}, int(_items.size()), int(_items.size() + items.size() - 1));
    _items.append(items);
    endInsertRows();
}

void PickerItemsModel::badgesChanged()
{
    // The whole range is reported, since removing one choice renumbers those after it. It also
    // serves as the repaint call when a cover arrives. An empty list has no first or last index to
    // report.
    if (!_items.isEmpty())
        emit dataChanged(index(0), index(int(_items.size()) - 1), {BadgeRole});
}

// Answers at once from `_covers` while painting. The first call for a picture starts its request
// and gives a null image, for which the delegate fills a plain ground; the arrival repaints the
// cells.
QImage PickerItemsModel::cover(const QString &url) const
{
    if (url.isEmpty())
        return {};
    const auto found = _covers.constFind(url);
    if (found != _covers.constEnd())
        return *found;
    // The null entry marks the picture as asked for, so the repaints that happen meanwhile do not
    // start the same request again. A failed load leaves this entry in place.
    _covers.insert(url, QImage());
    auto *self = const_cast<PickerItemsModel *>(this);
    CustomCacheManager::instance().getFile(CommonUtil::scaleImage(url, 500), self, [self, url](const CachedFile &file) {
        QImage image;
        // The bytes are decoded when the answer carries them, otherwise the file is read from its
        // path.
        if (file.ok() && (file.bytes.isEmpty() ? image.load(file.path) : image.loadFromData(file.bytes))) {
            // Kept under the url that `paint` looks up, not under the scaled one that was
            // requested. Pictures wider than 500 are reduced to bound the memory they take;
            // narrower ones stay as they are.
            self->_covers.insert(url, image.width() > 500 ? image.scaledToWidth(500, Qt::SmoothTransformation) : image);
            self->badgesChanged();
        }
    });
    return {};
}

int PickerItemsModel::rowCount(const QModelIndex &parent) const
{
    // In a flat list no item has children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant PickerItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _items.size())
        return {};
    if (role == Qt::DisplayRole)
        return _items[index.row()].title;
    // Asked for at each paint rather than stored, so the model holds no copy of the choice that
    // could go stale.
    if (role == BadgeRole)
        return badgeOf ? badgeOf(_items[index.row()].id) : 0;
    return {};
}

FeaturedPickerDialog::FeaturedPickerDialog(bool combos, QList<PickerItem> chosen, QWidget *parent)
    : QWidget(parent), _combos(combos), _chosen(std::move(chosen))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 0, 30, 0);
    auto *head = new QHBoxLayout;
    QLabel *title = Theme::label(combos ? QStringLiteral("选择套系") : QStringLiteral("选择作品"), 18);
    head->addWidget(title);
    head->addStretch();
    _count = Theme::label(QString(), 14, Theme::secondaryText());
    _count->setObjectName(QStringLiteral("pickerCount"));
    head->addWidget(_count);
    auto *done = new QPushButton(QStringLiteral("完成"));
    done->setObjectName(QStringLiteral("pickerDone"));
    done->setFixedSize(80, 32);
    done->setCursor(Qt::PointingHandCursor);
    done->setStyleSheet(Theme::accentButtonStyle());
    connect(done, &QPushButton::clicked, this, [this] { save(); });
    head->addWidget(done);
    auto *close = new QPushButton;
    close->setIcon(IconFont::icon(IconNames::guanbi, 14, Theme::text().name()));
    close->setObjectName(QStringLiteral("pickerClose"));
    close->setFixedSize(32, 32);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(Theme::textButtonStyle(Theme::faintText(), Theme::text()));
    // Closing here saves nothing: the choice made in the picker goes with the dialog.
    connect(close, &QPushButton::clicked, this, &FeaturedPickerDialog::finished);
    head->addWidget(close);
    auto *headHost = new QWidget;
    headHost->setFixedHeight(50);
    headHost->setLayout(head);
    column->addWidget(headHost);
    _categoryBox = new QComboBox;
    _categoryBox->setObjectName(QStringLiteral("pickerCategory"));
    _categoryBox->setFixedWidth(200);
    // `activated` answers the user's choice alone. With `currentIndexChanged`, the
    // `setCurrentIndex` in `_refresh` could start a read of its own.
    connect(_categoryBox, &QComboBox::activated, this, &FeaturedPickerDialog::selectCategory);
    column->addWidget(_categoryBox);
    _stack = new QStackedLayout;
    QLabel *empty = Theme::label(combos ? QStringLiteral("暂未创建相关套系") : QStringLiteral("暂未创建相关作品"), 14,
                                 Theme::faintText());
    empty->setAlignment(Qt::AlignCenter);
    // Has to stay the first page of the stack, because `_refresh` fetches it as `widget(0)`.
    _stack->addWidget(empty);
    _model = new PickerItemsModel(this);
    _model->combos = combos;
    // Reads `_chosen` at the time of the call, so a changed choice needs a repaint and nothing
    // else. The third chosen item gets 3, an item not chosen gets 0.
    _model->badgeOf = [this](qint64 id) {
        for (int i = 0; i < _chosen.size(); ++i)
            if (_chosen[i].id == id)
                return i + 1;
        return 0;
    };
    _grid = new QListView;
    _grid->setObjectName(QStringLiteral("pickerGrid"));
    _grid->setViewMode(QListView::IconMode);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setMovement(QListView::Static);
    _grid->setUniformItemSizes(true);
    _grid->setFrameShape(QFrame::NoFrame);
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    _grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _grid->setModel(_model);
    _grid->setItemDelegate(new PickerDelegate(_model, _grid));
    _grid->setCursor(Qt::PointingHandCursor);
    connect(_grid, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.row() < _model->items().size())
            add(_model->items()[index.row()]);
    });
    // A list that fits has a maximum of 0, and a reset goes back to 0; without the check for 0
    // both would count as having reached the end.
    connect(_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != 0 && value >= _grid->verticalScrollBar()->maximum())
            loadMore();
    });
    _stack->addWidget(_grid);
    _failed = new ReadFailedView([this] { loadList(); });
    _stack->addWidget(_failed);
    column->addLayout(_stack, 1);
    column->addSpacing(50);
    // "全部" is there from the start, so the box and `_request` have a valid entry at index 0 before
    // the categories answer.
    _categories = {{0, combos ? QStringLiteral("全部套系") : QStringLiteral("全部作品")}};
    // Needs the model, the grid, the box and the stack's pages made above.
    _refresh();
    loadCatList();
}

void FeaturedPickerDialog::loadCatList()
{
    // Both services' answers come down to pairs of id and title here. The items are read after the
    // categories on either outcome, so the first page waits for this answer.
    const auto fill = [this](QList<QPair<qint64, QString>> list, const CallStatus &status) {
        // Unread categories leave "全部" alone in the box, and the items of
        // every category are still offered; the bar tells of the failure.
        if (!status.ok()) {
            ReadFailedView::showErrorBar(status);
            loadList();
            return;
        }
        // Put first with id 0, so that index 0, where `_category` starts, goes on meaning every
        // category.
        list.prepend({0, _combos ? QStringLiteral("全部套系") : QStringLiteral("全部作品")});
        _categories = std::move(list);
        _refresh();
        loadList();
    };
    if (_combos)
        ComboCategoryService().getList(this, [fill](QList<ComboCategory> cats, const CallStatus &status) {
            QList<QPair<qint64, QString>> list;
            for (const ComboCategory &c : cats)
                list.append({c.id, c.title});
            fill(list, status);
        });
    else
        PortfolioCategoryService().getList(this, [fill](QList<PortfolioCategory> cats, const CallStatus &status) {
            QList<QPair<qint64, QString>> list;
            for (const PortfolioCategory &c : cats)
                list.append({c.id, c.title});
            fill(list, status);
        });
}

void FeaturedPickerDialog::_request(qint64 offset, std::function<void(QList<PickerItem>, const CallStatus &)> done)
{
    // Each request is a generation: a later one drops what an earlier one answers.
    const quint64 generation = ++_generation;
    // An index outside the list gives a default pair, whose id 0 is that of "全部".
    const qint64 catId = _categories.value(_category).first;
    if (_combos)
        ComboService().getList(catId, 0, offset, ShowcaseRules::kPageSize, 1, this,
                               [this, generation, done](QList<Combo> list, const CallStatus &status) {
                                   // The dropped answer does not reach `done` either, so whatever
                                   // flag the caller set for it must be cleared by the later
                                   // request.
                                   if (generation != _generation)
                                       return;
                                   QList<PickerItem> items;
                                   for (const Combo &c : list)
                                       items << pickerFrom(c);
                                   done(items, status);
                               });
    else
        PortfolioService().getList(catId, 0, offset, ShowcaseRules::kPageSize, this,
                                   [this, generation, done](QList<Portfolio> list, const CallStatus &status) {
                                       if (generation != _generation)
                                           return;
                                       QList<PickerItem> items;
                                       for (const Portfolio &p : list)
                                           items << pickerFrom(p);
                                       done(items, status);
                                   });
}

void FeaturedPickerDialog::loadList()
{
    // A next page still on its way is dropped by the new generation and its callback will not
    // clear the flag; left set, it would block `loadMore` from then on.
    _loading = false;
    _request(0, [this](QList<PickerItem> items, const CallStatus &status) {
        // Stored before `_refresh`, which uses it to choose between the empty text and the failure
        // page.
        _listStatus = status;
        if (!status.ok()) {
            // The items shown stay; with none, the grid shows the failure,
            // not "暂未创建…".
            ReadFailedView::showErrorBar(status);
            _failed->setStatus(status);
            _refresh();
            return;
        }
        // A full first page suggests that more follow; a shorter one is the end.
        _hasMore = items.size() >= ShowcaseRules::kPageSize;
        _model->setItems(items);
        _refresh();
    });
}

void FeaturedPickerDialog::loadMore()
{
    if (!_hasMore || _loading)
        return;
    _loading = true;
    // The offset is the number of items held: with 40 shown, the next page starts at 40.
    _request(_model->items().size(), [this](QList<PickerItem> items, const CallStatus &status) {
        _loading = false;
        // A failed page changes nothing: the next one asked for is the same.
        if (!status.ok()) {
            ReadFailedView::showErrorBar(status);
            return;
        }
        // Here the end is an empty page, so a short last page is followed by one more request that
        // brings nothing.
        _hasMore = !items.isEmpty();
        _model->append(items);
        _refresh();
    });
}

void FeaturedPickerDialog::selectCategory(int index)
{
    if (index < 0 || index >= _categories.size())
        return;
    _category = index;
    // Emptied at once so that the former category's items do not stand under the new name, and so
    // that a failed read finds no items and shows the failure page. `_chosen` is left alone.
    _model->setItems({});
    loadList();
}

// A click toggles. With 7, 9 and 4 chosen, a click on 9 leaves 7 and 4, and the badge of 4 goes
// from 3 to 2; clicking 9 again puts it last.
void FeaturedPickerDialog::add(const PickerItem &item)
{
    for (int i = 0; i < _chosen.size(); ++i)
        if (_chosen[i].id == item.id) {
            _chosen.removeAt(i);
            _refresh();
            return;
        }
    _chosen.append(item);
    _refresh();
}

bool FeaturedPickerDialog::contain(qint64 id) const
{
    return std::any_of(_chosen.begin(), _chosen.end(), [id](const PickerItem &i) { return i.id == id; });
}

// Turns the choice back into the home page's own item types. Photo count and creation time serve
// the cards and are left out; the order of `_chosen` is the order saved.
QString FeaturedPickerDialog::chosenJson() const
{
    if (_combos) {
        QList<ComboSimple> list;
        for (const PickerItem &i : _chosen)
            list << ComboSimple{i.id, i.title, i.cover, i.status, i.price, i.priceDiscuss};
        return ShowcaseRules::combosJson(list);
    }
    QList<SimplePortfolio> list;
    for (const PickerItem &i : _chosen) {
        SimplePortfolio p;
        p.id = i.id;
        p.title = i.title;
        p.cover = i.cover;
        list << p;
    }
    return ShowcaseRules::portfoliosJson(list);
}

void FeaturedPickerDialog::save(std::function<void(bool)> done)
{
    // The home content reads the settings again after it
    // ("photogHomeUpdated"); the dialog closes once the backend holds them.
    Json form = Json::object();
    // The list goes in as JSON text, a string inside the form, and the form carries the one key
    // this picker edits.
    form[_combos ? "combos" : "portfolios"] = chosenJson().toStdString();
    // The answer may come after the dialog is gone; `done` is still told then, and just the signal
    // is skipped.
    QPointer<FeaturedPickerDialog> self(this);
    HomeContentWrites::saveHome(form, this, [self, done](const Written<PhotogHome> &written) {
        const bool saved = DoneBar::tell(written.ending, QStringLiteral("已保存"));
        if (self && saved)
            emit self->finished();
        if (done)
            done(saved);
    });
}

void FeaturedPickerDialog::_refresh()
{
    _count->setText(QStringLiteral("已选择 %1 %2").arg(_chosen.size()).arg(_combos ? QStringLiteral("个套系")
                                                                                 : QStringLiteral("个作品")));
    // Refilled on a changed number of categories, which spares the box a rebuild at each click on
    // a card.
    if (_categoryBox->count() != _categories.size()) {
        _categoryBox->clear();
        for (const auto &category : std::as_const(_categories))
            _categoryBox->addItem(category.second);
    }
    _categoryBox->setCurrentIndex(_category);
    if (!_model->items().isEmpty())
        _stack->setCurrentWidget(_grid);
    else
        _stack->setCurrentWidget(_listStatus.ok() ? _stack->widget(0) : static_cast<QWidget *>(_failed));
    const QWidget *top = window();
    const int columns = ShowcaseRules::pickerColumns(top ? top->width() : 1318);
    // Example with a viewport of 1104 and 5 columns: (1104 - 4) / 5 = 220 wide. Below 200 the cell
    // does not shrink further, so fewer columns fit.
    const int width = qMax(200, (_grid->viewport()->width() - 4) / columns);
    // The ratio 0.8 is the card's width to height without the gap: 220 wide gives (220 - 20) / 0.8
    // + 20 = 270 high. The grid size below must be the same, or cards and cells drift apart.
    static_cast<PickerDelegate *>(_grid->itemDelegate())->cell = QSize(width, int((width - kPickerGap) / 0.8) + kPickerGap);
    _grid->setGridSize(QSize(width, int((width - kPickerGap) / 0.8) + kPickerGap));
    _model->badgesChanged();
}

namespace {

DialogHandle pickerOpen(QWidget *context, bool combos, QList<PickerItem> chosen)
{
    const QWidget *top = context ? context->window() : nullptr;
    const QSize window = top ? top->size() : QSize(1318, 720);
    CommonDialogOptions options;
    options.maxWidth = window.width() - 200;
    options.maxHeight = window.height() - 100;
    options.showTitleBar = false;
    options.border = true;
    options.expandBody = true;
    auto *body = new FeaturedPickerDialog(combos, std::move(chosen));
    body->setMinimumSize(window.width() - 200, window.height() - 100);
    // The connection needs the handle before `showMyDialog` has returned it, so both share one
    // that is filled in afterwards.
    auto handle = std::make_shared<DialogHandle>();
    QObject::connect(body, &FeaturedPickerDialog::finished, body, [handle] { handle->close(); });
    *handle = ViewUtil::showMyDialog(context, new CommonDialog(body, options));
    return *handle;
}

} // namespace

DialogHandle SelectComboDialog::open(QWidget *context, const QList<ComboSimple> &chosen)
{
    QList<PickerItem> items;
    // Photo count and creation time are not known here and stay 0. That does not show: the grid
    // draws the items it reads, and these entries serve for the badges and the saved text.
    for (const ComboSimple &c : chosen)
        items << PickerItem{c.id, c.title, c.cover, c.status, c.price, c.priceDiscuss, 0, 0};
    return pickerOpen(context, true, items);
}

DialogHandle SelectPortfoliosDialog::open(QWidget *context, const QList<SimplePortfolio> &chosen)
{
    QList<PickerItem> items;
    for (const SimplePortfolio &p : chosen)
        items << PickerItem{p.id, p.title, p.cover, 1, 0, 0, 0, 0};
    return pickerOpen(context, false, items);
}

} // namespace vantrel
