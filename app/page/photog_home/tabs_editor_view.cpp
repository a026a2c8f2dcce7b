/*
 * Lets the studio edit its menu bar. MenuListModel holds the tabs and the selection, the preview
 * paints them, and the panel writes the selected menu's name and page back into the model. A read
 * fills the model from the home record; the model's stateChanged then runs _refresh, which brings
 * the widgets in line with the model and _home. Edits stay in the model until savePhotogHome sends
 * the whole list. _generation, shared by reads and saves, keeps a late read from overwriting newer
 * data.
 */
#include "page/photog_home/tabs_editor_view.h"

#include "controller/photog_home/home_content_writes.h"

#include "controller/photog_home/menu_list_model.h"
#include "page/photog_home/temp_selector_views.h"
#include "service/photog_home_service.h"
#include "widget/dropped_chars.h"
#include "widget/done_bar.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The preview's painting, its hit test, the add link and the tool strip under it are all placed
// from these three numbers, so a change here moves them together.
constexpr int kMenuPreviewWidth = 290;
constexpr int kMenuPreviewHeight = 500;
constexpr int kMenuBarHeight = 50;

QPushButton *menuLink(const QString &text)
{
    auto *link = new QPushButton(text);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(Theme::linkButtonStyle(Theme::accent(), true));
    return link;
}

QPushButton *menuIconButton(const QString &glyph, const QString &name)
{
    auto *button = new QPushButton(glyph);
    button->setObjectName(name);
    button->setFixedSize(26, 22);
    button->setFont(Theme::font(16));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(Theme::textButtonStyle(Theme::text(), Theme::accent()));
    return button;
}

} // namespace

// The phone: a dark screen with the menu bar at its foot.
class TabsEditorView::Preview : public QWidget
{
public:
    Preview(MenuListModel *model, QWidget *parent) : QWidget(parent), _model(model)
    {
        setFixedSize(kMenuPreviewWidth, kMenuPreviewHeight);
        setCursor(Qt::PointingHandCursor);
    }

    // Painting, clicks and the tool strip all take a cell's place from here, so they cannot
    // disagree. Each edge is computed from the whole width and not by adding up a rounded cell
    // width, so neighbours meet without a gap and the last cell ends exactly at the bar's end.
    // With four tabs the edges fall at 10, 77, 145, 212 and 280, which gives widths of 67, 68, 67
    // and 68. A row outside the list, such as no selection, gives a null rectangle, which _refresh
    // relies on.
    QRect cellRect(int row) const
    {
        const int count = int(_model->tabs().size());
        if (count == 0 || row < 0 || row >= count)
            return {};
        const int left = 10;
        const int width = kMenuPreviewWidth - 20;
        const int x0 = left + width * row / count;
        const int x1 = left + width * (row + 1) / count;
        return QRect(x0, kMenuPreviewHeight - 10 - kMenuBarHeight, x1 - x0, kMenuBarHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath phone;
        phone.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 24, 24);
        p.fillPath(phone, Theme::sidePanel());
        p.setPen(QPen(Theme::disabledFill(), 2));
        p.drawPath(phone);
        const QList<HomeTab> &tabs = _model->tabs();
        p.setFont(Theme::font(13));
        for (int i = 0; i < tabs.size(); ++i) {
            // Half a pixel inwards puts the one pixel outline on pixel centres, so it is drawn
            // sharp and stays inside its cell.
            const QRectF cell = QRectF(cellRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
            const bool on = i == _model->selected();
            QPainterPath shape;
            const qreal r = 12;
            // Rounded lower corners at the bar's two ends only.
            shape.moveTo(cell.topLeft());
            shape.lineTo(cell.topRight());
            // The path runs clockwise from the top left. A single tab is both first and last, so
            // it takes both curves; a middle one takes neither.
            if (i == tabs.size() - 1) {
                shape.lineTo(cell.right(), cell.bottom() - r);
                shape.quadTo(cell.bottomRight(), QPointF(cell.right() - r, cell.bottom()));
            } else {
                shape.lineTo(cell.bottomRight());
            }
            if (i == 0) {
                shape.lineTo(cell.left() + r, cell.bottom());
                shape.quadTo(cell.bottomLeft(), QPointF(cell.left(), cell.bottom() - r));
            } else {
                shape.lineTo(cell.bottomLeft());
            }
            shape.closeSubpath();
            const QColor accent = Theme::accent();
            p.fillPath(shape, on ? QColor(accent.red(), accent.green(), accent.blue(), 26) : Theme::paneBackground());
            p.setPen(QPen(on ? accent : QColor(255, 255, 255, 40), 1));
            p.drawPath(shape);
            p.setPen(on ? accent : Theme::text());
            // Cut off where it does not fit.
            p.save();
            p.setClipRect(cell.adjusted(4, 0, -4, 0));
            p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignCenter, tabs[i].title);
            p.restore();
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Cells do not overlap, so at most one row is selected, and a press outside the bar leaves
        // the selection as it is.
        for (int i = 0; i < _model->tabs().size(); ++i)
            if (cellRect(i).contains(event->position().toPoint()))
                _model->select(i);
    }

private:
    MenuListModel *_model;
};

TabsEditorView::TabsEditorView(QWidget *parent) : QWidget(parent)
{
    // The model comes first because the preview keeps a pointer to it and the builders below
    // connect their buttons to it.
    _model = new MenuListModel(this);
    _stack = new QStackedLayout(this);
    // The ring must be added before the editor: _refresh picks the pages by number, 0 for the ring
    // and 1 for the editor.
    auto *ringHost = new QWidget;
    auto *ringColumn = new QVBoxLayout(ringHost);
    ringColumn->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _stack->addWidget(ringHost);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 10, 0, 10);
    _addHead(column);

    auto *row = new QHBoxLayout;
    row->setSpacing(40);
    QWidget *left = _makePreviewSide();
    row->addWidget(left, 0, Qt::AlignTop);

    _makePanel();
    row->addWidget(_panel, 0, Qt::AlignTop);
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    // The preview is taller than a window of the smallest size leaves.
    _stack->addWidget(showcaseScroll(content));

    // Connected only after the builders have run, since _refresh uses the preview, the fields and
    // the publish button without checking them. A plain data change needs no more than a repaint
    // of the bar.
    connect(_model, &MenuListModel::stateChanged, this, &TabsEditorView::_refresh);
    connect(_model, &QAbstractItemModel::dataChanged, _preview, qOverload<>(&QWidget::update));
    loadPhotogHome();
    // With no record read yet this puts the ring on show and hides the fields and the tool strip.
    _refresh();
}

void TabsEditorView::_addHead(QVBoxLayout *column)
{
    auto *head = new QHBoxLayout;
    QLabel *title = Theme::label(QStringLiteral("自定义菜单"), 18);
    head->addWidget(title);
    head->addStretch();
    _publish = new QPushButton(QStringLiteral("保存并发布"));
    _publish->setObjectName(QStringLiteral("menuPublish"));
    _publish->setFixedSize(100, 30);
    _publish->setCursor(Qt::PointingHandCursor);
    _publish->setStyleSheet(Theme::accentButtonStyle());
    connect(_publish, &QPushButton::clicked, this, [this] { savePhotogHome(); });
    head->addWidget(_publish);
    column->addLayout(head);
}

QWidget *TabsEditorView::_makePreviewSide()
{
    auto *left = new QWidget;
    // The 40 extra pixels hold the tool strip: it is 26 high and sits 8 below the phone, so it
    // ends at 534 of 540.
    left->setFixedSize(kMenuPreviewWidth, kMenuPreviewHeight + 40);
    _preview = new Preview(_model, left);
    auto *add = menuLink(QStringLiteral("添加菜单"));
    add->setObjectName(QStringLiteral("menuAdd"));
    add->setParent(_preview);
    // The link is sized before it is moved, as its width is needed to centre it. Its top lands at
    // 406, which is 34 above the bar's top at 440.
    add->adjustSize();
    add->move((kMenuPreviewWidth - add->width()) / 2, kMenuPreviewHeight - 10 - kMenuBarHeight - 34);
    connect(add, &QPushButton::clicked, this, &TabsEditorView::addMenu);
    auto *tools = new QWidget(left);
    // _refresh finds the strip by this name, and the style sheet selects it by the same name, so
    // that the fill does not spread to the buttons in it.
    tools->setObjectName(QStringLiteral("menuTools"));
    tools->setFixedSize(84, 26);
    tools->setStyleSheet(QStringLiteral("#menuTools { %1 }").arg(Theme::fillStyle(Theme::fieldGround(), 4)));
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(2, 2, 2, 2);
    toolRow->setSpacing(0);
    auto *toLeft = menuIconButton(QStringLiteral("\u2039"), QStringLiteral("menuLeft"));
    auto *remove = menuIconButton(QStringLiteral("\u2715"), QStringLiteral("menuDelete"));
    auto *toRight = menuIconButton(QStringLiteral("\u203A"), QStringLiteral("menuRight"));
    connect(toLeft, &QPushButton::clicked, _model, &MenuListModel::moveLeft);
    connect(remove, &QPushButton::clicked, this, &TabsEditorView::deleteMenu);
    connect(toRight, &QPushButton::clicked, _model, &MenuListModel::moveRight);
    toolRow->addWidget(toLeft);
    toolRow->addWidget(remove);
    toolRow->addWidget(toRight);
    return left;
}

void TabsEditorView::_makePanel()
{
    _panel = new QWidget;
    _panel->setObjectName(QStringLiteral("menuPanel"));
    _panel->setFixedSize(612, 500);
    _panel->setStyleSheet(QStringLiteral("#menuPanel { background: #1C1C1E; border-radius: 8px; }"));
    auto *panel = new QVBoxLayout(_panel);
    panel->setContentsMargins(30, 20, 30, 20);
    panel->setSpacing(14);
    QLabel *panelTitle = Theme::label(QStringLiteral("菜单信息"), 16);
    panel->addWidget(panelTitle);
    _none = Theme::label(QStringLiteral("未添加任何菜单"), 14, Theme::faintText());
    panel->addWidget(_none);
    _makeFields();
    panel->addWidget(_fields);
    panel->addStretch();
}

void TabsEditorView::_makeFields()
{
    _fields = new QWidget;
    auto *fields = new QVBoxLayout(_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    auto *nameRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(QStringLiteral("菜单名称"));
    nameLabel->setFixedWidth(80);
    nameRow->addWidget(nameLabel);
    _name = new QLineEdit;
    _name->setObjectName(QStringLiteral("menuName"));
    DroppedChars::apply(_name);
    _name->setPlaceholderText(QStringLiteral("请输入菜单名称"));
    _name->setMaxLength(MenuListModel::kMaxTitle);
    _name->setFixedWidth(300);
    // textEdited fires for typing only, not for setText or clear. That lets _refresh and
    // savePhotogHome change the box without writing back into the model.
    connect(_name, &QLineEdit::textEdited, _model, &MenuListModel::setTitle);
    nameRow->addWidget(_name);
    nameRow->addStretch();
    fields->addLayout(nameRow);
    QLabel *note = Theme::label(QStringLiteral("仅支持中英文和数字，建议字数不超过4个汉字或8个字母"), 12, Theme::faintText());
    // Appended to the label's own style, because setStyleSheet replaces the whole sheet.
    note->setStyleSheet(note->styleSheet() + QStringLiteral(" margin-left: 86px;"));
    fields->addWidget(note);
    auto *actionRow = new QHBoxLayout;
    auto *actionLabel = new QLabel(QStringLiteral("跳转地址"));
    actionLabel->setFixedWidth(80);
    actionRow->addWidget(actionLabel);
    _actions = new QButtonGroup(this);
    const QStringList pages{QStringLiteral("橱窗主页"), QStringLiteral("我的套系"), QStringLiteral("我的作品"),
                            QStringLiteral("关于我们")};
    for (int i = 0; i < pages.size(); ++i) {
        auto *radio = new QRadioButton(pages[i]);
        radio->setObjectName(QStringLiteral("menuAction%1").arg(i + 1));
        radio->setCursor(Qt::PointingHandCursor);
        // The button's id is the action number itself, counted from 1: the second page has id 2.
        // _refresh looks the radio up by the same number, so the order of the pages is part of the
        // stored data's meaning.
        _actions->addButton(radio, i + 1);
        actionRow->addWidget(radio);
    }
    actionRow->addStretch();
    connect(_actions, &QButtonGroup::idClicked, _model, [this](int id) { _model->setAction(id); });
    fields->addLayout(actionRow);
    auto *deleteLink = menuLink(QStringLiteral("删除菜单"));
    deleteLink->setObjectName(QStringLiteral("menuDeleteLink"));
    connect(deleteLink, &QPushButton::clicked, this, &TabsEditorView::deleteMenu);
    fields->addWidget(deleteLink, 0, Qt::AlignLeft);
}

TabsEditorView::~TabsEditorView() = default;

void TabsEditorView::loadPhotogHome()
{
    // Each read takes a new number and its answer counts only while that number is the latest. If
    // reads 1 and 2 are both under way, the answer to 1 is dropped whichever comes first.
    const quint64 generation = ++_generation;
    PhotogHomeService().getInfo(this, [this, generation](std::optional<PhotogHome> home, const CallStatus &) {
        if (generation != _generation || !home)
            return;
        // _home is set before the model is loaded, because _refresh, which runs on the model's
        // signal, chooses the page by it.
        _home = std::move(home);
        _model->load(_home->tabs);
    });
}

void TabsEditorView::addMenu()
{
    // The model refuses a menu beyond its limit by returning false; the view only has to say so.
    if (!_model->add())
        ViewUtil::showInfoBar(this, QStringLiteral("当前仅支持最多4个菜单"));
}

void TabsEditorView::deleteMenu()
{
    if (!_model->current())
        return;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("删除后，小程序将不再展示该菜单");
    // The dialog's callback may run after this view has been destroyed, so it holds a guarded
    // pointer and not a bare this.
    QPointer<TabsEditorView> self(this);
    options.callback = [self] {
        if (self)
            self->_model->removeSelected();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该菜单吗？"), options);
}

// Saves in two steps: a blank name stops it before anything is sent, otherwise the answer updates
// the record and the model. `done` may be empty; it gets false for a blank name, and otherwise
// whether DoneBar::tell counted the ending as published.
void TabsEditorView::savePhotogHome(std::function<void(bool)> done)
{
    if (_model->selectFirstBlank() >= 0) {
        // The blank menu is selected by now, so the box belongs to it. Clearing brings the
        // placeholder back and leaves the model alone.
        _name->clear();
        ViewUtil::showInfoBar(this, QStringLiteral("请填写菜单名称"));
        if (done)
            done(false);
        return;
    }
    Json form = Json::object();
    // The list goes as one text value inside the form, not as a nested array.
    form["tabs"] = _model->json().toStdString();
    HomeContentWrites::saveHome(form, this, [this, done](const Written<PhotogHome> &written) {
        // The answer is the record as saved.
        if (written.ending == WriteEnding::Done) {
            _home = written.value;
            // Outdates a read that was asked before the save, whose answer could otherwise put the
            // old tabs back.
            ++_generation;
        }
        const bool published = DoneBar::tell(written.ending, QStringLiteral("已发布"));
        if (published)
            _model->markPublished();
        if (done)
            done(published);
    });
}

void TabsEditorView::_refresh()
{
    _stack->setCurrentIndex(_home ? 1 : 0);
    const HomeTab *tab = _model->current();
    _none->setVisible(!tab);
    _fields->setVisible(tab);
    if (tab) {
        // Setting the same text again would throw the cursor to the end while the user types in
        // the middle of a name.
        if (_name->text() != tab->title)
            _name->setText(tab->title);
        // button() gives null for a number without a radio. setChecked does not fire idClicked, so
        // the model is not written from here.
        if (QAbstractButton *radio = _actions->button(int(tab->action)))
            radio->setChecked(true);
        // The colour depends on the check, so the whole row is restyled: the radio that lost the
        // check has to fade as well.
        for (QAbstractButton *radio : _actions->buttons())
            radio->setStyleSheet(Theme::textStyle(radio->isChecked() ? Theme::text() : Theme::faintText()));
    }
    _publish->setVisible(_model->isChanged());
    auto *tools = _preview->parentWidget()->findChild<QWidget *>(QStringLiteral("menuTools"));
    const QRect cell = _preview->cellRect(_model->selected());
    tools->setVisible(cell.isValid());
    // The strip is centred under the selected cell and kept within the phone's width. For the last
    // of four tabs the centre is 245, so the strip starts at 203, below the limit of 206. The
    // cell's x can be used directly because the preview sits at the left edge of their common
    // parent.
    if (cell.isValid())
        tools->move(qBound(0, cell.center().x() - tools->width() / 2, kMenuPreviewWidth - tools->width()),
                    kMenuPreviewHeight + 8);
    _preview->update();
}

} // namespace vantrel
