/*
 * Shows the cards from which a studio picks its home template and its page layouts, and a dialog
 * of sample cases. Each of the three views holds a stack of ring, content and failed state, and
 * fills a ShowcaseGrid with ShowcaseChoiceCards once its data is there. A choice goes through
 * tempSaveHome, and after a carried out save the view marks the new card at once; the
 * photogHomeUpdated event then has the record read again without the ring. Cards are rebuilt as a
 * whole and never edited, so whatever changes the data has to end in a rebuild.
 */
#include "page/photog_home/temp_selector_views.h"

#include "controller/photog_home/home_content_writes.h"

#include "widget/clear_layout.h"
#include "widget/plain_scroll_area.h"

#include "constants/my_strings.h"
#include "controller/home/home_controller.h"
#include "controller/photog_home/showcase_rules.h"
#include "page/combo/combo_share_dialogs.h"
#include "page/combo/kept_widgets.h"
#include "platform/event_bus.h"
#include "service/combo_service.h"
#include "service/home_case_service.h"
#include "service/home_template_service.h"
#include "service/photog_home_service.h"
#include "service/photog_service.h"
#include "service/portfolio_service.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/common_dialog.h"
#include "widget/done_bar.h"
#include "widget/flow_layout.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {

QScrollArea *showcaseScroll(QWidget *content)
{
    QScrollArea *scroll = plainScrollArea(content);
    scroll->setStyleSheet(Theme::transparentScrollStyle());
    return scroll;
}

namespace {

// The strip under the picture that holds the name. heightForWidth adds it, while resizeEvent and
// paintEvent take it off again, so all of them have to use the same number.
constexpr int kChoiceNameHeight = 34;

// Has to be the first page of a stack, as tempLoadHome and CaseDialog show the ring by index 0.
QWidget *tempRingPage()
{
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    return host;
}


// Reads the studio's home record for a tab that waits on it with its ring
// (page 0): `apply` takes the record; a failed read shows the error bar and
// puts the tab's failed state in place of the ring. A newer read drops the
// answer of an older one.
//
// `again`: the record read again after a write, with the tab on show: no
// ring, and a failed read leaves the tab as it was.
void tempLoadHome(QObject *context, quint64 &generation, QStackedLayout *stack, ReadFailedView *failed,
                  std::function<void(PhotogHome)> apply, bool again = false)
{
    if (!again)
        stack->setCurrentIndex(0);
    // Two reads can overlap, for instance when a save's event comes before the first answer. With
    // reads 1 and 2 asked, only the answer to 2 passes the check below. The counter is held by
    // reference, so it has to be a member of the context or live at least as long.
    const quint64 asked = ++generation;
    PhotogHomeService().getInfo(context, [&generation, asked, stack, failed, again, apply = std::move(apply)](
                                             std::optional<PhotogHome> home, const CallStatus &status) {
        // A failed repeat leaves here, before the error bar and the failed page, so the cards on
        // show stay usable.
        if (asked != generation || (again && !home))
            return;
        if (!home) {
            ReadFailedView::showErrorBar(status);
            // The status is set before the page turns, so the failed state never appears with an
            // older reason.
            failed->setStatus(status);
            stack->setCurrentWidget(failed);
            return;
        }
        apply(std::move(*home));
    });
}

// A choice saved: `saved` gets the ending with the record the answer
// carried (Done only). The tab reads the record again after every save
// ("photogHomeUpdated").
void tempSaveHome(QWidget *view, const Json &form,
                  std::function<void(WriteEnding, std::optional<PhotogHome>)> saved)
{
    // `saved` runs for failed endings too, so the callers test the ending with carriedOut before
    // they touch their state.
    HomeContentWrites::saveHome(form, view, [saved](const Written<PhotogHome> &written) {
        DoneBar::tell(written.ending, QStringLiteral("已保存"));
        saved(written.ending, written.value);
    });
}

// The controller or its studio may not be there yet. The empty string then makes the card ask for
// no avatar picture.
QString tempAvatar()
{
    const HomeController *home = HomeController::find();
    return home && home->photog() ? home->photog()->avatar : QString();
}

} // namespace

// Turns the service's answer into a picture in steps that can each fail, and gives a null pixmap
// for any failure. ShowcaseChoiceCard tests for that and leaves its circle empty, so callers need
// no error path of their own.
QPixmap showcaseCodePicture(const std::optional<QString> &dataUrl)
{
    // Only an image data address: "data:image/<type>;base64,<text>".
    if (!dataUrl || !dataUrl->startsWith(QLatin1String("data:image/")))
        return {};
    // The part before the comma has to end in ";base64": in "data:image/png;base64,AAAA" the comma
    // is at 21 and the 21 characters before it pass. An address with percent-encoded data is
    // turned away here.
    const qsizetype comma = dataUrl->indexOf(QLatin1Char(','));
    if (comma < 0 || !dataUrl->left(comma).endsWith(QLatin1String(";base64")))
        return {};
    const auto png = ComboShareDialogs::decodeCode(*dataUrl);
    QPixmap picture;
    if (!png || !picture.loadFromData(*png, "PNG"))
        return {};
    return picture;
}

// --- the grid -----------------------------------------------------------------

ShowcaseGrid::ShowcaseGrid(std::function<int(int)> columns, int gap, QWidget *parent)
    : QWidget(parent), _columns(std::move(columns)), _gap(gap)
{
}

// Takes over the cards and deletes the previous ones at once. It must therefore not run inside a
// handler of one of those cards, nor be given a card it already holds.
void ShowcaseGrid::setCards(const QList<QWidget *> &cards)
{
    qDeleteAll(_cards);
    _cards = cards;
    for (QWidget *card : _cards) {
        card->setParent(this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
    }
    relayout();
}

// The number of columns follows the width of the whole window, while relayout takes the cards'
// width from the grid itself.
int ShowcaseGrid::columnCount() const
{
    const QWidget *top = window();
    return _columns(top ? top->width() : width());
}

// Places the cards by hand, each into the column that is shortest so far; on a tie the leftmost
// wins. With two columns, a gap of 40 and heights 300, 200 and 100, the first two cards fill the
// top row, and the third goes under the second at 240, since 240 is less than 340. The column
// count is a divisor, so the function given to the constructor must return at least 1.
void ShowcaseGrid::relayout()
{
    const int columns = columnCount();
    // The gaps lie only between columns: a width of 1000 with three columns and a gap of 40 gives
    // (1000 - 80) / 3 = 306. The floor of 60 covers a grid that has not been given its real width
    // yet.
    const int cardWidth = qMax(60, (width() - _gap * (columns - 1)) / columns);
    QList<int> heights(columns, 0);
    for (QWidget *card : std::as_const(_cards)) {
        const int column = int(std::min_element(heights.begin(), heights.end()) - heights.begin());
        const int h = card->hasHeightForWidth() ? card->heightForWidth(cardWidth) : card->sizeHint().height();
        card->setGeometry(column * (cardWidth + _gap), heights[column], cardWidth, h);
        heights[column] += h + _gap;
    }
    const int tallest = heights.isEmpty() ? 0 : *std::max_element(heights.begin(), heights.end());
    // Each column ends with a gap that belongs to no card, so one is taken off. Without cards this
    // would give minus the gap, hence the lower bound of 0.
    _height = qMax(0, tallest - _gap);
    // No layout manages the cards, so this is what tells the scroll area how tall the grid is. It
    // may resize the grid and lead back here through resizeEvent; that settles, because the
    // placing does not depend on the grid's height.
    setMinimumHeight(_height);
    updateGeometry();
}

void ShowcaseGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// --- a card --------------------------------------------------------------------

ShowcaseChoiceCard::ShowcaseChoiceCard(Options options, QWidget *parent) : QWidget(parent), _options(std::move(options))
{
    setMouseTracking(true);
    CachedImageOptions image;
    image.url = _options.picture;
    image.requestWidth = 600;
    image.fit = BoxFit::cover;
    image.radius = 8;
    _picture = new CustomCachedNetworkImage(image, this);
    // The picture lets the mouse through, so the events over it reach the card.
    _picture->setAttribute(Qt::WA_TransparentForMouseEvents);

    _layer = new QWidget(this);
    _layer->setObjectName(QStringLiteral("choiceLayer"));
    _layer->setStyleSheet(QStringLiteral("#choiceLayer { %1 }").arg(Theme::fillStyle(Theme::blackAt(0.7), 8)));
    auto *column = new QVBoxLayout(_layer);
    column->setAlignment(Qt::AlignCenter);
    // `inUse` decides what the hover layer holds: the code to scan for a card in use, the choose
    // button for the others. It is read only here, so a card cannot switch later and has to be
    // built anew.
    if (_options.inUse) {
        QLabel *title = Theme::label(_options.previewTitle, 16);
        column->addWidget(title, 0, Qt::AlignHCenter);
        auto *circle = new QWidget;
        // The name serves the style sheet and also CaseDialog, which looks the circle up to put
        // its own code picture in.
        circle->setObjectName(QStringLiteral("choiceCircle"));
        circle->setFixedSize(160, 160);
        circle->setStyleSheet(QStringLiteral("#choiceCircle { %1 }").arg(Theme::fillStyle(Qt::white, 80)));
        // Without a code the avatar is left out too, and the circle stays plain white.
        if (!_options.code.isNull()) {
            auto *code = new QLabel(circle);
            code->setPixmap(_options.code.scaled(140, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            // 140 in a circle of 160 leaves 10 on each side. The avatar of 63 is centred over the
            // code at 48, which is (160 - 63) / 2 rounded down.
            code->setGeometry(10, 10, 140, 140);
            code->setStyleSheet(QStringLiteral("background: transparent;"));
            CachedImageOptions face;
            // An empty avatar is passed on as empty and not scaled, because there is no address to
            // rewrite.
            face.url = _options.avatar.isEmpty()
                           ? QString()
                           : CommonUtil::scaleImage(_options.avatar, int(300 * ViewUtil::getPxRatio(this)));
            face.width = 63;
            face.height = 63;
            face.circular = true;
            auto *avatar = new CustomCachedNetworkImage(face, circle);
            avatar->setGeometry(48, 48, 63, 63);
        }
        column->addWidget(circle, 0, Qt::AlignHCenter);
        QLabel *note = Theme::label(_options.previewNote, 12, Theme::secondaryText());
        column->addWidget(note, 0, Qt::AlignHCenter);
    } else {
        auto *choose = new QPushButton(QStringLiteral("选用模板"));
        choose->setObjectName(QStringLiteral("choiceChoose"));
        choose->setFixedSize(140, 36);
        choose->setCursor(Qt::PointingHandCursor);
        choose->setStyleSheet(Theme::accentButtonStyle(18) + QStringLiteral(" QPushButton { font-size: 14px; }"));
        connect(choose, &QPushButton::clicked, this, [this] {
            if (_options.choose)
                _options.choose();
        });
        column->addWidget(choose, 0, Qt::AlignCenter);
        _choose = choose;
    }
    _layer->hide();
}

// The ratio is width over height, so dividing gives the picture's height: a width of 200 at a
// ratio of 0.5 makes 400, and 434 with the name.
int ShowcaseChoiceCard::heightForWidth(int width) const
{
    return int(width / _options.ratio) + kChoiceNameHeight;
}

// Raising puts the layer over the picture and also over the ribbon, which comes back into view
// when the layer hides.
void ShowcaseChoiceCard::setHovered(bool hovered)
{
    _layer->setVisible(hovered);
    if (hovered)
        _layer->raise();
}

void ShowcaseChoiceCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void ShowcaseChoiceCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

// The picture and the layer are placed by hand on the same area, so the layer never covers the
// name below.
void ShowcaseChoiceCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect picture(0, 0, width(), height() - kChoiceNameHeight);
    _picture->setGeometry(picture);
    _layer->setGeometry(picture);
}

// The card paints before its children, so the outline shows where the picture leaves it free, such
// as while nothing is loaded.
void ShowcaseChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect picture(0, 0, width(), height() - kChoiceNameHeight);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.drawRoundedRect(QRectF(picture).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(Theme::text());
    p.setFont(Theme::font(14));
    // QRect::bottom() is the last row inside the picture, so the name starts one below it.
    p.drawText(QRect(0, picture.bottom() + 1, width(), kChoiceNameHeight), Qt::AlignCenter, _options.name);
}

// The ribbon lies over the picture, so it is a child painted last.
class ShowcaseRibbon : public QWidget
{
public:
    explicit ShowcaseRibbon(QWidget *parent) : QWidget(parent)
    {
        // The ribbon lies over the card's corner; without this it would take the clicks meant for
        // what is under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 80, 80);
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the band's centre before the turn, so the band can be described
        // around 0. Its ends reach about 32 pixels from (28, 28) along both axes: they are cut by
        // the card's top and left edges and stay inside the 80 pixel square.
        p.translate(28, 28);
        p.rotate(-45);
        const QRectF band(-45, -10, 90, 20);
        p.fillRect(band, QColor(0xFFFFEF81));
        p.setPen(Qt::black);
        p.setFont(Theme::font(12));
        p.drawText(band, Qt::AlignCenter, QStringLiteral("使用中"));
    }
};

namespace {

ShowcaseChoiceCard *tempCard(ShowcaseChoiceCard::Options options)
{
    // Read before the options are moved into the card, as they must not be relied on afterwards.
    const bool inUse = options.inUse;
    auto *card = new ShowcaseChoiceCard(std::move(options));
    if (inUse) {
        auto *ribbon = new ShowcaseRibbon(card);
        ribbon->setObjectName(QStringLiteral("choiceRibbon"));
    }
    return card;
}

} // namespace

// --- templates -----------------------------------------------------------------

TempSelectorView::TempSelectorView(QWidget *parent) : QWidget(parent)
{
    // The pages are addressed by position, 0 for the ring and 1 for the content, so the order of
    // the addWidget calls matters. The failed page is reached by its pointer.
    _stack = new QStackedLayout(this);
    _stack->addWidget(tempRingPage());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 10, 20, 20);
    column->setSpacing(20);
    _chips = new QWidget;
    // One sheet for every chip: a refresh sets a chip's "on" and text.
    _chips->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 16px; border-radius: 15px; background: transparent;"
                                         " border: 1px solid %1; color: %1; } QPushButton:hover { color: %2; }"
                                         " QPushButton[on=\"true\"] { border-color: %3; color: %3; }")
                              .arg(Theme::css(Theme::whiteAt(0.35)), Theme::css(Theme::text()),
                                   Theme::css(Theme::accent())));
    // The layout installs itself on its parent; _rebuildChips gets at it through _chips->layout().
    new FlowLayout(12, 12, _chips);
    column->addWidget(_chips);
    _chipsFailed = new ReadFailedView([this] { _loadCategories(); }, nullptr, true);
    _chipsFailed->hide();
    column->addWidget(_chipsFailed);
    _grid = new ShowcaseGrid(&ShowcaseRules::templateColumns, 40);
    column->addWidget(_grid);
    // The category is looked up at the click, so the retry asks for the one chosen last.
    _listFailed = new ReadFailedView([this] { changeCat(_categoryId); });
    _listFailed->setMinimumHeight(240);
    _listFailed->hide();
    column->addWidget(_listFailed);
    column->addStretch();
    _stack->addWidget(showcaseScroll(content));
    _failed = new ReadFailedView([this] { _loadHome(); });
    _stack->addWidget(_failed);

    // The reads run side by side and each answer redraws its own part. The templates do not wait
    // for the categories, because 0 is the id of the "全部" entry that _loadCategories adds itself.
    _loadCategories();
    changeCat(0);
    // The code may arrive after the cards were built, and cards do not change, so they are made
    // again with it. A failed read gives a null picture, and the cards work without it.
    PhotogService().getMiniCode(this, [this](std::optional<QString> code, const CallStatus &) {
        _code = showcaseCodePicture(code);
        _rebuildCards();
    });
    // Every save of the settings touches it, also one whose answer was lost.
    bus().on(Events::photogHomeUpdated, [this](const QVariant &) { _loadHome(true); }, this);
    _loadHome();
    _refresh();
}

bool TempSelectorView::showsFailed() const
{
    return _stack->currentWidget() == _failed;
}

void TempSelectorView::_loadCategories()
{
    HomeTemplateService().getCatList(this, [this](QList<HomeTemplateCategory> list, const CallStatus &status) {
        if (!status.ok()) {
            // No chips were read: the row tells so, in place of "全部" alone.
            ReadFailedView::showErrorBar(status);
            _chipsFailed->setStatus(status);
            // Chips from an earlier read stay on show; the failed row appears only when there are
            // none.
            _chipsFailed->setVisible(_categories.isEmpty());
            return;
        }
        // The list read from the service gets the "全部" entry with id 0 in front, so after a
        // successful read there is at least one chip, and the category chosen at the start has its
        // own.
        list.prepend(HomeTemplateCategory{0, QStringLiteral("全部")});
        _categories = std::move(list);
        _chipsFailed->hide();
        _rebuildChips();
    });
}

void TempSelectorView::_loadHome(bool again)
{
    tempLoadHome(
        this, _homeGeneration, _stack, _failed,
        [this](PhotogHome home) {
            // The record and the index marked as in use are set together before the refresh, since
            // the cards read both.
            _home = std::move(home);
            _current = _home->template_;
            _refresh();
        },
        again);
}

TempSelectorView::~TempSelectorView() = default;

// Marks the chip at once and reads its templates after. _categoryId is thus the category asked
// for, while _shownCategory names the one whose cards are on show and changes only with an answer.
// If 3 is on show and 5 fails, the cards go and the failed state appears; if 3 is read again and
// fails, its cards stay.
void TempSelectorView::changeCat(qint64 id)
{
    _categoryId = id;
    _rebuildChips();
    // A newer category drops the answer of an older one.
    const quint64 generation = ++_listGeneration;
    HomeTemplateService().getTempList(id, this, [this, id, generation](QList<HomeTemplate> list,
                                                                       const CallStatus &status) {
        if (generation != _listGeneration)
            return;
        _listStatus = status;
        if (!status.ok()) {
            ReadFailedView::showErrorBar(status);
            _listFailed->setStatus(status);
            // The cards of the same category stay; another category's would
            // pass for this one's.
            if (_shownCategory != id) {
                _templates.clear();
                _shownCategory.reset();
            }
        } else {
            _templates = std::move(list);
            _shownCategory = id;
        }
        _rebuildCards();
    });
}

// The form carries the template's orderIndex and not an id, and _rebuildCards compares the same
// number to find the card in use.
void TempSelectorView::choose(const HomeTemplate &item, std::function<void(bool)> done)
{
    Json form = Json::object();
    form["template"] = item.orderIndex;
    QPointer<TempSelectorView> self(this);
    tempSaveHome(this, form, [self, index = item.orderIndex, done](WriteEnding ending,
                                                                    std::optional<PhotogHome> saved) {
        // A save can count as carried out without bringing a record. Then the old _home stays and
        // _current alone moves the ribbon, until the event's read brings the rest.
        if (self && carriedOut(ending)) {
            if (saved)
                self->_home = saved;
            self->_current = index;
            self->_rebuildCards();
        }
        // Outside the check on the view, so the caller hears of the ending even when the view is
        // gone.
        if (done)
            done(carriedOut(ending));
    });
}

void TempSelectorView::_rebuildChips()
{
    // Later: the chip may be the one whose click got here.
    keepWidgets(_chips->layout(), _chipButtons, _categories.size(), WidgetLifetime::endsLater, [this](qsizetype i) {
        auto *chip = new QPushButton;
        chip->setCursor(Qt::PointingHandCursor);
        // Chips are kept from one rebuild to the next, so the handler remembers the position and
        // looks the id up at the click. An id stored here would go stale once the categories
        // change. The bound covers a chip that is on its way out while the list is already
        // shorter.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            if (i < _categories.size())
                changeCat(_categories[i].id);
        });
        return chip;
    });
    for (qsizetype i = 0; i < _categories.size(); ++i) {
        const HomeTemplateCategory &category = _categories[i];
        QPushButton *chip = _chipButtons[i];
        chip->setText(category.title);
        chip->setObjectName(QStringLiteral("tempChip%1").arg(category.id));
        // The shared sheet's on="true" rule colours the chip by this property, so no chip needs a
        // sheet of its own.
        setStyleProperty(chip, "on", category.id == _categoryId);
    }
}

void TempSelectorView::_rebuildCards()
{
    QList<QWidget *> cards;
    for (const HomeTemplate &item : std::as_const(_templates)) {
        ShowcaseChoiceCard::Options options;
        options.picture = item.cover;
        options.name = item.name;
        // Without a record _current says nothing yet, so no card is marked before the home record
        // has come.
        options.inUse = _home && item.orderIndex == _current;
        options.previewTitle = QStringLiteral("预览橱窗");
        options.code = _code;
        options.avatar = tempAvatar();
        // The template is copied into the callback, which therefore does not depend on _templates
        // staying as it is.
        options.choose = [this, item] { choose(item); };
        cards << tempCard(std::move(options));
    }
    _grid->setCards(cards);
    // With no cards read, a failed read shows as such, not as an empty grid.
    _listFailed->setVisible(!_shownCategory && !_listStatus.ok());
}

void TempSelectorView::_refresh()
{
    // Without a home record the ring (or the failed state) stays.
    if (_home)
        _stack->setCurrentIndex(1);
    _rebuildCards();
}

// --- layouts -------------------------------------------------------------------

TempPortSelectorView::TempPortSelectorView(QWidget *parent) : QWidget(parent)
{
    // Same page order as in TempSelectorView: ring, content, failed state.
    _stack = new QStackedLayout(this);
    _stack->addWidget(tempRingPage());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 10, 20, 20);
    column->setSpacing(20);
    column->addWidget(Theme::label(QStringLiteral("套系页布局"), 16));
    _comboGrid = new ShowcaseGrid(&ShowcaseRules::templateColumns, 40);
    column->addWidget(_comboGrid);
    column->addWidget(Theme::label(QStringLiteral("作品页布局"), 16));
    _portfolioGrid = new ShowcaseGrid(&ShowcaseRules::templateColumns, 40);
    column->addWidget(_portfolioGrid);
    column->addStretch();
    _stack->addWidget(showcaseScroll(content));
    _failed = new ReadFailedView([this] { _loadHome(); });
    _stack->addWidget(_failed);

    // The two code reads run one after the other, so both codes are set before the one rebuild.
    // The second starts whether or not the first succeeded, and a missing code leaves only its own
    // circles empty.
    PortfolioService().getListMiniCode(0, this, [this](std::optional<QString> code, const CallStatus &) {
        _portfolioCode = showcaseCodePicture(code);
        ComboService().getListMiniCode(0, this, [this](std::optional<QString> code, const CallStatus &) {
            _comboCode = showcaseCodePicture(code);
            _rebuild();
        });
    });
    bus().on(Events::photogHomeUpdated, [this](const QVariant &) { _loadHome(true); }, this);
    _loadHome();
    _rebuild();
}

bool TempPortSelectorView::showsFailed() const
{
    return _stack->currentWidget() == _failed;
}

void TempPortSelectorView::_loadHome(bool again)
{
    tempLoadHome(
        this, _homeGeneration, _stack, _failed,
        [this](PhotogHome home) {
            _home = std::move(home);
            // The record counts layouts from 1 and the cards from 0: a stored 2 becomes 1, the
            // "双列" card. A stored 0 becomes -1, which matches no card, so none is marked.
            _combo = int(_home->templateCombo) - 1;
            _portfolio = int(_home->templatePortfolio) - 1;
            _rebuild();
        },
        again);
}

TempPortSelectorView::~TempPortSelectorView() = default;

// Serves both rows of cards: `combo` selects the form's key as well as the member to update. The
// position goes back to counting from 1, so the third card sends 3, and the form names only the
// layout that was chosen.
void TempPortSelectorView::choose(bool combo, int position, std::function<void(bool)> done)
{
    Json form = Json::object();
    form[combo ? "templateCombo" : "templatePortfolio"] = position + 1;
    QPointer<TempPortSelectorView> self(this);
    tempSaveHome(this, form, [self, combo, position, done](WriteEnding ending, std::optional<PhotogHome> saved) {
        if (self && carriedOut(ending)) {
            if (saved)
                self->_home = saved;
            (combo ? self->_combo : self->_portfolio) = position;
            // Both grids are built again, although only one of the choices has changed.
            self->_rebuild();
        }
        if (done)
            done(carriedOut(ending));
    });
}

void TempPortSelectorView::_rebuild()
{
    // Without a home record the ring (or the failed state) stays.
    if (_home)
        _stack->setCurrentIndex(1);
    // The position in this table is also the card's position and, plus one, the number in its
    // picture's file name: card 0 of the combo row is "单列" with temp_combo_1.jpg. A new layout
    // needs an entry here, a picture and a higher loop bound.
    static const char *names[3] = {"单列", "双列", "瀑布流"};
    for (const bool combo : {true, false}) {
        QList<QWidget *> cards;
        for (int i = 0; i < 3; ++i) {
            ShowcaseChoiceCard::Options options;
            options.picture = MyStrings::cdnAddress(
                QStringLiteral("/static/img/temp_%1_%2.jpg?v=1").arg(combo ? QStringLiteral("combo") : QStringLiteral("port")).arg(i + 1));
            options.name = QString::fromUtf8(names[i]);
            options.ratio = 239.0 / 462.0;
            options.inUse = _home && i == (combo ? _combo : _portfolio);
            options.previewTitle = combo ? QStringLiteral("预览套系") : QStringLiteral("预览作品");
            options.code = combo ? _comboCode : _portfolioCode;
            options.avatar = tempAvatar();
            options.choose = [this, combo, i] { choose(combo, i); };
            cards << tempCard(std::move(options));
        }
        (combo ? _comboGrid : _portfolioGrid)->setCards(cards);
    }
}

// --- cases ---------------------------------------------------------------------

CaseDialog::CaseDialog(QWidget *parent) : QWidget(parent)
{
    // _load turns to these pages by number, with 2 for the failed state, so a page added in
    // between would shift them.
    _stack = new QStackedLayout(this);
    _stack->addWidget(tempRingPage());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(40, 40, 40, 40);
    _grid = new ShowcaseGrid(&ShowcaseRules::caseColumns, 40);
    column->addWidget(_grid);
    column->addStretch();
    _stack->addWidget(showcaseScroll(content));
    _failed = new ReadFailedView([this] { _load(); });
    _failed->setObjectName(QStringLiteral("caseReadFailed"));
    _stack->addWidget(_failed);
    _load();
}

void CaseDialog::_load()
{
    // No read counter is needed for the retry: its button is on the failed page, which comes up
    // only after the previous answer.
    _loading = true;
    _stack->setCurrentIndex(0);
    HomeCaseService().getList(this, [this](QList<HomeCase> list, const CallStatus &status) {
        _loading = false;
        if (!status.ok()) {
            ReadFailedView::showErrorBar(status);
            _failed->setStatus(status);
            _stack->setCurrentIndex(2);
            return;
        }
        _cases = std::move(list);
        QList<QWidget *> cards;
        for (const HomeCase &item : std::as_const(_cases)) {
            ShowcaseChoiceCard::Options options;
            options.picture = item.cover;
            options.name = item.title;
            // Nothing is in use here: the flag makes the card build the circle to scan in place of
            // the choose button. The card is created directly and not through tempCard, so it gets
            // no ribbon.
            options.inUse = true;
            options.previewTitle = QStringLiteral("扫码查看案例");
            options.previewNote = QStringLiteral("微信扫码查看优秀案例");
            cards << new ShowcaseChoiceCard(std::move(options));
            // The case's code is a picture of its own: shown in the circle.
            auto *code = new CustomCachedNetworkImage(
                CachedImageOptions{item.code, 280, 140, 140, BoxFit::contain, nullptr, 300, false});
            code->setObjectName(QStringLiteral("caseCode"));
            // options.code was left null, so the circle is still empty and this picture takes the
            // place the code label would have. It is parented before setCards shows the card, so
            // it appears with the hover layer and needs no show().
            if (auto *circle = cards.last()->findChild<QWidget *>(QStringLiteral("choiceCircle"))) {
                code->setParent(circle);
                code->setGeometry(10, 10, 140, 140);
            } else {
                // Without a circle the picture has no parent that would delete it.
                delete code;
            }
        }
        _grid->setCards(cards);
        _stack->setCurrentIndex(1);
    });
}

CaseDialog::~CaseDialog() = default;

// Sizes the dialog from the window that holds the context, or from 1318 by 720 when there is none.
// In that case the body is 1118 by 620 and the dialog may be up to 670 high, so 50 pixels remain
// beside the body. The sizes are taken once, at opening.
DialogHandle CaseDialog::open(QWidget *context)
{
    const QWidget *top = context ? context->window() : nullptr;
    const QSize window = top ? top->size() : QSize(1318, 720);
    CommonDialogOptions options;
    options.maxWidth = window.width() - 200;
    options.maxHeight = window.height() - 50;
    options.showTitleBar = false;
    options.showCloseButton = true;
    // The constructor already starts the read, so the dialog opens with its ring on show.
    auto *body = new CaseDialog;
    body->setFixedSize(window.width() - 200, window.height() - 100);
    return ViewUtil::showMyDialog(context, new CommonDialog(body, options));
}

} // namespace vantrel
